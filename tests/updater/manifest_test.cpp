/*
 * Tests parsing of the release manifest and the release checks built on it. kGood is a well-formed
 * manifest: a header line, a version line, one file line per file with size, SHA-256 in hex and
 * name, and a final signature line. The parser must accept it and reject each variation listed.
 * acceptManifest and checkFile are then run with a fake verifier that accepts only kBody signed
 * with kSignatureHex.
 */
#include "core/manifest.h"

#include <gtest/gtest.h>

#include "core/release_check.h"

namespace vorna::narvel::testing {
namespace {

// 64 hex digits, the length of a SHA-256 digest written in hex.
const std::string kHash(64, 'a');
// 128 hex digits, so the signature is 64 bytes.
const std::string kSignatureHex = std::string(64, '1') + std::string(64, '2');
// The second file has size 0, an uppercase hash and a name with a blank in it.
const std::string kBody = "NARVEL-MANIFEST 1\nversion 1.2.3\nfile 5 " + kHash + " VORNA.exe\nfile 0 " +
                          std::string(64, 'F') + " empty file.dat\n";
const std::string kGood = kBody + "signature " + kSignatureHex + "\n";

TEST(Manifest, AGoodOneGivesItsVersionFilesSignatureAndTheBytesSigned) {
  const auto manifest = parseManifest(kGood);
  ASSERT_TRUE(manifest);
  EXPECT_EQ(versionText(manifest->version), "1.2.3");
  ASSERT_EQ(manifest->files.size(), 2U);
  EXPECT_EQ(manifest->files[0].name, "VORNA.exe");
  EXPECT_EQ(manifest->files[0].size, 5U);
  EXPECT_EQ(hexOf(manifest->files[0].sha256), kHash);
  EXPECT_EQ(manifest->files[1].name, "empty file.dat");
  // Uppercase hex digits are accepted and come back lowercase from hexOf.
  EXPECT_EQ(hexOf(manifest->files[1].sha256), std::string(64, 'f'));
  // The signed text is everything before the signature line, header, version and file lines with
  // their LFs included.
  EXPECT_EQ(manifest->signedText, kBody);
  EXPECT_EQ(hexOf(manifest->signature), kSignatureHex);
  // Lookup ignores letter case but needs the whole name.
  EXPECT_EQ(manifest->find("vorna.EXE"), &manifest->files[0]) << "names as the system compares them";
  EXPECT_EQ(manifest->find("VORNA.ex"), nullptr);
}

TEST(Manifest, AnythingElseIsNoManifest) {
  // Changes only the first occurrence, so "CR LF lines" alters just the header line's ending.
  const auto replaced = [](std::string from, std::string to) {
    auto text = kGood;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The cases set the limits: a size is plain digits up to 18446744073709551615, a version is
  // exactly three numbers that fit int, a name is a single file name with no folder, drive,
  // control character or trailing dot, and duplicate names are compared ignoring case.
  const struct {
    const char* name;
    std::string text;
    bool parses;
  } cases[] = {
      {"the signature's LF is optional", kBody + "signature " + kSignatureHex, true},
      {"no file at all", "NARVEL-MANIFEST 1\nversion 1.0.0\nsignature " + kSignatureHex + "\n", true},
      {"empty", "", false},
      {"another header", replaced("NARVEL-MANIFEST 1", "NARVEL-MANIFEST 2"), false},
      {"CR LF lines", replaced("\n", "\r\n"), false},
      {"no version", replaced("version 1.2.3\n", ""), false},
      {"a version of two numbers", replaced("1.2.3", "1.2"), false},
      {"a version of four numbers", replaced("1.2.3", "1.2.3.4"), false},
      {"a version past int", replaced("1.2.3", "1.2.9999999999"), false},
      {"a version with a letter", replaced("1.2.3", "1.2.3a"), false},
      {"a size with a sign", replaced("file 5 ", "file +5 "), false},
      {"a size past 64 bits", replaced("file 5 ", "file 18446744073709551616 "), false},
      {"the largest size", replaced("file 5 ", "file 18446744073709551615 "), true},
      {"a short hash", replaced(kHash, kHash.substr(1)), false},
      {"a hash with a non-hex digit", replaced(kHash, "g" + kHash.substr(1)), false},
      {"two blanks", replaced(" VORNA.exe", "  VORNA.exe"), false},
      {"no name", replaced(" VORNA.exe", ""), false},
      {"a name with a folder", replaced("VORNA.exe", "..\\VORNA.exe"), false},
      {"a name with a slash", replaced("VORNA.exe", "bin/VORNA.exe"), false},
      {"a drive", replaced("VORNA.exe", "C:VORNA.exe"), false},
      {"dot dot", replaced("VORNA.exe", ".."), false},
      {"a trailing dot", replaced("VORNA.exe", "VORNA.exe."), false},
      {"a control character", replaced("VORNA.exe", "VORNA\t.exe"), false},
      {"a name longer than the system's", replaced("VORNA.exe", std::string(256, 'n')), false},
      {"an accented name", replaced("VORNA.exe", "Citt\xc3\xa0.dat"), true},
      {"the same file twice", replaced("empty file.dat", "vorna.exe"), false},
      {"an unknown line", replaced("file 0", "comment x\nfile 0"), false},
      {"a line after the signature", kGood + "file 1 " + kHash + " late.exe\n", false},
      {"an empty line after the signature", kGood + "\n", false},
      {"a short signature", replaced(kSignatureHex, kSignatureHex.substr(2)), false},
      {"no signature", kBody, false},
      {"too large", kGood + std::string(kMaxManifestBytes, '\n'), false},
  };
  // Each case's name goes into its failure message.
  for (const auto& c : cases) EXPECT_EQ(parseManifest(c.text).has_value(), c.parses) << c.name;
}

// Says yes to one signature only: the fake stands for the maker's key.
class FakeVerifier final : public SignatureVerifier {
 public:
  // Accepts only the exact body and signature of kGood, so any edit to the signed text fails
  // verification.
  bool verify(std::string_view message, const Signature& signature) const override {
    return message == kBody && hexOf(signature) == kSignatureHex;
  }
};

// Versions compare number by number: installed 1.1.99 lets 1.2.3 through, while installed 1.2.4 or
// 2.0.0 gives Older.
TEST(ReleaseCheck, AManifestIsTakenOnlySignedAndNotOlderThanWhatIsInstalled) {
  const FakeVerifier maker;
  const auto problem = [&](const std::string& text, std::optional<VersionNumber> installed) {
    const auto result = acceptManifest(text, maker, installed);
    return std::holds_alternative<Manifest>(result) ? std::optional<ManifestProblem>()
                                                    : std::get<ManifestProblem>(result);
  };
  EXPECT_EQ(problem(kGood, std::nullopt), std::nullopt);
  EXPECT_EQ(problem(kGood, VersionNumber{1, 2, 3}), std::nullopt) << "the same version again";
  EXPECT_EQ(problem(kGood, VersionNumber{1, 1, 99}), std::nullopt);
  EXPECT_EQ(problem(kGood, VersionNumber{1, 2, 4}), ManifestProblem::Older);
  EXPECT_EQ(problem(kGood, VersionNumber{2, 0, 0}), ManifestProblem::Older);
  // Text that does not parse is NotValid before any signature check.
  EXPECT_EQ(problem("<html>portal</html>", std::nullopt), ManifestProblem::NotValid);
  auto forged = kGood;
  // A changed size still parses but breaks the signature.
  forged.replace(forged.find("file 5"), 6, "file 6");
  EXPECT_EQ(problem(forged, std::nullopt), ManifestProblem::NotSigned);
  auto older = kGood;
  older.replace(older.find("1.2.3"), 5, "0.0.1");
  // The signature is checked before the version, so an unsigned older manifest gives NotSigned,
  // not Older.
  EXPECT_EQ(problem(older, VersionNumber{1, 2, 4}), ManifestProblem::NotSigned)
      << "an unsigned version says nothing";
}

TEST(ReleaseCheck, AFileMatchesOnlyItsOwnLine) {
  const auto manifest = parseManifest(kGood);
  ASSERT_TRUE(manifest);
  Sha256Digest digest;
  // 0xaa in every byte is the digest kHash spells in hex.
  digest.fill(0xaa);
  EXPECT_EQ(checkFile(*manifest, "VORNA.exe", 5, digest), FileCheck::Matches);
  EXPECT_EQ(checkFile(*manifest, "VORNA.EXE", 5, digest), FileCheck::Matches);
  EXPECT_EQ(checkFile(*manifest, "VORNA.exe", 4, digest), FileCheck::WrongSize);
  // Changing only the last byte is enough for WrongHash.
  digest[31] = 0xab;
  EXPECT_EQ(checkFile(*manifest, "VORNA.exe", 5, digest), FileCheck::WrongHash);
  // A name not in the manifest gives NotNamed even though the size matches.
  EXPECT_EQ(checkFile(*manifest, "VORNA.DAT", 5, digest), FileCheck::NotNamed);
}

}  // namespace
}  // namespace vorna::narvel::testing
