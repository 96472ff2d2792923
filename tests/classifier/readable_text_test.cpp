/*
 * Checks how raw messages become the readable text the classifier takes its tokens from. Bodies
 * are decoded from base64 and quoted-printable, and multipart trees are walked with attachments
 * reduced to a one-line description. HTML is reduced to its text plus link targets, only some
 * header fields are kept, in lower case, and reading stops at set limits. A table of cases lists,
 * for each message, what must appear and what must not. Later tests pin the exact output for
 * headers and show that a held reply reads the same as the saved message. MIME parameter parsing,
 * which supplies boundaries and charsets, is checked last.
 */
#include "classifier/readable_text.h"

#include <gtest/gtest.h>

#include "classifier/mime_header.h"

namespace vorna::testing {
namespace {

using classifier::readableTextOf;

// What a mail client shows of a message, and what it must not show, for each form a
// body can take.
TEST(ReadableText, ShowsTheBodyAsAMailClientWould) {
  // A case passes when every shown string occurs somewhere in the text and no hidden string does;
  // order and surrounding text are not checked.
  struct Case {
    std::string name;
    std::string message;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
  };
  // The nested multipart case shows that the preamble and epilogue are dropped, the html part is
  // decoded and its tags removed, the attachment body is named but not read, and the inner parts'
  // headers appear in lower case.
  const Case cases[] = {
      {"base64",
       "Subject: s\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\n"
       "Q2hlYXAgd2F0Y2hl\r\ncyBoZXJl\r\n",
       {"Cheap watches here"},
       {"Q2hl"}},
      {"quoted-printable, soft breaks and escapes",
       "Subject: s\r\nContent-Transfer-Encoding: Quoted-Printable\r\n\r\nCaf=C3=A9 pr=\r\nices =3D low\r\n",
       {"Caf\xc3\xa9 prices = low"},
       {"=C3", "pr=\r\n"}},
      {"nested multipart with an attachment",
       "Subject: s\r\nContent-Type: multipart/mixed; boundary=\"out\"\r\n\r\npreamble words\r\n"
       "--out\r\nContent-Type: multipart/alternative; boundary=in\r\n\r\n"
       "--in\r\nContent-Type: text/plain\r\n\r\nplain part\r\n"
       "--in\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
       "PGI+aHRtbDwvYj4gcGFydA==\r\n--in--\r\n"
       "--out\r\nContent-Type: application/octet-stream; name=\"setup.exe\"\r\n"
       "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"setup.exe\"\r\n\r\n"
       "TVqQAAMAAAAEAAAA//8AALgAAAAAAAAAQAAAAAAAAAAA\r\n--out--\r\nepilogue words\r\n",
       {"plain part", "html part", "attachment: application/octet-stream setup.exe",
        "content-type: text/html charset=utf-8", "content-transfer-encoding: base64"},
       {"preamble", "epilogue", "TVqQ", "<b>", "MZ"}},
      {"HTML with links",
       "Subject: s\r\nContent-Type: text/html\r\n\r\n<html><head><style>p{color:red}</style>"
       "<script>var hidden=1;</script></head><body><p>Click <a href=\"http://deals.example.com/x?id=7\">"
       "here</a>&nbsp;now &amp; save<img src='https://img.example.net/a.gif'>"
       "V<!-- split -->iagra<br>bye</p></body></html>\r\n",
       {"Click  http://deals.example.com/x?id=7 here now & save", "https://img.example.net/a.gif", "Viagra", "bye"},
       {"<p>", "color", "hidden", "split", "&amp;"}},
      {"a charset nobody knows: bytes kept as they are",
       "Subject: s\r\nContent-Type: text/plain; charset=\"x-unknown-42\"\r\n\r\nbyte \xe9\xa3 text\r\n",
       {"content-type: text/plain; charset=\"x-unknown-42\"", "byte \xe9\xa3 text"},
       {}},
      {"a message cut short: base64 and the last part end where the message ends",
       "Subject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n"
       "Content-Transfer-Encoding: base64\r\n\r\nZmlyc3QgaGFsZiBvbmx5IGhl",
       {"first half only he"},
       {}},
      {"a header with no body",
       "Subject: only a header\r\nFrom: a@example.org\r\n",
       {"subject: only a header", "from: a@example.org"},
       {}},
      {"encoded words in the header",
       "Subject: =?utf-8?B?R3JlYXQ=?= =?ISO-8859-1?Q?_offer_=E9t=E9?=\r\n\r\nbody\r\n",
       {"subject: Great offer \xe9t\xe9"},
       {"=?"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto text = readableTextOf(c.message);
    // The whole text is printed on failure so a missing or unwanted string can be seen in context.
    for (const auto& shown : c.shown) EXPECT_NE(text.find(shown), std::string::npos) << shown << " in:\n" << text;
    for (const auto& hidden : c.hidden) EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << " in:\n" << text;
  }
}

TEST(ReadableText, KeepsOnlyTheFieldsThatTellAndNoCarriageReturns) {
  const auto text = readableTextOf(
      "From sender@example.org Mon Jan  1 00:00:00 2024\r\n"
      "Received: from relay.example.org ([192.0.2.7])\r\n\tby mx.example.net\r\n"
      "Date: Mon, 1 Jan 2024 00:00:00 +0000\r\nX-Mozilla-Status: 0001\r\nStatus: RO\r\n"
      "Subject: Hello\r\n\r\nline one\r\nline two\r\n");
  // The mbox From line, Date and the mail client's status fields are dropped. Received is kept,
  // with its folded continuation joined by one space. Field names are lower case, lines end in a
  // bare newline, and the body's final newline is not kept.
  EXPECT_EQ(text, "received: from relay.example.org ([192.0.2.7]) by mx.example.net\n"
                  "subject: Hello\n"
                  "\n"
                  "line one\nline two");
}

// A message reads the same as the filter held it (a reply to RETR, dot-stuffed, tagged,
// with its reason line) and as the user saved it before: the same text, so the same
// digest when it is learned.
TEST(ReadableText, ATaggedReplyReadsAsTheMessageItself) {
  const std::string message =
      "From: a@example.org\r\nSubject: Cheap offer\r\n\r\nBuy now\r\n.hidden dot line\r\n";
  const std::string held =
      "+OK 75 octets\r\nFrom: a@example.org\r\nSubject: VORNA: Cheap offer\r\n\r\nBuy now\r\n"
      "..hidden dot line\r\nMotivo Scarto: Learned   0.987\r\n.\r\n";
  // The held form adds a status line, a tag before the subject, a doubled leading dot, a reason
  // line and a closing dot. All of them must vanish so that the text, and with it the message
  // digest, is the same.
  EXPECT_EQ(readableTextOf(held), readableTextOf(message));
  EXPECT_EQ(readableTextOf(message + "\r\n\r\n"), readableTextOf(message)) << "trailing blank lines";
  // Undoing the dot-stuffing keeps the line itself with a single leading dot instead of dropping
  // it.
  EXPECT_NE(readableTextOf(held).find(".hidden dot line"), std::string::npos);
}

TEST(ReadableText, AHugeMessageIsReadOnlyAsFarAsTheLimits) {
  // About eight megabytes of one base64 line repeated, far past the default limits.
  std::string message = "Subject: big\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  while (message.size() < (std::size_t{8} << 20)) message += "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=\r\n";
  classifier::ReadingLimits limits;
  const auto text = readableTextOf(message, limits);
  // The text may pass the byte limit by at most 100 bytes here; the decoded letters must still
  // appear, so the start of the body is read and decoded before reading stops.
  EXPECT_LE(text.size(), limits.textBytes + 100);
  EXPECT_NE(text.find("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
}

TEST(MimeHeader, ParametersQuotedOrNotAndContinuedAsRfc2231Writes) {
  const auto type = classifier::parseParameters(
      "Multipart/Mixed; boundary=\"a;b\"; charset=UTF-8 ; name*=utf-8''caf%C3%A9.pdf");
  EXPECT_EQ(type.main, "multipart/mixed");
  // A quoted value keeps the semicolon inside it, and the main type is lowered to multipart/mixed.
  EXPECT_EQ(type.parameter("boundary"), "a;b");
  EXPECT_EQ(type.parameter("charset"), "UTF-8");
  // The starred form carries a charset, an empty language and percent escapes, which decode to the
  // raw bytes of the name.
  EXPECT_EQ(type.parameter("name"), "caf\xc3\xa9.pdf");
  // Numbered pieces filename*0 and filename*1 are joined in order and found under the plain name.
  EXPECT_EQ(classifier::parseParameters("attachment; filename*0=\"long\"; filename*1=\"name.txt\"").parameter("filename"),
            "longname.txt");
}

}  // namespace
}  // namespace vorna::testing
