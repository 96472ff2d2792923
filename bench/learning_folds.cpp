// How well the classifier learns, measured on the development mail only (easy-ham-1 and
// spam-1 of the SpamAssassin corpus; bench/learning_bench.py holds the rest out): the
// figures the scoring constants and the default cut-off are chosen by.
//
// Learning the odd-numbered half and scoring the even one catches nearly all spam with
// any sensible setting, so it cannot tell settings apart. Ways of learning little and
// scoring the rest do, each summed over its folds (fold k: number modulo 5 is k):
//   fifths    learn fold k of both kinds (100 spam, 500 good), score the rest;
//   balanced  learn fold k of the spam and a 25th of the good (100 of each), score the
//             rest: a store with as many of each kind, as most users' is;
//   halves    learn the odd-numbered messages, score the even ones (one fold), as the
//             benchmark does;
//   balanced-halves  learn the odd-numbered spam and a tenth of the good (250 of each);
//   later     learn the earlier half of each group (the files are numbered in the order
//             they came, August to December 2002), score the later half: spam that
//             changed since it was learned, as a user's next month of mail is;
//   later-balanced  the same learning a fifth of the earlier good (250 of each).
// The later ones leave room to tell token rules apart: the others catch nearly all the
// spam that can be caught whatever the rules.
//
// For each combination of the constants given it prints spam caught and good mail tagged
// at each cut-off, the share left unsure (from 0.2 to the first cut-off), and the spam
// caught at the cut-off where at most 0.25 % (and 0.1 %) of each fold's good mail is
// tagged. --mistakes lists the good messages at or above the first cut-off and the spam
// below it, each with its most telling tokens.
//
// Usage: learning_folds CORPUS_DATA [--balanced|--halves|--balanced-halves|--later|
//        --later-balanced] [--mistakes] [--strength S,...]
//        [--deviation D,...] [--telling N,...] [--cutoffs C,...]
// CORPUS_DATA is the corpus's data folder (build/corpus/package/data). The held-out
// groups are never read.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "classifier/knowledge.h"
#include "classifier/learning_settings.h"
#include "classifier/readable_text.h"
#include "classifier/scorer.h"
#include "classifier/tokenizer.h"

