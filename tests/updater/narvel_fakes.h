/*
 * Fakes that let the updater run entirely in memory. It covers a profile store, a file system
 * keyed by path, an HTTP client that plays scripted replies piece by piece, a dial-up line, a
 * launcher, a view, a steady clock with a waiter that advances it, a fake hash and signature
 * scheme, and an alarm the test rings by hand. Each fake records what the code under test did to
 * it, so tests can assert on calls, bytes and order afterwards. The hash, signature and manifest
 * helpers work together: signedManifest builds text that FakeCrypto::verify accepts, and any
 * changed byte makes verification fail.
 */
#pragma once
// Fakes of the updater's ports: files in memory, a scripted HTTP server, a dial-up line.
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/crypto.h"
#include "core/error_report.h"
#include "core/manifest.h"
#include "clock/steady_clock.h"
#include "core/ports.h"
#include "http/http_client.h"
#include "profile/profile_store.h"

namespace vorna::narvel::testing {

class MapProfileStore final : public profile::ProfileStore {
 public:
  // Looks values up under the key "section/key" and ignores the size argument. It records every
  // path it was asked about, and returns an empty string for a missing key.
  std::string read(const std::string& section, const std::string& key, const std::string& path,
                   std::size_t) override {
    paths.insert(path);
    const auto found = values.find(section + "/" + key);
    return found == values.end() ? std::string() : found->second;
  }
  // Only counts the call and reports success; values is never changed, so later reads see the
  // scripted values.
  bool write(const std::string&, const std::string&, const std::string&, const std::string&) override {
    ++writes;
    return true;
  }
  bool replaceSection(const std::string&, const std::vector<std::string>&, const std::string&) override {
    ++writes;
    return true;
  }

  std::map<std::string, std::string> values;  // "section/key"
  std::set<std::string> paths;
  int writes = 0;
};

struct MemoryFile {
  std::string bytes;
  clock::LocalTime modified;
};

class MemoryFiles final : public UpdateFiles {
 public:
  bool exists(const std::string& path) const override { return files.count(path) != 0; }
  std::optional<clock::LocalTime> modified(const std::string& path) const override {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second.modified;
  }
  FileResult copy(const std::string& from, const std::string& to) override {
    // Fails with code 5 when the destination is listed in failWrites or the source is absent. On
    // success the destination gets both the bytes and the time stamp of the source.
    if (failWrites.count(to) != 0 || files.count(from) == 0) return SystemFailure{5, "Access is denied."};
    files[to] = files[from];
    return {};
  }
  FileResult replace(const std::string& from, const std::string& to) override {
    // A move built on copy: the source is erased only when the copy succeeded, so a refused
    // destination leaves both files as they were.
    auto result = copy(from, to);
    if (!result) files.erase(from);
    return result;
  }
  void remove(const std::string& path) override { files.erase(path); }
  // A path in failWrites fails here before anything is made, which lets tests refuse a single
  // download or backup target.
  std::unique_ptr<FileWriter> create(const std::string& path, SystemFailure& failure) override {
    if (failWrites.count(path) != 0) {
      failure = {5, "Access is denied."};
      return nullptr;
    }
    // Creating replaces any existing file with an empty one stamped with now, so what a writer
    // appends never mixes with old bytes.
    files[path] = {{}, now};
    struct Writer final : FileWriter {
      // The writer holds a reference to its MemoryFiles and looks the file up by path on every
      // write, so it must not outlive the MemoryFiles that made it.
      Writer(MemoryFiles& owner, std::string file) : owner_(owner), path_(std::move(file)) {}
      bool write(std::string_view bytes) override {
        owner_.files[path_].bytes.append(bytes);
        return true;
      }
      FileResult close() override { return {}; }
      MemoryFiles& owner_;
      std::string path_;
    };
    return std::make_unique<Writer>(*this, path);
  }
  bool append(const std::string& path, std::string_view bytes) override {
    // Uses operator[], so appending to a missing path creates the file with a default time stamp.
    files[path].bytes.append(bytes);
    return true;
  }
  FileResult read(const std::string& path, const std::function<bool(std::string_view)>& piece) override {
    const auto found = files.find(path);
    if (found == files.end()) return SystemFailure{2, "The system cannot find the file specified."};
    // Works on a copy of the bytes, so a callback that changes files cannot disturb the pieces
    // still being delivered.
    const std::string bytes = found->second.bytes;
    // Delivers at most four bytes per call. For example, "new filter" arrives as "new ", "filt"
    // and "er". If the callback returns false, the read stops early but still reports success.
    for (std::size_t at = 0; at < bytes.size(); at += 4) {
      if (!piece(std::string_view(bytes).substr(at, 4))) break;
    }
    return {};
  }
  // Returns no version unless the test entered one in versions for that exact path.
  std::optional<VersionNumber> programVersion(const std::string& path) const override {
    const auto found = versions.find(path);
    if (found == versions.end()) return std::nullopt;
    return found->second;
  }

