#include "classifier/tokenizer.h"

#include <algorithm>
#include <array>
#include <bit>

#include "text/ascii.h"

namespace vorna::classifier {
namespace {

constexpr std::size_t kShortestWord = 3;
constexpr std::size_t kLongestWord = 40;
// Pairs of words are made from the start of the body only: they cost as much again as
// the words, and the first pages of a message tell what it is (the pairs of a long
// text's later pages mostly say only that it is long, a thing of good mail and spam).
constexpr std::size_t kPairedBytes = std::size_t{12} << 10;

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// FNV-1a of `bytes` after what `hash` is the hash of.
constexpr std::uint64_t fnv(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * kFnvPrime;
  return hash;
}

// 0 marks an empty slot in the tables of ids.
constexpr TokenId idOfHash(std::uint64_t hash) { return hash == 0 ? 1 : hash; }

// A byte's class, looked up once per byte of a large body: the tests below run for
// every byte, and a table costs one load where the comparisons cost a branch each.
constexpr unsigned char kLetterOrDigit = 1;  // letters, digits and bytes of other scripts
constexpr unsigned char kInWord = 2;         // those, "-", "'" and "$"
constexpr auto kByteClass = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
    if (letterOrDigit) table[c] = kLetterOrDigit | kInWord;
    if (c == '-' || c == '\'' || c == '$') table[c] = kInWord;
  }
  return table;
}();

inline bool isLetterOrDigit(unsigned char c) { return (kByteClass[c] & kLetterOrDigit) != 0; }

// Inside a word: letters, digits and bytes of other scripts; "-", "'" and "$" too, and
// "." or "," between two digits (prices, versions).
inline bool isWordChar(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if ((kByteClass[c] & kInWord) != 0) return true;
  if ((c == '.' || c == ',') && i > 0 && i + 1 < text.size()) {
    return text::isAsciiDigit(text[i - 1]) && text::isAsciiDigit(text[i + 1]);
  }
  return false;
}

// Asked of every word, most of which start with a letter: a plain loop the compiler inlines.
inline bool allDigits(std::string_view word) {
  for (const char c : word) {
    if (!text::isAsciiDigit(c) && c != '.' && c != ',') return false;
  }
  return true;
}

class Words {
 public:
  Words(TokenSink& sink) : sink_(sink) {}

