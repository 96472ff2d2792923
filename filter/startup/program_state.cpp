#include "startup/program_state.h"

#include "settings/data_file.h"

namespace vorna::startup {
namespace {

// The data version is the third line of VORNA.DAT; without it start-up cannot go on.
const settings::ErrorInfo kNoDataVersion{9, "The data file VORNA.DAT has no data version (fewer than three lines)"};
const settings::ErrorInfo kNoDataFile{53, "The data file VORNA.DAT can be neither read nor created"};

}  // namespace

std::string mainRoutineText(const settings::ErrorInfo& error) {
  return "Errore " + std::to_string(error.number) + " " + error.description + " in Main";
}

std::optional<ProgramState> loadProgramState(StartupContext& context) {
  ProgramState state;
  state.VersioneProgramma = context.VersioneProgramma;
  state.settings = settings::Carica_Impostazioni(context.store, context.folder);
  settings::applyLanguageDefault(state.settings, context.programFiles, context.store, context.folder);
  state.texts = language::Carica_Testi();

  const auto dataText = settings::Carica_File_Dati(context.files, context.folder, context.VersioneProgramma);
  const auto dataVersion = dataText ? settings::dataVersionOf(*dataText) : std::nullopt;
  if (!dataVersion) {
    const auto& error = dataText ? kNoDataVersion : kNoDataFile;
    context.errors.Scrivi_Log(error, mainRoutineText(error));
    return std::nullopt;
  }
  state.VersioneDati = *dataVersion;
  return state;
}

void loadAccountsAndSafeAddresses(ProgramState& state, StartupContext& context) {
  settings::applyDetectedDefault(state.settings, context.store, context.folder);
  if (state.settings.Detected == "1") settings::Carica_Account_INI(state.accounts, context.store, context.folder);
  settings::Carica_Email_Sicure(state.safeAddresses, context.files, context.folder);
}

}  // namespace vorna::startup
