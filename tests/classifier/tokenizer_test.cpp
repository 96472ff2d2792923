#include "classifier/tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classifier/readable_text.h"

namespace vorna::testing {
namespace {

bool has(const std::vector<std::string>& tokens, const std::string& token) {
  return std::binary_search(tokens.begin(), tokens.end(), token);
}

TEST(Tokenizer, HeaderFieldsByNameRelaysDomainsLinksAndAttachments) {
  const std::string message =
      "Received: from mail.sender.example.com (mail.sender.example.com [192.0.2.77]) by mx.home.example.net\r\n"
      "From: \"Best Deals\" <offers@mail.shop.example.org>\r\n"
      "Reply-To: claims@reply.example.biz\r\n"
      "Subject: Cheap Watches\r\n"
      "X-Mailer: MassMailer 5.0\r\n"
      "Message-ID: <123.456@bulk.example.org>\r\n"
      "Content-Type: multipart/mixed; boundary=zz\r\n\r\n"
      "--zz\r\nContent-Type: text/plain\r\n\r\n"
      "FREE offer: visit www.shop.example.org/deals/today or mail sales@shop.example.org now, $1,000 off! "
      "12345 ok aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n"
      "--zz\r\nContent-Type: application/x-msdownload; name=\"Invoice.EXE\"\r\n\r\nTVqQ\r\n--zz--\r\n";
  const auto tokens = classifier::tokenTextsOf(classifier::readableTextOf(message));
  for (const auto* expected : {
           "received:ip:192.0.2.77", "received:ip:192.0.2", "received:ip:192.0", "received:host:mail.sender.example.com",
           "received:host:sender.example.com", "received:host:example.com", "received:host:mx.home.example.net",
           "from:email:mail.shop.example.org", "from:email:shop.example.org", "from:best", "from:deals",
           "reply-to:email:reply.example.biz", "subject:cheap", "subject:watches", "mailer:massmailer",
           "message-id:bulk.example.org", "content-type:multipart/mixed", "content-type:text/plain",
           "attachment:application/x-msdownload", "attachment:invoice.exe", "attachment:ext:.exe",
           "url:www.shop.example.org", "url:shop.example.org", "urlpath:deals", "urlpath:today",
           "email:shop.example.org", "FREE", "offer", "visit", "$1,000", "skip:a50", "received:ip:192",
           "received:origin:192"}) {
    EXPECT_TRUE(has(tokens, expected)) << expected;
  }
  for (const auto* absent : {"12345", "ok", "free", "received:host:from", "content-type:boundary=zz", "TVqQ"}) {
    EXPECT_FALSE(has(tokens, absent)) << absent;
  }
}

// Each relay's address with its networks, and the /8 of the relay where the message
// entered the mail of the world: the last one the Received lines name outside a private
// network. Version numbers that look like addresses make no /8 and are no relay.
TEST(Tokenizer, RelaysAndWhereTheMessageEntered) {
  struct Case {
    std::string received;
    std::vector<const char*> present;
    std::vector<const char*> absent;
  };
  const std::vector<Case> cases = {
      {"Received: from relay.isp.example (relay.isp.example [198.51.100.7]) by mx.home.example.net\r\n"
       "Received: from pc (dsl-9.isp.example [203.0.113.9]) by relay.isp.example\r\n"
       "Received: from [192.168.1.5] by pc\r\n",
       {"received:origin:203", "received:ip:198", "received:ip:203", "received:ip:203.0", "received:ip:192"},
       {"received:origin:198", "received:origin:192"}},
      {"Received: from mail.example.com ([203.0.113.4]) by ex.example.com with SMTP (Microsoft Exchange Internet "
       "Mail Service Version 5.5.2653.13; build 4.0.300.12)\r\n",
       {"received:origin:203", "received:ip:5.5.2653", "received:ip:5.5", "received:ip:4.0.300"},
       {"received:ip:5", "received:origin:5", "received:ip:4", "received:origin:4"}},
      {"Received: from [172.20.1.1] by [10.1.2.3]\r\nReceived: from localhost (localhost [127.0.0.1]) by a.example\r\n"
       "Received: from [169.254.3.3] by b.example\r\n",
       {"received:ip:172", "received:ip:10", "received:ip:127"},
       {"received:origin:172", "received:origin:10", "received:origin:127", "received:origin:169"}},
      {"Received: from x ([172.32.0.1]) by y\r\nReceived: from z ([10.0.0.1]) by x\r\n",
       {"received:origin:172"},
       {"received:origin:10"}},
  };
  for (const auto& c : cases) {
    const auto tokens = classifier::tokenTextsOf(classifier::readableTextOf(c.received + "Subject: s\r\n\r\nhi\r\n"));
    for (const auto* expected : c.present) EXPECT_TRUE(has(tokens, expected)) << expected << " in " << c.received;
    for (const auto* absent : c.absent) EXPECT_FALSE(has(tokens, absent)) << absent << " in " << c.received;
  }
}

// Pairs of body words (short words and numbers passed over, none across a long run),
// runs of shouting punctuation in the body and the subject, whether the text is HTML
// alone, how the sender names itself, and the mailer's whole name.
TEST(Tokenizer, PairsPunctuationAndShape) {
  struct Case {
    std::string message;
    std::vector<const char*> present;
    std::vector<const char*> absent;
  };
  const std::string longRun(60, 'x');
  const std::vector<Case> cases = {
      {"Subject: Act Now\r\n\r\nClick on HERE to 100 win!!! now " + longRun + " again?? 50% off*\r\n",
       {"pair:Click HERE", "pair:HERE win", "pair:win now", "pair:again off", "punct:!!!", "punct:??", "punct:%"},
       {"pair:on HERE", "pair:100 win", "pair:now again", "pair:Act Now", "subject:pair:act now", "punct:*",
        "shape:html-only", "shape:html-and-plain"}},
      {"Subject: s\r\nContent-Type: TEXT/HTML; charset=us-ascii\r\n\r\n<p>Great <b>deal</b>!!!!!!</p>\r\n",
       {"shape:html-only", "pair:Great deal", "punct:!!!!"},
       {"shape:html-and-plain", "punct:!!!!!!"}},
      {"Subject: s\r\nContent-Type: multipart/alternative; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
       "hello there\r\n--b\r\nContent-Type: text/html\r\n\r\n<p>hello there</p>\r\n--b--\r\n",
       {"shape:html-and-plain", "pair:hello there", "pair:there hello"},
       {"shape:html-only"}},
      // The subject shouts as the body does, in tokens of its own; other fields do not.
      {"Subject: Act now!!! 50% off!\r\nFrom: \"Deals!!!\" <d@example.com>\r\n\r\nhello\r\n",
       {"subject:punct:!!!", "subject:punct:%", "subject:punct:!", "subject:act"},
       {"punct:!!!", "punct:!", "from:punct:!!!", "subject:punct:!!!!"}},
      // A sender with no name or with one in capitals; names as people type them and bare
      // addresses say nothing of the kind.
      {"From: \"CAPT. JOHN OKELE\" <j@example.com>\r\nSubject: s\r\n\r\nhello\r\n",
       {"from:shape:capitals", "from:john"},
       {"from:shape:no-name"}},
      {"From: \"\" <j@example.com>\r\nSubject: s\r\n\r\nhello\r\n", {"from:shape:no-name"}, {"from:shape:capitals"}},
      {"From: <j@example.com>\r\nSubject: s\r\n\r\nhello\r\n", {"from:shape:no-name"}, {}},
      {"From: John OKELE <j@example.com>\r\nSubject: s\r\n\r\nhello\r\n",
       {"from:okele"},
       {"from:shape:no-name", "from:shape:capitals"}},
      {"From: j@example.com (JOHN)\r\nSubject: S\r\n\r\nhello\r\n",
       {"from:email:example.com"},
       {"from:shape:no-name", "from:shape:capitals"}},
      // The mailer by its words and by its whole name, version and all.
      {"X-Mailer: Microsoft Outlook Express 5.00.2919.6900 DM\r\nSubject: s\r\n\r\nhello\r\n",
       {"mailer-is:microsoft outlook express 5.00.2919.6900 dm", "mailer:microsoft", "mailer:express"},
       {"mailer-is:microsoft outlook express 5.00.2919.6900", "mailer:dm"}},
  };
  for (const auto& c : cases) {
    const auto tokens = classifier::tokenTextsOf(classifier::readableTextOf(c.message));
    for (const auto* expected : c.present) EXPECT_TRUE(has(tokens, expected)) << expected << " in " << c.message;
    for (const auto* absent : c.absent) EXPECT_FALSE(has(tokens, absent)) << absent << " in " << c.message;
  }
}

TEST(Tokenizer, EachTokenCountsOncePerMessageAndIdsFollowTheTexts) {
  const auto text = classifier::readableTextOf("Subject: x\r\n\r\nspam spam spam eggs\r\n");
  const auto ids = classifier::tokenIdsOf(text);
  EXPECT_EQ(ids.size(), classifier::tokenTextsOf(text).size());
  auto sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  EXPECT_TRUE(std::binary_search(sorted.begin(), sorted.end(), classifier::tokenIdOf("", "spam")));
  EXPECT_NE(classifier::tokenIdOf("subject:", "spam"), classifier::tokenIdOf("", "spam"));
}

// The ids are worked out without making every token's text (a pair's from its two words):
// they must be the hashes of the texts all the same, before and past the part of the body
// that pairs, and across a long run that breaks the pairs.
TEST(Tokenizer, IdsAreTheHashesOfTheTokenTexts) {
  std::string body =
      "Subject: Win Big!!\r\nX-Mailer: Bulk 1.0\r\nFrom: a@b.example.com\r\n\r\n"
      "Click on HERE 100 now!!! " +
      std::string(60, 'x') + " again caf\xc3\xa9 http://www.example.com/deal price $1,000 \r\n";
  for (int n = 0; body.size() < (40 << 10); ++n) body += "word" + std::to_string(n % 3000) + " and more ";
  const auto text = classifier::readableTextOf(body);
  auto ids = classifier::tokenIdsOf(text);
  std::vector<classifier::TokenId> fromTexts;
  for (const auto& token : classifier::tokenTextsOf(text)) fromTexts.push_back(classifier::tokenIdOf("", token));
  std::sort(ids.begin(), ids.end());
  std::sort(fromTexts.begin(), fromTexts.end());
  EXPECT_EQ(ids, fromTexts);
  const auto has = [&](std::string_view prefix, std::string_view word) {
    return std::binary_search(ids.begin(), ids.end(), classifier::tokenIdOf(prefix, word));
  };
  EXPECT_TRUE(has("pair:", "HERE now"));
  EXPECT_TRUE(has("subject:punct:", "!!"));
  EXPECT_TRUE(has("mailer-is:", "bulk 1.0"));
  EXPECT_TRUE(has("pair:", "word500 and"));
  EXPECT_TRUE(has("", "word2100"));
  EXPECT_FALSE(has("pair:", "word2100 and")) << "past the paired part";
}

}  // namespace
}  // namespace vorna::testing