  // The words of a text, each with the prefix.
  void words(std::string_view prefix, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      if (isUrlStart(text, i)) {
        i = url(prefix, text, i);
        continue;
      }
      if (!isWordChar(text, i)) {
        // Shouting punctuation in the body and the subject ("subject:punct:!").
        if (prefix.empty()) {
          i = punctuation("punct:", text, i);
        } else {
          i = prefix == "subject:" ? punctuation("subject:punct:", text, i) : i + 1;
        }
        continue;
      }
      const auto start = i;
      while (i < text.size() && isWordChar(text, i)) ++i;
      auto word = text.substr(start, i - start);
      while (!word.empty() && (word.front() == '-' || word.front() == '\'')) word.remove_prefix(1);
      while (!word.empty() && (word.back() == '-' || word.back() == '\'')) word.remove_suffix(1);
      // An address: its domain tells more than its words.
      if (i < text.size() && text[i] == '@') {
        const auto domainStart = i + 1;
        auto j = domainStart;
        while (j < text.size() && (isLetterOrDigit(static_cast<unsigned char>(text[j])) || text[j] == '.' ||
                                   text[j] == '-')) {
          ++j;
        }
        if (j > domainStart) {
          domain(joined(prefix, "email:"), text.substr(domainStart, j - domainStart));
          i = j;
          continue;
        }
      }
      word_(prefix, word, start < kPairedBytes);
    }
  }

  // A host name and the domains it is in: "mail.example.com" gives itself, then
  // "example.com" (a lone top-level name is not a token).
  void domain(std::string_view prefix, std::string_view host) {
    while (!host.empty() && host.back() == '.') host.remove_suffix(1);
    while (!host.empty() && host.front() == '.') host.remove_prefix(1);
    if (host.empty()) return;
    lowerInto(host);
    std::string_view name = lowered_;
    for (int kept = 0; kept < 4; ++kept) {
      sink_.token(prefix, name);
      const auto dot = name.find('.');
      if (dot == std::string_view::npos) break;
      name.remove_prefix(dot + 1);
      if (name.find('.') == std::string_view::npos) break;
    }
  }

  void token(std::string_view prefix, std::string_view word) { sink_.token(prefix, word); }

  void lowered(std::string_view prefix, std::string_view word) {
    lowerInto(word);
    sink_.token(prefix, lowered_);
  }

 private:
  void word_(std::string_view prefix, std::string_view word, bool paired) {
    if (word.size() < kShortestWord || allDigits(word)) return;
    if (word.size() > kLongestWord) {
      previous_ = {};  // no pair spans a run that is no word
      // A long run says little by its letters, something by its start and length.
      const char first[] = {word[0], '\0'};
      sink_.token("skip:", std::string(first, 1) + std::to_string(word.size() / 10 * 10));
      return;
    }
    // The body's words keep their letter case ("FREE" is not "free"); the header's are
    // lowered, their prefix telling enough.
    if (!prefix.empty()) {
      lowered(prefix, word);
    } else if (paired) {
      // A body word with the one before it ("pair:click here"): a phrase tells what its
      // words alone do not, and new spam keeps the phrases of the old more than its
      // words. Words too short to count and numbers are passed over, so "click on here"
      // pairs too.
      sink_.wordAndPair(previous_, word);
      previous_ = word;
    } else {
      sink_.token(prefix, word);
    }
  }

  // Shouting: runs of "!", "?", "*" or "%" (up to four kept), and a lone "!" or "%", as
  // tokens of the kind given. Returns where the text goes on.
  std::size_t punctuation(std::string_view kind, std::string_view text, std::size_t i) {
    const char c = text[i];
    if (c != '!' && c != '?' && c != '*' && c != '%') return i + 1;
    auto end = i;
    while (end < text.size() && text[end] == c) ++end;
    if (end - i >= 2) {
      sink_.token(kind, text.substr(i, std::min<std::size_t>(end - i, 4)));
    } else if (c == '!' || c == '%') {
      sink_.token(kind, text.substr(i, 1));
    }
    return end;
  }

  static bool isUrlStart(std::string_view text, std::size_t i) {
    const auto c = text::toLowerAscii(text[i]);
    if (c != 'h' && c != 'w') return false;
    if (i > 0 && isLetterOrDigit(static_cast<unsigned char>(text[i - 1]))) return false;
    const auto rest = text.substr(i, 8);
    return text::equalsIgnoreAsciiCase(rest.substr(0, 7), "http://") ||
           text::equalsIgnoreAsciiCase(rest.substr(0, 8), "https://") ||
           text::equalsIgnoreAsciiCase(rest.substr(0, 4), "www.");
  }

  // A link: its host and the domains it is in, and the words of its path.
  std::size_t url(std::string_view prefix, std::string_view text, std::size_t i) {
    auto start = i;
    if (const auto scheme = text.find("//", i); scheme != std::string_view::npos && scheme < i + 8 &&
                                                text[i] != 'w' && text[i] != 'W') {
      start = scheme + 2;
    }
    auto end = start;
    while (end < text.size() && (isLetterOrDigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                 text[end] == '-' || text[end] == '@' || text[end] == ':')) {
      ++end;
    }
    auto host = text.substr(start, end - start);
    if (const auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    if (const auto colon = host.find(':'); colon != std::string_view::npos) host = host.substr(0, colon);
    domain(joined(prefix, "url:"), host);
    auto pathEnd = end;
    while (pathEnd < text.size() && static_cast<unsigned char>(text[pathEnd]) > ' ' && text[pathEnd] != '"' &&
           text[pathEnd] != '>' && text[pathEnd] != '<') {
      ++pathEnd;
    }
    const std::string pathPrefix(joined(prefix, "urlpath:"));
    std::size_t j = end;
    while (j < pathEnd) {
      while (j < pathEnd && !isLetterOrDigit(static_cast<unsigned char>(text[j]))) ++j;
      const auto wordStart = j;
      while (j < pathEnd && isLetterOrDigit(static_cast<unsigned char>(text[j]))) ++j;
      const auto word = text.substr(wordStart, j - wordStart);
      if (word.size() >= kShortestWord && word.size() <= kLongestWord && !allDigits(word)) {
        lowered(pathPrefix, word);
      }
    }
    return std::max(pathEnd, i + 1);
  }

  // A prefix and what follows it, without making a string for the body's empty prefix.
  std::string_view joined(std::string_view prefix, std::string_view kind) {
    if (prefix.empty()) return kind;
    joined_.assign(prefix);
    joined_ += kind;
    return joined_;
  }

  void lowerInto(std::string_view word) {
    lowered_.assign(word);
    for (auto& c : lowered_) c = text::toLowerAscii(c);
  }

  TokenSink& sink_;
  std::string_view previous_;  // the body word before, for pairs (in the text)
  std::string lowered_;
  std::string joined_;
};

