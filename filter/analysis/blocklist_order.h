#pragma once
// Puts blocklist answers that arrive in any order back into the order of a check that
// asks one list after another: address by address in header order, zone by zone in
// the list's order, stopping at the first listing. The rows and the decision are exactly
// those of that order, however the answers arrived.
#include <optional>
#include <string>
#include <vector>

#include "analysis/blocklists.h"

namespace vorna::analysis {

// One row of the block-list table: the name asked and its answer as shown.
struct BlocklistRow {
  std::string QueryName;
  std::string QueryAnswer;

  bool operator==(const BlocklistRow&) const = default;
};

// What one lookup came to: the text to show, and whether it lists the address.
struct LookupOutcome {
  std::string shown;
  bool listed = false;
};

class BlocklistOrder {
 public:
  // Each address is asked of each zone (the sixteen built-in ones unless told).
  explicit BlocklistOrder(std::vector<std::string> addresses, std::vector<std::string> zones = builtInZones());

  std::size_t lookupCount() const { return outcomes_.size(); }
  std::size_t zoneCount() const { return zones_.size(); }
  const std::string& addressOf(std::size_t lookup) const { return addresses_[lookup / zones_.size()]; }
  std::size_t listOf(std::size_t lookup) const { return lookup % zones_.size(); }
  const std::string& zoneOf(std::size_t lookup) const { return zones_[listOf(lookup)]; }
  std::string queryNameOf(std::size_t lookup) const { return zoneQueryName(addressOf(lookup), zoneOf(lookup)); }

  // Records one outcome and returns the rows that are now next in order.
  std::vector<BlocklistRow> record(std::size_t lookup, LookupOutcome outcome);

  // True once the order has reached a listing or passed every lookup.
  bool decided() const { return decided_; }
  // The address whose lookup listed it first in order, once decided.
  std::optional<std::string> listedAddress() const { return listed_; }
  // Whether the lookup is still needed: lookups after the decision are not.
  bool needed(std::size_t lookup) const { return !decided_ && lookup >= next_; }

 private:
  std::vector<std::string> addresses_;
  std::vector<std::string> zones_;
  std::vector<std::optional<LookupOutcome>> outcomes_;
  std::size_t next_ = 0;  // the first lookup whose row has not been given yet
  bool decided_ = false;
  std::optional<std::string> listed_;
};

}  // namespace vorna::analysis
