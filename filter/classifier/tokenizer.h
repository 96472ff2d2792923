#pragma once
// The tokens of a readable text (readable_text.h): the words of the body and each body
// word with the one before it ("pair:click here"), runs of "!" and the like, whether the
// text is HTML alone, and the header fields' words prefixed with their field name
// ("subject:free"), with the relays of Received lines, the domains of sender addresses,
// the hosts of links and the type and name of attachments made into tokens of their own.
// Each token counts once per message.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorna::classifier {

using TokenId = std::uint64_t;

// Receives the tokens as they are found (a token may come more than once).
class TokenSink {
 public:
  virtual ~TokenSink() = default;
  virtual void token(std::string_view prefix, std::string_view word) = 0;
  // A body word, then (when `previous` is not empty) the pair "pair:previous word". By
  // default the pair's text is made and passed to token(); a sink may work on the two
  // words as they are.
  virtual void wordAndPair(std::string_view previous, std::string_view word);
};

void tokenize(std::string_view readableText, TokenSink& sink);

// A token's identity in the store: a 64-bit hash of its text (FNV-1a), never 0.
TokenId tokenIdOf(std::string_view prefix, std::string_view word);

// The distinct tokens of a readable text, in the order first found.
std::vector<TokenId> tokenIdsOf(std::string_view readableText);

// The distinct tokens as texts, sorted: what tests and a curious user look at.
std::vector<std::string> tokenTextsOf(std::string_view readableText);

}  // namespace vorna::classifier