  void put(const std::string& path, std::string bytes, clock::LocalTime time) { files[path] = {std::move(bytes), time}; }
  // A missing path yields "<missing>" rather than an empty string, so assertions can tell an
  // absent file from an empty one.
  std::string bytes(const std::string& path) const {
    const auto found = files.find(path);
    return found == files.end() ? "<missing>" : found->second.bytes;
  }

  std::map<std::string, MemoryFile> files;
  std::map<std::string, VersionNumber> versions;  // the version resources of programs
  // Destination paths for which copy, replace and create fail with code 5.
  std::set<std::string> failWrites;
  // The time stamp given to every file that create makes.
  clock::LocalTime now{2026, 6, 1, 12, 0, 0, 1};
};

// What the fake server does with one URL.
struct Reply {
  // The defaults describe a complete 200 reply whose whole body is announced as its length and
  // delivered three bytes at a time.
  int status = 200;
  std::string reason = "OK";
  std::string body;
  bool announceLength = true;
  std::size_t cutAfter = std::string::npos;  // the connection ends after so many bytes
  long transportError = 0;                   // nonzero: no response at all
  std::size_t piece = 3;                     // the body arrives this many bytes at a time
};

class ScriptedHttp final : public http::HttpClient {
 public:
  http::FetchResult get(const std::string& url, http::FetchEvents& events) override {
    using http::ClientState;
    requested.push_back(url);
    // The abort flag is reset at the start of every request, so an abort affects only the transfer
    // in progress.
    aborted = false;
    // Runs after the URL has been recorded but before any event, so a test can act while this
    // fetch is blocked. TheAlarmAbortsATransferThatHangs rings the alarm here.
    if (onGet) onGet();
    http::FetchResult result;
    const auto found = replies.find(url);
    // A URL with no scripted reply acts as a transport failure with code 12007, and the client
    // never gets a response.
    const Reply reply = found == replies.end() ? Reply{0, "", "", false, std::string::npos, 12007} : found->second;
    // The resolving and connecting states are reported even when the transport then fails.
    for (auto state : {ClientState::Resolving, ClientState::Resolved, ClientState::Connecting}) events.state(state);
    if (reply.transportError != 0) {
      events.state(ClientState::Error);
      result.error = reply.transportError;
      result.errorText = "The server name could not be resolved.";
      return result;
    }
    for (auto state : {ClientState::Connected, ClientState::Requesting, ClientState::RequestSent,
                       ClientState::Receiving, ClientState::ResponseReceived})
      events.state(state);
    result.status = reply.status;
    result.reason = reply.reason;
    if (reply.announceLength) result.length = reply.body.size();
    // If the listener declines the response, the result is Declined and no body bytes are
    // delivered.
    if (!events.response(reply.status, result.length)) {
      result.kind = http::FetchResult::Kind::Declined;
      return result;
    }
    // With cutAfter at npos the whole body is sent. With cutAfter 4 and the body "new filter",
    // only "new " is sent and the result is CutShort.
    const auto sent = reply.body.substr(0, reply.cutAfter);
    // With the default piece of 3 and a 10-byte body, the pieces are 3, 3, 3 and 1 bytes.
    for (std::size_t at = 0; at < sent.size(); at += reply.piece) {  // in pieces, as a network delivers
      if (onPiece) onPiece();
      // The flag is checked after onPiece, so an abort raised from onPiece ends the transfer
      // before that piece is delivered.
      if (aborted) {
        result.kind = http::FetchResult::Kind::Aborted;
        return result;
      }
      if (!events.body(std::string_view(sent).substr(at, reply.piece))) {
        result.kind = http::FetchResult::Kind::Declined;
        return result;
      }
      // Counts only delivered bytes; min caps the last piece, so ten bytes in pieces of three add
      // up to exactly 10.
      result.received += std::min<std::size_t>(reply.piece, sent.size() - at);
    }
    const bool cut = sent.size() < reply.body.size();
    result.kind = cut ? http::FetchResult::Kind::CutShort : http::FetchResult::Kind::Complete;
    // ResponseCompleted is reported only when the whole body was sent; a cut transfer ends without
    // it.
    if (!cut) events.state(ClientState::ResponseCompleted);
    return result;
  }
  void cancel() override { ++cancels; }
  void abort() override {
    aborted = true;
    ++aborts;
  }

