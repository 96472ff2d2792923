#pragma once
// What the blocklist window shows and does, without a window: the zones in the order
// they are asked, each with its health; add (a zone name checked for DNS syntax, at most
// 32 zones, none twice), remove, move up and down, restore the sixteen built-in zones.
// Every change is written to VORNA.INI at once (kept only when the write succeeded) and
// handed on, so it applies from the next message. The Linux command `vorna lists` and
// VORNA.exe's blocklist window work through it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/zone_health.h"
#include "blocklists/health_text.h"
#include "language/texts.h"
#include "ports/dialogs.h"
#include "profile/profile_store.h"
#include "settings/program_files.h"

namespace vorna::blocklists {

struct ZoneListContext {
  profile::ProfileStore& store;
  settings::ProgramFolder folder;
  Dialogs& dialogs;
  language::Texts texts;  // the interface texts in the current language
  // After VORNA.INI holds a new list: the window posts it to the engine.
  std::function<void(const std::vector<std::string>& zones)> zonesChanged = [](const std::vector<std::string>&) {};
};

enum class Outcome { Done, Refused, Nothing };

// The window's title, the grid's column titles and the buttons, in the current language.
struct ZoneListCaptions {
  std::string title;
  std::vector<std::string> columns;
  std::string label, add, remove, up, down, restoreDefaults, exit;
};

struct ZoneRow {
  std::string zone;
  std::string health;
  std::string lastAnswer;

  bool operator==(const ZoneRow&) const = default;
};

class ZoneListEditor {
 public:
  // The zones VORNA.INI lists, or the sixteen built-in ones.
  explicit ZoneListEditor(ZoneListContext context);

  ZoneListCaptions captions() const;
  const std::vector<std::string>& zones() const { return zones_; }
  // One row per zone, with its health as last shown ("not asked yet" before any).
  std::vector<ZoneRow> rows() const;
  // The health to show: from the engine (the window) or from VORNA.BLS (Linux).
  void showHealth(analysis::BlocklistHealth health) { health_ = std::move(health); }

  // The row the user chose (0-based); the one Remove, Up and Down act on.
  std::optional<std::size_t> selected() const { return selected_; }
  void select(std::optional<std::size_t> row);
  bool canRemove() const { return selected_.has_value(); }
  bool canMoveUp() const { return selected_ && *selected_ > 0; }
  bool canMoveDown() const { return selected_ && *selected_ + 1 < zones_.size(); }

  // Adds the typed zone at the end and selects it; a bad name, a zone already there or
  // a full list is refused with its message.
  Outcome add(std::string_view typed);
  Outcome removeSelected();
  // Removes the zone of that name (letter case aside); Nothing when it is not there.
  Outcome remove(std::string_view typed);
  Outcome moveUp();
  Outcome moveDown();
  Outcome restoreDefaults();

 private:
  std::optional<std::size_t> indexOf(std::string_view zone) const;
  // Writes the list; on success takes it and the selection, else says so and keeps all.
  Outcome keep(std::vector<std::string> zones, std::optional<std::size_t> selected);
  void show(language::Text id);

  ZoneListContext c_;
  std::vector<std::string> zones_;
  std::optional<std::size_t> selected_;
  std::optional<analysis::BlocklistHealth> health_;
};

}  // namespace vorna::blocklists