// Four numbers of at most 255 each: an IPv4 address, not a version number such as a
// mail server's "5.5.2653.19" (which still makes the tokens of its /24 and /16).
bool isAddress(std::string_view dotted) {
  int parts = 0;
  std::size_t start = 0;
  while (start <= dotted.size()) {
    auto end = dotted.find('.', start);
    if (end == std::string_view::npos) end = dotted.size();
    const auto part = dotted.substr(start, end - start);
    if (part.empty() || part.size() > 3 || (part.size() == 3 && part > "255")) return false;
    ++parts;
    start = end + 1;
  }
  return parts == 4;
}

// Addresses of the sender's own network or machine: the relays inside one, not where
// the message entered the mail of the world.
bool isPrivateAddress(std::string_view address) {
  if (address.starts_with("10.") || address.starts_with("127.") || address.starts_with("192.168.") ||
      address.starts_with("169.254.")) {
    return true;
  }
  if (!address.starts_with("172.")) return false;
  const auto second = address.substr(4, address.find('.', 4) - 4);
  return second.size() == 2 && second >= "16" && second <= "31";
}

// Received lines: the relays' addresses (each with its /24 and /16 network, and a real
// address its /8 too) and names. Returns the line's last address outside a private
// network, if any.
std::string_view relays(Words& words, std::string_view value) {
  std::string_view lastPublic;
  std::size_t i = 0;
  while (i < value.size()) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (!isLetterOrDigit(c)) {
      ++i;
      continue;
    }
    const auto start = i;
    while (i < value.size() && (isLetterOrDigit(static_cast<unsigned char>(value[i])) || value[i] == '.' ||
                                value[i] == '-' || value[i] == '_')) {
      ++i;
    }
    auto word = value.substr(start, i - start);
    while (!word.empty() && word.back() == '.') word.remove_suffix(1);
    if (word.find('.') == std::string_view::npos) continue;
    const bool address = std::all_of(word.begin(), word.end(), [](char ch) { return text::isAsciiDigit(ch) || ch == '.'; });
    if (address) {
      if (std::count(word.begin(), word.end(), '.') != 3) continue;
      const bool real = isAddress(word);
      auto network = word;
      for (int kept = 0; kept < (real ? 4 : 3); ++kept) {
        words.token("received:ip:", network);
        network = network.substr(0, network.rfind('.'));
      }
      if (real && !isPrivateAddress(word)) lastPublic = word;
    } else if (start == 0 || value[start - 1] != '@') {
      words.domain("received:host:", word);
    }
  }
  return lastPublic;
}

constexpr std::size_t kLongestMailer = 60;

// How the sender names itself before its address: with no name at all, or with one in
// capitals ("CAPT. JOHN OKELE"), the way of senders in bulk and of letters from
// strangers; people's mail programs write the name as it was typed.
void senderName(Words& words, std::string_view value) {
  const auto open = value.find('<');
  if (open == std::string_view::npos) return;  // a bare address: common from both
  std::size_t letters = 0, capitals = 0;
  for (const char c : value.substr(0, open)) {
    if (c >= 'A' && c <= 'Z') ++capitals;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ++letters;
  }
  if (letters == 0) {
    words.token("from:shape:", "no-name");
  } else if (letters >= kShortestWord && capitals == letters) {
    words.token("from:shape:", "capitals");
  }
}