  std::map<std::string, Reply> replies;
  std::vector<std::string> requested;
  std::function<void()> onGet;
  std::function<void()> onPiece;  // before each piece of a body: time passing, a Cancel
  int cancels = 0;
  int aborts = 0;
  bool aborted = false;
};

class FakeDialUp final : public DialUp {
 public:
  std::vector<DialConnection> activeConnections(FileResult& failure) override {
    ++enumerations;
    // The failure is reported, but the current connections are still returned.
    if (missingLibrary) failure = SystemFailure{126, "The specified module could not be found."};
    return up;
  }
  void hangUp(std::uintptr_t handle) override {
    // Every handle passed in is recorded, even one that is not in up; only matching connections
    // are removed.
    hungUp.push_back(handle);
    std::erase_if(up, [&](const DialConnection& c) { return c.handle == handle; });
  }
  std::vector<DialConnection> up;
  std::vector<std::uintptr_t> hungUp;
  bool missingLibrary = false;
  int enumerations = 0;
};

class RecordingLauncher final : public Launcher {
 public:
  bool filterRunning() const override { return filterRuns; }
  bool filterRuns = false;
  FileResult startProgram(const std::string& path) override {
    programs.push_back(path);
    return {};
  }
  FileResult startScript(const std::string& path, const std::string& folder) override {
    scripts.push_back(path + " in " + folder);
    return {};
  }
  std::vector<std::string> programs;
  std::vector<std::string> scripts;
};

class RecordingView final : public RunView, public ErrorBox {
 public:
  void busy(bool running) override { busyStates.push_back(running); }
  void progress(std::uint64_t received, const std::optional<std::uint64_t>& length) override {
    // Keeps only the latest report. An unknown length is stored as 0.
    lastProgress = {received, length.value_or(0)};
  }
  void showError(const std::string& text) override { errors.push_back(text); }
  std::vector<bool> busyStates;
  std::pair<std::uint64_t, std::uint64_t> lastProgress{};
  std::vector<std::string> errors;
};

class FakeSteadyClock final : public clock::SteadyClock {
 public:
  time_point now() const override { return now_; }
  void advance(std::chrono::steady_clock::duration by) { now_ += by; }

 private:
  // Starts 100 hours after the clock's epoch, so time points stay clear of the epoch itself.
  time_point now_{std::chrono::hours(100)};
};

// Each wait lets the fake time pass, in steps no longer than step.
class ClockWaiter final : public Waiter {
 public:
  explicit ClockWaiter(FakeSteadyClock& clock) : clock_(clock) {}
  void waitFor(std::chrono::steady_clock::duration longest) override {
    ++waits;
    // Each wait takes min(longest, step). With the default step of one hour, a wait usually lasts
    // the whole time asked for; a short step makes a pause wake up many times.
    clock_.advance(std::min(longest, step));
    total += std::min(longest, step);
  }
  std::chrono::steady_clock::duration step = std::chrono::hours(1);
  std::chrono::steady_clock::duration total{};
  int waits = 0;

