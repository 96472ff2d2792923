// The classifier's cost, with Google Benchmark: scoring a 100 KB message against a store
// of 10,000 learned messages (the time a verdict spends in the last step), its parts, and
// learning one message; the store's size and memory are reported as counters.
//
// The mail is made up: words drawn from a vocabulary of 200,000 with Zipf's law, as the
// words of real mail are, and a few tokens of each message's own (addresses, numbers).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "classifier/learned_filter.h"
#include "classifier/learning_settings.h"
#include "classifier/readable_text.h"
#include "classifier/store_file.h"
#include "classifier/tokenizer.h"

namespace {

using namespace vorna::classifier;

class MadeUpMail {
 public:
  MadeUpMail() : random_(2026) {
    double total = 0;
    for (int rank = 1; rank <= kVocabulary; ++rank) total += 1.0 / rank;
    double sum = 0;
    cumulative_.reserve(kVocabulary);
    for (int rank = 1; rank <= kVocabulary; ++rank) cumulative_.push_back(sum += 1.0 / rank / total);
  }

  std::string word() {
    const auto at = std::lower_bound(cumulative_.begin(), cumulative_.end(), uniform_(random_));
    const auto rank = static_cast<unsigned>(at - cumulative_.begin());
    std::string w;
    for (auto n = rank + 1000; n > 0; n /= 26) w += static_cast<char>('a' + n % 26);
    return w;
  }

  // A message of about `bytes`: a header with relays, plain text, and an HTML part.
  std::string message(std::size_t bytes, bool spam) {
    const auto n = counter_++;
    std::string text = "Received: from relay" + std::to_string(n % 500) + ".example.net ([198.51." +
                       std::to_string(n % 200) + "." + std::to_string(n % 250) + "]) by mx.example.org\r\n"
                       "From: sender" + std::to_string(n) + "@" + (spam ? "promo" : "work") + ".example.com\r\n"
                       "Subject: " + word() + " " + word() + " " + word() + "\r\n"
                       "Message-ID: <" + std::to_string(n * 7919) + "@example.com>\r\n"
                       "Content-Type: multipart/alternative; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n";
    while (text.size() < bytes / 2) {
      text += word() + (spam && uniform_(random_) < 0.05 ? " OFFER" : "") + " ";
      if (text.size() % 70 < 8) text += "\r\n";
    }
    text += "\r\n--b\r\nContent-Type: text/html\r\n\r\n<html><body>";
    while (text.size() < bytes) text += "<p>" + word() + " <a href=\"http://" + word() + ".example.com/x\">" + word() + "</a></p>\r\n";
    return text + "</body></html>\r\n--b--\r\n";
  }

 private:
  static constexpr int kVocabulary = 200000;
  std::mt19937_64 random_;
  std::uniform_real_distribution<double> uniform_{0.0, 1.0};
  std::vector<double> cumulative_;
  std::size_t counter_ = 0;
};

std::size_t tokensBeforePruning = 0;

// Ten thousand learned messages of 4 KB, half of each kind, pruned as `learn` prunes the
// store it writes (made-up words pair far more diversely than real ones do).
const std::shared_ptr<const Knowledge>& tenThousandLearned() {
  static const auto knowledge = [] {
    MadeUpMail mail;
    auto learned = std::make_shared<Knowledge>();
    for (int n = 0; n < 10000; ++n) {
      learned->learn(readableTextOf(mail.message(4096, n % 2 == 0)), n % 2 ? Kind::Good : Kind::Spam, 1);
    }
    tokensBeforePruning = learned->tokens().size();
    learned->prune(LearningSettings{}.maxTokens);
    return std::shared_ptr<const Knowledge>(learned);
  }();
  return knowledge;
}

void storeCounters(benchmark::State& state) {
  const auto& knowledge = *tenThousandLearned();
  state.counters["tokens_learned"] = static_cast<double>(tokensBeforePruning);
  state.counters["store_tokens"] = static_cast<double>(knowledge.tokens().size());
  state.counters["store_file_MB"] = static_cast<double>(encodeStore(knowledge).size()) / 1e6;
  state.counters["table_memory_MB"] = static_cast<double>(knowledge.tokens().memoryBytes()) / 1e6;
}

void ScoreMessage100KB(benchmark::State& state) {
  const LearnedFilter filter(tenThousandLearned(), {});
  MadeUpMail mail;
  const auto message = "+OK\r\n" + mail.message(100 * 1024, true) + ".\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(filter.score(message));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * message.size()));
  storeCounters(state);
}
BENCHMARK(ScoreMessage100KB)->Unit(benchmark::kMicrosecond);

void ReadableText100KB(benchmark::State& state) {
  MadeUpMail mail;
  const auto message = mail.message(100 * 1024, true);
  for (auto _ : state) benchmark::DoNotOptimize(readableTextOf(message));
}
BENCHMARK(ReadableText100KB)->Unit(benchmark::kMicrosecond);

void Tokens100KB(benchmark::State& state) {
  MadeUpMail mail;
  const auto text = readableTextOf(mail.message(100 * 1024, true));
  for (auto _ : state) benchmark::DoNotOptimize(tokenIdsOf(text));
}
BENCHMARK(Tokens100KB)->Unit(benchmark::kMicrosecond);

// A 256 MB message costs what its first part costs: only so much of it is read.
void ScoreMessage256MB(benchmark::State& state) {
  const LearnedFilter filter(tenThousandLearned(), {});
  MadeUpMail mail;
  auto message = mail.message(100 * 1024, true);
  message.resize(std::size_t{256} << 20, 'x');
  for (auto _ : state) benchmark::DoNotOptimize(filter.score(message));
}
BENCHMARK(ScoreMessage256MB)->Unit(benchmark::kMillisecond);

void LearnMessage4KB(benchmark::State& state) {
  MadeUpMail mail;
  Knowledge knowledge = *tenThousandLearned();
  std::uint16_t day = 2;
  for (auto _ : state) {
    state.PauseTiming();
    const auto text = readableTextOf(mail.message(4096, day % 2 == 0));
    state.ResumeTiming();
    benchmark::DoNotOptimize(knowledge.learn(text, day % 2 ? Kind::Good : Kind::Spam, day));
    ++day;
  }
}
BENCHMARK(LearnMessage4KB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
