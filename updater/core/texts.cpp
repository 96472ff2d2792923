#include "core/texts.h"

#include <array>

namespace vorna::narvel {
namespace {

struct Pair {
  const char* italian;
  const char* english;
  const char* in(Language language) const { return language == Language::Italian ? italian : english; }
};

constexpr Pair kCaption{"Narvel - Versione ", "Narvel - Version "};
constexpr Pair kTitle{"Programma di aggiornamento automatico via internet", "Program for automatic upgrade by internet"};
constexpr Pair kInstruction1{"VORNA - Aggiornamento automatico programmi.", "VORNA - Automatic programs upgrade."};
constexpr Pair kInstruction2{"Premere il pulsante Aggiorna per avviare l'aggiornamento.",
                             "Press the button Upgrade to start the upgrade."};
constexpr Pair kInstruction3{"Premere il pulsante Chiudi per uscire dal programma.",
                             "Press the button Close to exit exit from program."};
constexpr Pair kActivity{"Attività eseguite durante l'aggiornamento", "Activity performed during upgrading"};
constexpr Pair kUpgrade{"&Aggiorna", "&Upgrade"};
constexpr Pair kCancel{"A&nnulla", "Ca&ncel"};
constexpr Pair kClose{"&Chiudi", "&Close"};
constexpr Pair kManifestVerified{"Manifesto firmato della versione ", "Signed manifest of version "};
constexpr Pair kVerified{" verificato", " verified"};
constexpr Pair kNothingReplaced{": nessun file sostituito", ": no file replaced"};
constexpr Pair kManifestMissing{"Manifesto firmato non trovato", "Signed manifest not found"};
constexpr Pair kManifestNotTrusted{"Manifesto non valido o non firmato dal produttore",
                                   "Manifest not valid or not signed by the maker"};
constexpr Pair kManifestOlder{"Manifesto di una versione precedente a quella installata (",
                              "Manifest of a version older than the installed one ("};
constexpr Pair kSharedRefused{": copia nella cartella condivisa rifiutata, non corrisponde al manifesto firmato",
                              ": copy in the shared folder refused, it does not match the signed manifest"};
constexpr Pair kUpdated{": aggiornato", ": updated"};
constexpr Pair kUpdatedFromShared{": aggiornato dalla cartella condivisa", ": updated from the shared folder"};
constexpr Pair kNotUpdated{": non aggiornato, ", ": not updated, "};
constexpr Pair kNotPassed{"; non passato alla cartella condivisa (errore ", "; not passed to the shared folder (error "};
constexpr Pair kNotReached{"aggiornamento interrotto prima di questo file", "upgrade stopped before this file"};
constexpr Pair kServerAnswered{"il server ha risposto ", "the server answered "};
constexpr Pair kNoServer{"server non raggiungibile (errore ", "server not reachable (error "};
constexpr Pair kCutShort{"download interrotto (", "download cut short ("};
constexpr Pair kTimeLimit{"tempo massimo del download superato (", "download time limit passed ("};
constexpr Pair kCancelled{"aggiornamento annullato", "upgrade cancelled"};
constexpr Pair kNotInManifest{"assente dal manifesto firmato", "not in the signed manifest"};
constexpr Pair kMismatch{"non corrisponde al manifesto firmato", "does not match the signed manifest"};
constexpr Pair kFileError{"errore sul file (errore ", "file error (error "};
constexpr Pair kInternalError{"errore interno (", "internal error ("};
constexpr Pair kDoneWithErrors{"Aggiornamento terminato con errori", "Upgrade finished with errors"};
constexpr Pair kRunCancelled{"Aggiornamento annullato", "Upgrade cancelled"};
constexpr Pair kNotPerformed{"Aggiornamento non eseguito", "Upgrade not performed"};
constexpr Pair kRunInProgress{"Aggiornamento in corso: attendere la fine, o premere Annulla, prima di chiudere.",
                              "Upgrade in progress: please wait for it to end, or press Cancel, before closing."};
constexpr Pair kProgress{"Ricevuti ", "Received "};
constexpr Pair kProgressOf{" di ", " of "};
constexpr Pair kBytes{" byte", " bytes"};

constexpr std::array<Pair, 13> kStates{{
    {"Nessuna informazione sullo stato. (", "No state. ("},
    {"Ricerca indirizzo IP del computer host specificato in corso. (", "Looking up IP address of specified computer. ("},
    {"L'indirizzo IP del computer host è stato trovato. (", "Got the IP address of specified computer. ("},
    {"Connessione al computer host in corso. (", "Connecting to computer. ("},
    {"La connessione al computer host è stata eseguita. (", "Connected to computer. ("},
    {"Invio di una richiesta al computer host in corso. (", "Sending request to host computer. ("},
    {"La richiesta è stata inviata. (", "Sent the request. ("},
    {"Il controllo sta ricevendo una risposta dal computer host. (", "Receiving a response from computer. ("},
    {"La risposta dal computer host è stata ricevuta. (", "Received a response from computer. ("},
    {"Disconnessione dal computer host in corso. (", "Disconnecting from computer. ("},
    {"Disconnessione dal computer host eseguita. (", "Disconnected from computer. ("},
    {"Errore di comunicazione con il computer host. (", "Error occurred. ("},
    {"La richiesta è stata completata e sono stati ricevuti tutti i dati. (", "Request completed and data received. ("},
}};

}  // namespace

Language languageOf(const std::optional<std::string>& programFiles) {
  return programFiles && *programFiles == "C:\\Programmi" ? Language::Italian : Language::English;
}

WindowTexts windowTexts(Language language, const ProgramVersion& version) {
  WindowTexts texts;
  texts.caption = std::string(kCaption.in(language)) + std::to_string(version.major) + "." +
                  std::to_string(version.minor) + "." + std::to_string(version.revision);
  texts.title = kTitle.in(language);
  texts.instructions = std::string(kInstruction1.in(language)) + "\r\n" + kInstruction2.in(language) + "\r\n" +
                       kInstruction3.in(language);
  texts.activity = kActivity.in(language);
  texts.upgrade = kUpgrade.in(language);
  texts.cancel = kCancel.in(language);
  texts.close = kClose.in(language);
  return texts;
}

std::optional<std::string> stateLine(int state, Language language) {
  if (state < 0 || state >= static_cast<int>(kStates.size())) return std::nullopt;
  return std::string(kStates[static_cast<std::size_t>(state)].in(language)) + std::to_string(state) + ")";
}

std::string runInProgressText(Language language) { return kRunInProgress.in(language); }

std::string manifestVerifiedLine(Language language, const std::string& version) {
  return kManifestVerified.in(language) + version + kVerified.in(language);
}

std::string manifestProblemLine(Language language, const Failure& failure) {
  std::string line;
  switch (failure.kind) {
    case Failure::Kind::ManifestNotValid:
    case Failure::Kind::ManifestNotSigned:
      line = kManifestNotTrusted.in(language);
      break;
    case Failure::Kind::ManifestOlder:
      line = kManifestOlder.in(language) + failure.text + ")";
      break;
    default:
      line = kManifestMissing.in(language);
      break;
  }
  return line + kNothingReplaced.in(language);
}

std::string sharedCopyRefusedLine(Language language, const std::string& fileName) {
  return fileName + kSharedRefused.in(language);
}

namespace {

std::string bytes(Language language, std::uint64_t received, std::uint64_t length) {
  return std::to_string(received) + kProgressOf.in(language) + std::to_string(length) + kBytes.in(language);
}

std::string reasonOf(Language language, const Failure& failure) {
  switch (failure.kind) {
    case Failure::Kind::HttpStatus: return kServerAnswered.in(language) + std::to_string(failure.code);
    case Failure::Kind::Transport: return kNoServer.in(language) + std::to_string(failure.code) + ")";
    case Failure::Kind::CutShort:
      return kCutShort.in(language) + bytes(language, failure.received, failure.length) + ")";
    case Failure::Kind::TimeLimit: return kTimeLimit.in(language) + std::to_string(failure.code) + " s)";
    case Failure::Kind::Cancelled: return kCancelled.in(language);
    case Failure::Kind::NotInManifest: return kNotInManifest.in(language);
    case Failure::Kind::Mismatch: return kMismatch.in(language);
    case Failure::Kind::System:
    case Failure::Kind::Unreadable: return kFileError.in(language) + std::to_string(errorInfoOf(failure).number) + ")";
    default: return kInternalError.in(language) + std::to_string(errorInfoOf(failure).number) + ")";
  }
}

}  // namespace

std::string entryLine(Language language, const std::string& fileName, const EntryReport& report) {
  using State = EntryReport::State;
  std::string line = fileName;
  switch (report.state) {
    case State::Downloaded: line += kUpdated.in(language); break;
    case State::FromSharedFolder: line += kUpdatedFromShared.in(language); break;
    case State::Failed: line += kNotUpdated.in(language) + reasonOf(language, report.failure); break;
    case State::NotReached: line += kNotUpdated.in(language) + std::string(kNotReached.in(language)); break;
  }
  if (report.notPassed) line += kNotPassed.in(language) + std::to_string(errorInfoOf(*report.notPassed).number) + ")";
  return line;
}

std::string conclusionLine(Language language, RunConclusion conclusion) {
  switch (conclusion) {
    case RunConclusion::Done: return kUpdateFinished;
    case RunConclusion::DoneWithErrors: return kDoneWithErrors.in(language);
    case RunConclusion::Cancelled: return kRunCancelled.in(language);
    case RunConclusion::NotPerformed: break;
  }
  return kNotPerformed.in(language);
}

std::string progressText(Language language, std::uint64_t received, const std::optional<std::uint64_t>& length) {
  auto text = kProgress.in(language) + std::to_string(received);
  if (length) text += kProgressOf.in(language) + std::to_string(*length);
  return text + kBytes.in(language);
}

}  // namespace vorna::narvel