 private:
  FakeSteadyClock& clock_;
};

// A stand-in for SHA-256 (FNV-1a spread over 32 bytes, with the length): any change of
// the bytes these tests use changes it, which is all the run needs to tell files apart.
class FakeSha final : public Sha256 {
 public:
  // Folds each byte into the running state and counts the bytes, so finish depends on both content
  // and length.
  void add(std::string_view bytes) override {
    for (const char c : bytes) {
      state_ = (state_ ^ static_cast<std::uint8_t>(c)) * 1099511628211ULL;
      ++size_;
    }
  }
  // Spreads the final state, mixed with the byte count, over every byte of the digest; each byte
  // takes the top eight bits of the next round of mixing.
  Sha256Digest finish() override {
    Sha256Digest digest{};
    std::uint64_t mix = state_ ^ size_;
    for (auto& byte : digest) {
      mix = (mix ^ (mix >> 29)) * 0xbf58476d1ce4e5b9ULL;
      byte = static_cast<std::uint8_t>(mix >> 56);
    }
    return digest;
  }

 private:
  std::uint64_t state_ = 1469598103934665603ULL;
  std::uint64_t size_ = 0;
};

inline Sha256Digest fakeHash(std::string_view bytes) {
  FakeSha sha;
  sha.add(bytes);
  return sha.finish();
}

// The maker's signature, as these tests fake it: the fake hash of what is signed.
inline Signature fakeSignature(std::string_view signedText) {
  // Fills the first 32 bytes with the fake hash of the text and the next 32 with the fake hash of
  // the text followed by "!".
  Signature signature{};
  const auto first = fakeHash(signedText);
  const auto second = fakeHash(std::string(signedText) + "!");
  std::copy(first.begin(), first.end(), signature.begin());
  std::copy(second.begin(), second.end(), signature.begin() + 32);
  return signature;
}

class FakeCrypto final : public ReleaseCrypto {
 public:
  std::unique_ptr<Sha256> start() const override { return std::make_unique<FakeSha>(); }
  bool verify(std::string_view message, const Signature& signature) const override {
    // Verification recomputes the fake signature of the message and compares every byte, so any
    // change to the signed text makes it fail.
    return signature == fakeSignature(message);
  }
};

// A release's manifest signed with the fake key: name and content of each file.
inline std::string signedManifest(const std::string& version,
                                  const std::vector<std::pair<std::string, std::string>>& files) {
  // The format is a header line, a version line and one line per file of the form "file <size>
  // <hex hash> <name>". For the pair ("VORNA.exe", "new filter") the line starts with "file 10 ".
  std::string text = "NARVEL-MANIFEST 1\nversion " + version + "\n";
  for (const auto& [name, bytes] : files)
    text += "file " + std::to_string(bytes.size()) + " " + hexOf(fakeHash(bytes)) + " " + name + "\n";
  // The signature covers every line written so far, including the header and version lines, and is
  // appended as its own final line.
  return text + "signature " + hexOf(fakeSignature(text)) + "\n";
}

// Remembers what it was set to; rings only when the test says.
class ManualAlarm final : public Alarm {
 public:
  void set(std::chrono::steady_clock::time_point when, std::function<void()> ring) override {
    // Every time passed to set is kept in order, so tests can read back each time limit that was
    // set. A new set replaces the callback that is waiting.
    settings.push_back(when);
    ring_ = std::move(ring);
  }
  void clear() override {
    // Drops the pending callback, so a later ringNow does nothing until the alarm is set again.
    ring_ = nullptr;
    ++clears;
  }
  void ringNow() {
    if (auto ring = std::move(ring_)) ring();
  }
  std::vector<std::chrono::steady_clock::time_point> settings;
  int clears = 0;

 private:
  std::function<void()> ring_;
};

}  // namespace vorna::narvel::testing
