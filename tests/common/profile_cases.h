/*
 * Builds the table of profile-file cases anew on each call. Each case names a starting file or
 * none, the reads, writes and section replacements to make through a store, and the bytes expected
 * afterwards. The builders below fill a ProfileOp with only the fields its kind uses, so each case
 * stays short. The store test gives each case its own file, named after the case.
 */
#pragma once
// Cases of profile-file behaviour: a starting file, reads and writes through a profile
// store, and the file they leave. The same table runs through the platform's own
// profile functions (under Wine) and through the store that rewrites the file itself,
// which is how the two are shown to agree.
#include <optional>
#include <string>
#include <vector>

namespace vorna::testing {

struct ProfileOp {
  // Read compares the result with value, and Write sets key to value. ReplaceSection puts lines in
  // place of the section's contents, creating the section when it is missing.
  enum class Kind { Read, Write, ReplaceSection } kind;
  std::string section;
  std::string key;
  std::string value;  // for a read, the value expected
  std::vector<std::string> lines;
  // Only reads use this. A read returns at most bufferSize minus one characters, so 300 x's come
  // back as 254, and a size of 1 gives nothing.
  std::size_t bufferSize = 255;
};

inline ProfileOp readExpect(std::string section, std::string key, std::string expected, std::size_t bufferSize = 255) {
  return {ProfileOp::Kind::Read, std::move(section), std::move(key), std::move(expected), {}, bufferSize};
}
inline ProfileOp write(std::string section, std::string key, std::string value) {
  return {ProfileOp::Kind::Write, std::move(section), std::move(key), std::move(value), {}, 0};
}
inline ProfileOp replaceSection(std::string section, std::vector<std::string> lines) {
  return {ProfileOp::Kind::ReplaceSection, std::move(section), {}, {}, std::move(lines), 0};
}

struct ProfileCase {
  std::string name;
  std::optional<std::string> initial;  // no file at all when empty
  std::vector<ProfileOp> ops;
  // When both this and initial are empty, the case must leave no file behind.
  std::optional<std::string> expectedFile;  // the starting file untouched when empty
};

inline std::vector<ProfileCase> profileCases() {
  const std::string x300(300, 'x');
  // 253 x's between quotes make 255 characters, the whole buffer. The quotes are dropped and the
  // 253 x's come back, and with one more character inside the quotes the same 253 x's come back.
  const std::string x253(253, 'x');
  // Section and key names match without regard to case or surrounding blanks, and only the first
  // section of a name is used. A line is a header only when it opens with [ after blanks and holds
  // a ]; its name runs to the last ] and is trimmed, and anything after that is ignored, so [A
  // with no ] leaves its keys in the unnamed section, as keys before any header are. A write
  // rewrites a hand-edited file with CRLF lines, trimmed keys and values, and no blank lines, but
  // writing the same value leaves the file byte for byte as it was. Tab, vertical tab, form feed
  // and 0x1a are trimmed from values; 0xa0 is not.
  return {
      {"WriteCreatesFileAndSection", std::nullopt, {write("VORNA", "Language", "1")}, "[VORNA]\r\nLanguage=1\r\n"},
      {"ReadOfMissingFileIsEmpty", std::nullopt, {readExpect("VORNA", "Language", "")}, std::nullopt},
      {"WriteIntoEmptyFile", "", {write("A", "k", "v")}, "[A]\r\nk=v\r\n"},
      {"NewSectionGoesAtTheEnd",
       "[VORNA]\r\nLanguage=1\r\n",
       {write("Accounts", "Detected", "0")},
       "[VORNA]\r\nLanguage=1\r\n[Accounts]\r\nDetected=0\r\n"},
      {"ReplaceInPlaceIgnoringCase",
       "[VORNA]\r\nLanguage=1\r\n[Accounts]\r\nDetected=0\r\n",
       {write("vorna", "LANGUAGE", "2"), readExpect("Vorna", "language", "2")},
       "[VORNA]\r\nLanguage=2\r\n[Accounts]\r\nDetected=0\r\n"},
      {"NewKeyGoesAtTheEndOfItsSection",
       "[A]\r\na=1\r\n[B]\r\nb=2\r\n",
       {write("A", "n", "x")},
       "[A]\r\na=1\r\nn=x\r\n[B]\r\nb=2\r\n"},
      {"ValueLosesLeadingBlanksWhenWrittenAndTrailingWhenRead",
       "[A]\r\n",
       {write("A", "K", "  lead trail  "), readExpect("A", "K", "lead trail")},
       "[A]\r\nK=lead trail  \r\n"},
      {"HandEditedFileIsNormalisedOnWrite",
       "; comment\n[A]\n  x = 1 \n\nnovalue\n[B]\ny=\"q\"\n\n",
       {readExpect("A", "x", "1"), readExpect("B", "y", "q"), readExpect("A", "novalue", ""),
        write("B", "y", "new")},
       "; comment\r\n[A]\r\nx=1\r\nnovalue\r\n[B]\r\ny=new\r\n"},
      {"LastLineWithoutLineEnd", "[A]\r\na=1", {write("A", "b", "2")}, "[A]\r\na=1\r\nb=2\r\n"},
      {"CarriageReturnOnlyLines", "[A]\rk=1\rj=2\r", {readExpect("A", "j", "2"), write("A", "j", "3")},
       "[A]\r\nk=1\r\nj=3\r\n"},
      {"MatchingQuotesAreDroppedOnRead",
       "[A]\r\nd=\"double\"\r\ns='single'\r\nu=\"open\r\nm=\"a\"b\"\r\ne=\"\"\r\nq=\"\r\nx=\"  spaced  \"\r\n",
       {readExpect("A", "d", "double"), readExpect("A", "s", "single"), readExpect("A", "u", "\"open"),
        readExpect("A", "m", "a\"b"), readExpect("A", "e", ""), readExpect("A", "q", "\""),
        readExpect("A", "x", "  spaced  ")},
       std::nullopt},
      {"LongValuesAreCutToTheBuffer",
       "[A]\r\nbig=" + x300 + "\r\nq=\"" + x253 + "\"\r\nr=\"" + x253 + "y\"\r\n",
       {readExpect("A", "big", std::string(254, 'x')), readExpect("A", "q", x253), readExpect("A", "r", x253),
        readExpect("A", "q", "xxxx", 5), readExpect("A", "big", "", 1)},
       std::nullopt},
      {"OnlyTheFirstSectionOfANameIsSearched",
       "[A]\r\nk=v\r\n[a]\r\nz=3\r\n",
       {readExpect("A", "z", ""), write("a", "z", "n")},
       "[A]\r\nk=v\r\nz=n\r\n[a]\r\nz=3\r\n"},
      {"SectionHeaders",
       "[A\r\nk=1\r\n[B]]\r\nk=2\r\n  [ S p ] junk\r\nk=3\r\n",
       {readExpect("A", "k", ""), readExpect("", "k", "1"), readExpect("B]", "k", "2"), readExpect("S p", "k", "3"),
        readExpect(" S p ", "k", "3")},
       std::nullopt},
      {"KeysBeforeTheFirstSection", "k0=v0\r\n[A]\r\nk=v\r\n", {readExpect("", "k0", "v0")}, std::nullopt},
      {"KeyWithoutValueGetsOne", "[A]\r\nnov\r\n", {write("A", "nov", "x")}, "[A]\r\nnov=x\r\n"},
      {"SameValueLeavesTheFileAlone", "[A]\r\nk=v\r\n\r\n", {write("A", "k", "v")}, std::nullopt},
      {"EmptyValueIsWritten", "[A]\r\nk=v\r\n", {write("A", "k", ""), readExpect("A", "k", "")}, "[A]\r\nk=\r\n"},
      {"PaddedNamesMatch", "[A]\r\nk=v\r\n", {write(" A ", "  k  ", "y")}, "[A]\r\nk=y\r\n"},
      {"ValuesWithEqualsSigns", "[A]\r\nm=a=b\r\n", {readExpect("A", "m", "a=b")}, std::nullopt},
      {"WhitespaceAroundValues",
       "[A]\r\nt=\t\vv\f\x1a\r\nn=\xa0v\xa0\r\n",
       {readExpect("A", "t", "v"), readExpect("A", "n", "\xa0v\xa0")},
       std::nullopt},
      {"HighBytesPassThrough", "[A]\r\nk=\xe8\xe0\r\n", {readExpect("A", "k", "\xe8\xe0"), write("A", "j", "gi\xe0")},
       "[A]\r\nk=\xe8\xe0\r\nj=gi\xe0\r\n"},
      {"SectionReplacedInPlace",
       "[VORNA]\r\nLanguage=1\r\n[Accounts]\r\nDetected=1\r\nRegKey01=00000001\r\nServer01=pop\r\n[Z]\r\nz=1\r\n",
       {replaceSection("Accounts", {"Detected=0"})},
       "[VORNA]\r\nLanguage=1\r\n[Accounts]\r\nDetected=0\r\n[Z]\r\nz=1\r\n"},
      {"SectionReplaceCreatesTheSection", "[A]\r\na=1\r\n", {replaceSection("D", {"k=v", "k2=v2"})},
       "[A]\r\na=1\r\n[D]\r\nk=v\r\nk2=v2\r\n"},
      {"SectionEmptied", "[A]\r\nk=v\r\n[B]\r\nb=1\r\n", {replaceSection("A", {})}, "[A]\r\n[B]\r\nb=1\r\n"},
  };
}

}  // namespace vorna::testing