// A field of the header block, by its name.
void field(Words& words, std::string_view name, std::string_view value) {
  const std::string prefix = std::string(name) + ":";
  if (name == "content-type" || name == "content-transfer-encoding" || name == "attachment") {
    std::size_t i = 0;
    while (i < value.size()) {
      while (i < value.size() && (value[i] == ' ' || value[i] == ';' || value[i] == '"')) ++i;
      const auto start = i;
      while (i < value.size() && value[i] != ' ' && value[i] != ';' && value[i] != '"') ++i;
      const auto word = value.substr(start, i - start);
      if (word.empty() || text::equalsIgnoreAsciiCase(word.substr(0, std::min<std::size_t>(9, word.size())), "boundary=")) {
        continue;
      }
      words.lowered(prefix, word);
      // An attachment's file name: its extension tells most.
      if (name == "attachment" && start > 0) {
        if (const auto dot = word.rfind('.'); dot != std::string_view::npos) words.lowered("attachment:ext:", word.substr(dot));
      }
    }
    return;
  }
  if (name == "message-id") {
    const auto at = value.rfind('@');
    if (at != std::string_view::npos) {
      auto host = value.substr(at + 1);
      if (const auto close = host.find('>'); close != std::string_view::npos) host = host.substr(0, close);
      words.domain("message-id:", host);
    } else {
      words.token("message-id:", "no-at");
    }
    return;
  }
  if (name == "from") senderName(words, value);
  if (name == "x-mailer" || name == "user-agent") {
    // The whole name with its version too: the tools of bulk senders name themselves
    // after a common mailer of some version, or add a mark of their own ("... 6900 DM").
    if (!value.empty()) words.lowered("mailer-is:", value.substr(0, kLongestMailer));
    return words.words("mailer:", value);
  }
  words.words(prefix, value);
}

// Keeps each id once as it comes (a flat set with linear probing): a large message repeats
// its words many times, and sorting every occurrence would cost more than finding them.
class IdSink final : public TokenSink {
 public:
  // Room for about one token in every 8 bytes of text (a large message of made-up words
  // has one in every 6 or 7), so a large message is seldom rehashed as its tokens come.
  explicit IdSink(std::size_t textBytes) : slots_(std::bit_ceil(std::max<std::size_t>(4096, textBytes / 4)), 0) {
    ids.reserve(slots_.size() / 2);
  }
  void token(std::string_view prefix, std::string_view word) override { add(tokenIdOf(prefix, word)); }

  // The word's id and its pair's from one pass over the word's letters, without making
  // the pair's text: FNV-1a goes byte by byte, so the pair's hash goes on from where
  // "pair:previous " left it, and "pair:word " is carried on for the next word's pair.
  // The three hashes do not wait on each other, so they cost about what one does.
  void wordAndPair(std::string_view previous, std::string_view word) override {
    if (previous.data() != pairedWord_.data() || previous.size() != pairedWord_.size()) {
      pairStart_ = fnv(fnv(fnv(kFnvOffset, "pair:"), previous), " ");
    }
    auto wordHash = kFnvOffset;
    auto pairHash = pairStart_;
    auto nextPairStart = kPairPrefixHash;
    for (const char c : word) {
      const auto byte = static_cast<unsigned char>(c);
      wordHash = (wordHash ^ byte) * kFnvPrime;
      pairHash = (pairHash ^ byte) * kFnvPrime;
      nextPairStart = (nextPairStart ^ byte) * kFnvPrime;
    }
    add(idOfHash(wordHash));
    if (!previous.empty()) add(idOfHash(pairHash));
    pairedWord_ = word;
    pairStart_ = (nextPairStart ^ static_cast<unsigned char>(' ')) * kFnvPrime;
  }

  void add(TokenId id) {
    auto mask = slots_.size() - 1;
    for (auto at = static_cast<std::size_t>(id ^ (id >> 29)) & mask;; at = (at + 1) & mask) {
      if (slots_[at] == id) return;
      if (slots_[at] == 0) {
        slots_[at] = id;
        ids.push_back(id);
        break;
      }
    }
    if (ids.size() * 2 > slots_.size()) grow();
  }
  std::vector<TokenId> ids;

