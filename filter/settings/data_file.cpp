/*
 * Creates VORNA.DAT with a four-line header when it is missing, and extracts the data version from
 * the file's third line.
 */
#include "settings/data_file.h"

#include "text/ascii.h"

namespace vorna::settings {

std::string newDataFileText(const std::string& VersioneProgramma) {
  // The third line is the program version passed in, which dataVersionOf reads back. The fourth
  // line is 80 identical bytes.
  return "VORNA Data File - Non modificare - Don't edit\r\n"
         "Blocklist and rule data of the VORNA mail filter\r\n" +
         VersioneProgramma + "\r\n" + std::string(80, '\x1a') + "\r\n";
}

std::optional<std::string> loadDataFile(fs::FileSystem& files, const ProgramFolder& folder,
                                        const std::string& VersioneProgramma) {
  const auto path = folder.file(kDataFile);
  // A failed creation is not reported here; it shows up as readAll returning nothing.
  if (!files.exists(path)) files.writeAll(path, newDataFileText(VersioneProgramma));
  return files.readAll(path);
}

std::optional<std::string> dataVersionOf(const std::string& dataText) {
  std::string_view rest = dataText;
  // Skips two lines ended by CR LF. Text using bare LF has no "\r\n" and so gives nothing.
  for (int line = 0; line < 2; ++line) {
    const auto end = rest.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(end + 2);
  }
  // With no CR LF after the third line, find returns npos and substr takes the rest of the text.
  return std::string(text::trimBlanks(rest.substr(0, rest.find("\r\n"))));
}

}  // namespace vorna::settings