namespace {

using namespace vorna::classifier;
namespace fsys = std::filesystem;

constexpr const char* kGoodGroup = "easy-ham-1";
constexpr const char* kSpamGroup = "spam-1";
constexpr double kUnsureFrom = 0.2;
constexpr int kEarlierSpam = 250;   // the first half of spam-1 (500 messages)
constexpr int kEarlierGood = 1250;  // and of easy-ham-1 (2500)

enum class Protocol { Fifths, Balanced, Halves, BalancedHalves, Later, LaterBalanced };

struct Message {
  std::string path;
  bool spam;
  int number;
  MessageDigest digest;
  std::vector<TokenId> tokens;
};

std::string contentOf(const fsys::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<Message> readGroup(const fsys::path& data, const char* group, bool spam) {
  std::vector<fsys::path> files;
  for (const auto& entry : fsys::directory_iterator(data / group)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Message> messages;
  for (const auto& file : files) {
    const auto text = readableTextOf(contentOf(file));
    messages.push_back({file.string(), spam, std::stoi(file.filename().string()), messageDigestOf(text),
                        tokenIdsOf(text)});
  }
  return messages;
}

bool learnedInFold(const Message& m, Protocol protocol, int fold) {
  switch (protocol) {
    case Protocol::Halves: return m.number % 2 == 1;
    case Protocol::BalancedHalves: return m.number % (m.spam ? 2 : 10) == 1;
    case Protocol::Later: return m.number <= (m.spam ? kEarlierSpam : kEarlierGood);
    case Protocol::LaterBalanced:
      return m.number <= (m.spam ? kEarlierSpam : kEarlierGood) && (m.spam || m.number % 5 == 0);
    case Protocol::Balanced: return m.number % (m.spam ? 5 : 25) == fold;
    case Protocol::Fifths: break;
  }
  return m.number % 5 == fold;
}

struct Scored {
  const Message* message;
  double score;
  const Knowledge* knowledge;  // what it was scored with, for --mistakes
};

// Spam caught at the lowest cut-off that tags no more than `share` of the good mail.
std::size_t caughtAtMatchedCutoff(const std::vector<Scored>& scored, double share) {
  std::vector<double> good, spam;
  for (const auto& s : scored) (s.message->spam ? spam : good).push_back(s.score);
  std::sort(good.begin(), good.end(), std::greater<>());
  const auto allowed = static_cast<std::size_t>(share * static_cast<double>(good.size()));
  if (allowed >= good.size()) return spam.size();
  const double above = good[allowed];  // the cut-off must be higher than this score
  return static_cast<std::size_t>(std::count_if(spam.begin(), spam.end(), [&](double s) { return s > above; }));
}

double percent(std::size_t part, std::size_t whole) {
  return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

// A message's known tokens, the most telling for good and for spam.
void explain(const Scored& s, const ScoringConstants& constants) {
  std::vector<std::pair<double, std::string>> rows;
  for (const auto& text : tokenTextsOf(readableTextOf(contentOf(s.message->path)))) {
    const auto counts = s.knowledge->tokens().find(tokenIdOf("", text));
    if (counts.spam + counts.good == 0) continue;
    rows.push_back({tokenProbability(counts, s.knowledge->messages(), constants),
                    text + " " + std::to_string(counts.spam) + "/" + std::to_string(counts.good)});
  }
  std::sort(rows.begin(), rows.end());
  constexpr std::size_t kShown = 10;
  std::printf("     %zu known tokens; good:", rows.size());
  for (std::size_t i = 0; i < rows.size() && i < kShown; ++i) std::printf(" %s %.2f;", rows[i].second.c_str(), rows[i].first);
  std::printf("\n     spam:");
  for (std::size_t i = rows.size() > kShown ? rows.size() - kShown : 0; i < rows.size(); ++i) {
    std::printf(" %s %.2f;", rows[i].second.c_str(), rows[i].first);
  }
  std::printf("\n");
}

struct Options {
  Protocol protocol = Protocol::Fifths;
  bool mistakes = false;
  std::vector<double> strengths{ScoringConstants{}.strength};
  std::vector<double> deviations{ScoringConstants{}.minimumDeviation};
  std::vector<double> tellings{static_cast<double>(ScoringConstants{}.mostTelling)};
  std::vector<double> cutoffs{LearningSettings{}.spamCutoff, 0.9, 0.95};
};

void report(const std::vector<Message>& messages, const Options& options, const ScoringConstants& constants) {
  const int folds = options.protocol == Protocol::Fifths || options.protocol == Protocol::Balanced ? 5 : 1;
  std::vector<Knowledge> learned(static_cast<std::size_t>(folds));
  std::vector<Scored> all;
  std::size_t matched = 0, strict = 0;
  for (int fold = 0; fold < folds; ++fold) {
    auto& knowledge = learned[static_cast<std::size_t>(fold)];
    for (const auto& m : messages) {
      if (learnedInFold(m, options.protocol, fold)) knowledge.learn(m.digest, m.tokens, m.spam ? Kind::Spam : Kind::Good, 1);
    }
    std::vector<Scored> scored;
    for (const auto& m : messages) {
      if (!learnedInFold(m, options.protocol, fold)) scored.push_back({&m, scoreOf(knowledge, m.tokens, constants), &knowledge});
    }
    matched += caughtAtMatchedCutoff(scored, 0.0025);
    strict += caughtAtMatchedCutoff(scored, 0.001);
    all.insert(all.end(), scored.begin(), scored.end());
  }
  std::size_t spam = 0, good = 0, unsureSpam = 0, unsureGood = 0;
  std::vector<std::size_t> caught(options.cutoffs.size()), tagged(options.cutoffs.size());
  for (const auto& s : all) {
    (s.message->spam ? spam : good) += 1;
    for (std::size_t c = 0; c < options.cutoffs.size(); ++c) {
      if (s.score >= options.cutoffs[c]) (s.message->spam ? caught : tagged)[c] += 1;
    }
    if (s.score >= kUnsureFrom && s.score < options.cutoffs[0]) (s.message->spam ? unsureSpam : unsureGood) += 1;
  }
  std::printf("s %.2f dev %.2f telling %4zu |", constants.strength, constants.minimumDeviation, constants.mostTelling);
  for (std::size_t c = 0; c < options.cutoffs.size(); ++c) {
    std::printf(" %.2f: %5.1f %% %5.2f %% |", options.cutoffs[c], percent(caught[c], spam), percent(tagged[c], good));
  }
  std::printf(" unsure %4.1f %% %4.1f %% | at 0.25 %% and 0.1 %% good: %5.1f %% %5.1f %%\n", percent(unsureSpam, spam),
              percent(unsureGood, good), percent(matched, spam), percent(strict, spam));
  if (!options.mistakes) return;
  for (const auto& s : all) {
    if (s.message->spam == (s.score >= options.cutoffs[0])) continue;
    std::printf("   %s %.4f %s\n", s.message->spam ? "spam" : "good", s.score, s.message->path.c_str());
    explain(s, constants);
  }
}

std::vector<double> listOf(const std::string& text) {
  std::vector<double> values;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) values.push_back(std::stod(item));
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: learning_folds CORPUS_DATA [--balanced|--halves|--balanced-halves|--later|--later-balanced] "
                 "[--mistakes] [--strength S,...] "
                 "[--deviation D,...] [--telling N,...] [--cutoffs C,...]\n";
    return 2;
  }
  Options options;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    const auto values = [&] { return listOf(i + 1 < argc ? argv[++i] : ""); };
    if (option == "--halves") options.protocol = Protocol::Halves;
    else if (option == "--balanced") options.protocol = Protocol::Balanced;
    else if (option == "--balanced-halves") options.protocol = Protocol::BalancedHalves;
    else if (option == "--later") options.protocol = Protocol::Later;
    else if (option == "--later-balanced") options.protocol = Protocol::LaterBalanced;
    else if (option == "--mistakes") options.mistakes = true;
    else if (option == "--strength") options.strengths = values();
    else if (option == "--deviation") options.deviations = values();
    else if (option == "--telling") options.tellings = values();
    else if (option == "--cutoffs") options.cutoffs = values();
    else {
      std::cerr << "unknown option " << option << '\n';
      return 2;
    }
  }
  if (options.cutoffs.empty()) options.cutoffs = Options{}.cutoffs;
  const fsys::path data = argv[1];
  auto messages = readGroup(data, kGoodGroup, false);
  auto spam = readGroup(data, kSpamGroup, true);
  messages.insert(messages.end(), spam.begin(), spam.end());
  const char* names[] = {"fifths", "balanced", "halves", "balanced halves", "later", "later balanced"};
  std::printf("%s: %zu good and %zu spam messages of the development groups\n",
              names[static_cast<int>(options.protocol)], messages.size() - spam.size(), spam.size());
  for (const auto strength : options.strengths) {
    for (const auto deviation : options.deviations) {
      for (const auto telling : options.tellings) {
        ScoringConstants constants;
        constants.strength = strength;
        constants.minimumDeviation = deviation;
        constants.mostTelling = static_cast<std::size_t>(telling);
        report(messages, options, constants);
      }
    }
  }
  return 0;
}