 private:
  void grow() {
    slots_.assign(slots_.size() * 2, 0);
    const auto mask = slots_.size() - 1;
    for (const auto id : ids) {
      auto at = static_cast<std::size_t>(id ^ (id >> 29)) & mask;
      while (slots_[at] != 0) at = (at + 1) & mask;
      slots_[at] = id;
    }
  }
  static constexpr std::uint64_t kPairPrefixHash = fnv(kFnvOffset, "pair:");
  std::vector<TokenId> slots_;
  std::string_view pairedWord_;  // the word the pair hash below goes on from
  std::uint64_t pairStart_ = 0;  // the hash of "pair:" pairedWord_ " "
};

class TextSink final : public TokenSink {
 public:
  void token(std::string_view prefix, std::string_view word) override {
    texts.push_back(std::string(prefix) + std::string(word));
  }
  std::vector<std::string> texts;
};

// Where the message entered the mail of the world: the first relay outside a private
// network, the last one the Received lines name (each relay adds its line on top). Its
// /8 says in which part of the world and of which kind of provider the sender is, and
// stays when a sender in bulk moves from one address or network to the next.
class Origin {
 public:
  void received(Words& words, std::string_view value) {
    if (const auto address = relays(words, value); !address.empty()) address_.assign(address);
  }
  void tokens(Words& words) const {
    if (!address_.empty()) words.token("received:origin:", std::string_view(address_).substr(0, address_.find('.')));
  }

 private:
  std::string address_;
};

// What the text parts of a message are, from the header block's content-type lines.
class Shape {
 public:
  void contentType(std::string_view value) {
    plain_ = plain_ || startsWith(value, "text/plain");
    html_ = html_ || startsWith(value, "text/html");
  }
  // Mail written as HTML alone is rarer from people than from senders in bulk.
  void tokens(Words& words) const {
    if (html_) words.token("shape:", plain_ ? "html-and-plain" : "html-only");
  }

 private:
  static bool startsWith(std::string_view value, std::string_view type) {
    return text::equalsIgnoreAsciiCase(value.substr(0, type.size()), type);
  }
  bool plain_ = false;
  bool html_ = false;
};

}  // namespace

void tokenize(std::string_view readableText, TokenSink& sink) {
  Words words(sink);
  Shape shape;
  Origin origin;
  std::size_t at = 0;
  // The header block: "name: value" lines up to the first empty line.
  while (at < readableText.size()) {
    const auto newline = readableText.find('\n', at);
    const auto end = newline == std::string_view::npos ? readableText.size() : newline;
    const auto line = readableText.substr(at, end - at);
    at = end + 1;
    if (line.empty()) break;
    const auto colon = line.find(": ");
    if (colon == std::string_view::npos) continue;
    const auto name = line.substr(0, colon);
    if (name == "content-type") shape.contentType(line.substr(colon + 2));
    if (name == "received") {
      origin.received(words, line.substr(colon + 2));
    } else {
      field(words, name, line.substr(colon + 2));
    }
  }
  shape.tokens(words);
  origin.tokens(words);
  if (at < readableText.size()) words.words("", readableText.substr(at));
}

TokenId tokenIdOf(std::string_view prefix, std::string_view word) {
  return idOfHash(fnv(fnv(kFnvOffset, prefix), word));
}

void TokenSink::wordAndPair(std::string_view previous, std::string_view word) {
  token("", word);
  if (!previous.empty()) token("pair:", std::string(previous) + ' ' + std::string(word));
}

std::vector<TokenId> tokenIdsOf(std::string_view readableText) {
  IdSink sink(readableText.size());
  tokenize(readableText, sink);
  return std::move(sink.ids);
}

std::vector<std::string> tokenTextsOf(std::string_view readableText) {
  TextSink sink;
  tokenize(readableText, sink);
  std::sort(sink.texts.begin(), sink.texts.end());
  sink.texts.erase(std::unique(sink.texts.begin(), sink.texts.end()), sink.texts.end());
  return std::move(sink.texts);
}

}  // namespace vorna::classifier
