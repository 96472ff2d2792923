/*
 * Edits the ordered list of blocklist zones held in the settings, starting from what the store
 * holds. Each change builds a new list and passes it to keep. keep writes the list first, and only
 * on success replaces it, moves the selection and calls zonesChanged. Refusals and write failures
 * appear as a box through the context's dialogs.
 */
#include "blocklists/zone_list_editor.h"

#include "analysis/blocklists.h"
#include "settings/blocklist_zones.h"
#include "text/ascii.h"

namespace vorna::blocklists {
namespace {

using language::Text;

// "A|B|C" gives three columns; text with no bar gives one.
std::vector<std::string> columnsOf(const std::string& header) {
  std::vector<std::string> columns;
  for (std::size_t start = 0;;) {
    const auto bar = header.find('|', start);
    columns.push_back(header.substr(start, bar - start));
    if (bar == std::string::npos) return columns;
    start = bar + 1;
  }
}

}  // namespace

ZoneListEditor::ZoneListEditor(ZoneListContext context)
    : c_(std::move(context)), zones_(settings::blocklistZones(c_.store, c_.folder)) {}

ZoneListCaptions ZoneListEditor::captions() const {
  const auto& t = c_.texts;
  return {t(Text::Blocklists), columnsOf(t(Text::BlocklistColumns)), t(Text::ZoneName), t(Text::Add),
          t(Text::Delete),     t(Text::MoveUp), t(Text::MoveDown), t(Text::RestoreDefaults), t(Text::Exit)};
}

std::vector<ZoneRow> ZoneListEditor::rows() const {
  std::vector<ZoneRow> rows;
  const auto takenAt = health_ ? health_->takenAt : clock::LocalTime{};
  for (const auto& zone : zones_) {
    analysis::ZoneHealth health;
    health.zone = zone;
    if (health_) {
      for (const auto& known : health_->zones) {
        // Names match without regard to ASCII case, and the scan does not stop, so the last
        // matching entry wins.
        if (text::equalsIgnoreAsciiCase(known.zone, zone)) health = known;
      }
    }
    rows.push_back({zone, healthText(health, takenAt, c_.texts.language()), lastAnswerText(health, takenAt)});
  }
  return rows;
}

void ZoneListEditor::select(std::optional<std::size_t> row) {
  // An index past the end clears the selection.
  selected_ = row && *row < zones_.size() ? row : std::nullopt;
}

std::optional<std::size_t> ZoneListEditor::indexOf(std::string_view zone) const {
  for (std::size_t i = 0; i < zones_.size(); ++i) {
    if (text::equalsIgnoreAsciiCase(zones_[i], zone)) return i;
  }
  return std::nullopt;
}

Outcome ZoneListEditor::add(std::string_view typed) {
  const auto zone = analysis::zoneNameOf(typed);
  // A duplicate is found ignoring case, and the list holds at most kMostZones.
  if (!zone) return show(Text::BadZoneName), Outcome::Refused;
  if (indexOf(*zone)) return show(Text::ZoneAlreadyListed), Outcome::Refused;
  if (zones_.size() >= analysis::kMostZones) return show(Text::ZoneListFull), Outcome::Refused;
  auto zones = zones_;
  zones.push_back(*zone);
  // The new zone is selected; its index is the old size.
  return keep(std::move(zones), zones_.size());
}

Outcome ZoneListEditor::removeSelected() {
  if (!selected_) return Outcome::Nothing;
  auto zones = zones_;
  zones.erase(zones.begin() + static_cast<std::ptrdiff_t>(*selected_));
  return keep(std::move(zones), std::nullopt);
}

Outcome ZoneListEditor::remove(std::string_view typed) {
  const auto zone = analysis::zoneNameOf(typed);
  // The typed name is normalised as in add. The zone is selected and then removed, so the
  // selection ends cleared.
  const auto index = zone ? indexOf(*zone) : std::nullopt;
  if (!index) return Outcome::Nothing;
  select(index);
  return removeSelected();
}

Outcome ZoneListEditor::moveUp() {
  if (!canMoveUp()) return Outcome::Nothing;
  auto zones = zones_;
  std::swap(zones[*selected_], zones[*selected_ - 1]);
  return keep(std::move(zones), *selected_ - 1);
}

Outcome ZoneListEditor::moveDown() {
  if (!canMoveDown()) return Outcome::Nothing;
  auto zones = zones_;
  std::swap(zones[*selected_], zones[*selected_ + 1]);
  return keep(std::move(zones), *selected_ + 1);
}

Outcome ZoneListEditor::restoreDefaults() { return keep(analysis::builtInZones(), std::nullopt); }

Outcome ZoneListEditor::keep(std::vector<std::string> zones, std::optional<std::size_t> selected) {
  // Because the write comes first, a failure leaves the list and selection in memory unchanged and
  // zonesChanged uncalled.
  if (!settings::saveZoneSection(zones, c_.store, c_.folder)) return show(Text::SettingsNotWritten), Outcome::Refused;
  zones_ = std::move(zones);
  select(selected);
  c_.zonesChanged(zones_);
  return Outcome::Done;
}

void ZoneListEditor::show(Text id) {
  c_.dialogs.show({c_.texts(id), std::string(settings::kProductName), Buttons::Ok, BoxIcon::Exclamation});
}

}  // namespace vorna::blocklists
