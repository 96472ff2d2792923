#pragma once
// What the safe-address window shows and does, without a window: the sorted grid of
// addresses, the text box, the exact-case duplicate check and its message, CSV import,
// and the writing of VORNA.TXT on closing. The Win32 window forwards its events here;
// on Linux the same rules answer `vorna safe ...`.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fs/file_system.h"
#include "language/texts.h"
#include "ports/dialogs.h"
#include "safelist/csv_import.h"
#include "settings/safe_addresses.h"

namespace vorna::safelist {

struct SafeAddressContext {
  settings::SafeAddressList& list;  // the program's EmailSicure, reloaded on closing
  fs::FileSystem& files;
  settings::ProgramFolder folder;
  Dialogs& dialogs;
  language::Texts texts;                      // the interface texts in the current language
  std::function<void()> listChanged = [] {};  // after the list was written and reloaded
  // Imported UTF-8 text in VORNA.TXT's code page: the ANSI code page on Windows; on Linux
  // the files are UTF-8 already.
  FromUtf8 fromUtf8 = [](std::string_view utf8) { return std::string(utf8); };
};

enum class Outcome { Done, Refused, Nothing };

// The captions of the window, its label, the grid's header and the buttons, in the
// current language.
struct SafeAddressCaptions {
  std::string title, label, header, add, modify, remove, import, exit;
};

class SafeAddressEditor {
 public:
  explicit SafeAddressEditor(SafeAddressContext context);  // the window opening

  SafeAddressCaptions captions() const;
  const std::vector<std::string>& rows() const { return rows_; }  // grid rows 1..n
  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  // The row last clicked, 0 when none: the row the grid highlights and Modify changes.
  // It follows its address through every sort, and is cleared when its row is deleted
  // or the grid is replaced by an import.
  int selectedRow() const { return currentRow_; }

  // A row clicked: its address goes to the box and it becomes the selected row.
  void select(int row);
  // Whether Enter adds the typed address: the box holds more than blanks.
  bool enterAddsTyped() const;
  // The typed address as a new row. At most 500 addresses (what VORNA.TXT keeps); blanks
  // around the text are dropped, and a text that VORNA.TXT could not give back as one
  // entry is refused, as is an address already listed. The same checks for a change.
  Outcome addTyped();
  // The selected row becomes the typed address.
  Outcome modifySelected();
  // Deletes the row of the typed address.
  Outcome deleteTyped();
  // Replaces the grid by the addresses of a CSV file (fields with "@" and ".").
  Outcome importCsv(const std::string& path);
  // An address written to VORNA.TXT elsewhere while the window is open (a sender added
  // from the recent messages) joins the grid, so that closing the window keeps it;
  // nothing when it is listed already or the grid is full.
  void includeAddress(const std::string& address);
  // Writes VORNA.TXT (always, changed or not) and reloads the list; false, with a
  // message, when the file cannot be written (the old list then stays).
  bool close();

 private:
  bool listed(const std::string& address) const;
  std::optional<Outcome> refusal();
  void sortRows();
  void show(const std::string& text);

  SafeAddressContext c_;
  std::vector<std::string> rows_;
  std::string text_;
  int currentRow_ = 0;
};

}  // namespace vorna::safelist
