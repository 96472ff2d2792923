/*
 * Holds the Italian and English texts of the window and the list, and builds every line of the
 * operations list from states, manifest problems, entry reports and conclusions. Each builder asks
 * the given Texts for its phrases and adds names and numbers. Failure numbers come from
 * errorInfoOf, so the list shows the same number as the error report. languageOf chooses the
 * language from the Program Files folder.
 */
#include "core/texts.h"

namespace vorna::narvel {

const Catalogue& catalogue() {
  // A function-local static is built once, on the first call, and is safe to initialise from
  // several threads. Each row holds the key, then the Italian text, then the English one.
  static const Catalogue table{
      {Text::Caption, "Narvel - Versione ", "Narvel - Version "},
      {Text::Title, "Programma di aggiornamento automatico via internet", "Program for automatic upgrade by internet"},
      {Text::Instruction1, "VORNA - Aggiornamento automatico programmi.", "VORNA - Automatic programs upgrade."},
      {Text::Instruction2, "Premere il pulsante Aggiorna per avviare l'aggiornamento.",
       "Press the button Upgrade to start the upgrade."},
      {Text::Instruction3, "Premere il pulsante Chiudi per uscire dal programma.",
       "Press the button Close to exit exit from program."},
      {Text::Activity, "Attività eseguite durante l'aggiornamento", "Activity performed during upgrading"},
      {Text::Upgrade, "&Aggiorna", "&Upgrade"},
      {Text::Close, "&Chiudi", "&Close"},
      {Text::RunInProgress, "Aggiornamento in corso: attendere la fine, o premere Annulla, prima di chiudere.",
       "Upgrade in progress: please wait for it to end, or press Cancel, before closing."},
      {Text::Received, "Ricevuti ", "Received "},
      {Text::Of, " di ", " of "},
      {Text::Bytes, " byte", " bytes"},
      {Text::Cancel, "A&nnulla", "Ca&ncel"},
      {Text(20), "Nessuna informazione sullo stato. (", "No state. ("},
      {Text(21), "Ricerca indirizzo IP del computer host specificato in corso. (",
       "Looking up IP address of specified computer. ("},
      {Text(22), "L'indirizzo IP del computer host è stato trovato. (", "Got the IP address of specified computer. ("},
      {Text(23), "Connessione al computer host in corso. (", "Connecting to computer. ("},
      {Text(24), "La connessione al computer host è stata eseguita. (", "Connected to computer. ("},
      {Text(25), "Invio di una richiesta al computer host in corso. (", "Sending request to host computer. ("},
      {Text(26), "La richiesta è stata inviata. (", "Sent the request. ("},
      {Text(27), "Il controllo sta ricevendo una risposta dal computer host. (",
       "Receiving a response from computer. ("},
      {Text(28), "La risposta dal computer host è stata ricevuta. (", "Received a response from computer. ("},
      {Text(29), "Disconnessione dal computer host in corso. (", "Disconnecting from computer. ("},
      {Text(30), "Disconnessione dal computer host eseguita. (", "Disconnected from computer. ("},
      {Text(31), "Errore di comunicazione con il computer host. (", "Error occurred. ("},
      {Text::State12, "La richiesta è stata completata e sono stati ricevuti tutti i dati. (",
       "Request completed and data received. ("},
      {Text::ManifestVerified, "Manifesto firmato della versione ", "Signed manifest of version "},
      {Text::Verified, " verificato", " verified"},
      {Text::NothingReplaced, ": nessun file sostituito", ": no file replaced"},
      {Text::ManifestMissing, "Manifesto firmato non trovato", "Signed manifest not found"},
      {Text::ManifestNotTrusted, "Manifesto non valido o non firmato dal produttore",
       "Manifest not valid or not signed by the maker"},
      {Text::ManifestOlder, "Manifesto di una versione precedente a quella installata (",
       "Manifest of a version older than the installed one ("},
      {Text::SharedRefused, ": copia nella cartella condivisa rifiutata, non corrisponde al manifesto firmato",
       ": copy in the shared folder refused, it does not match the signed manifest"},
      {Text::Updated, ": aggiornato", ": updated"},
      {Text::UpdatedFromShared, ": aggiornato dalla cartella condivisa", ": updated from the shared folder"},
      {Text::NotUpdated, ": non aggiornato, ", ": not updated, "},
      {Text::NotPassed, "; non passato alla cartella condivisa (errore ", "; not passed to the shared folder (error "},
      {Text::NotReached, "aggiornamento interrotto prima di questo file", "upgrade stopped before this file"},
      {Text::ServerAnswered, "il server ha risposto ", "the server answered "},
      {Text::NoServer, "server non raggiungibile (errore ", "server not reachable (error "},
      {Text::CutShort, "download interrotto (", "download cut short ("},
      {Text::TimeLimit, "tempo massimo del download superato (", "download time limit passed ("},
      {Text::Cancelled, "aggiornamento annullato", "upgrade cancelled"},
      {Text::NotInManifest, "assente dal manifesto firmato", "not in the signed manifest"},
      {Text::Mismatch, "non corrisponde al manifesto firmato", "does not match the signed manifest"},
      {Text::FileError, "errore sul file (errore ", "file error (error "},
      {Text::InternalError, "errore interno (", "internal error ("},
      {Text::DoneWithErrors, "Aggiornamento terminato con errori", "Upgrade finished with errors"},
      {Text::RunCancelled, "Aggiornamento annullato", "Upgrade cancelled"},
      {Text::NotPerformed, "Aggiornamento non eseguito", "Upgrade not performed"},
  };
  return table;
}

Language languageOf(const std::optional<std::string>& programFiles) {
  // The match is exact and case-sensitive; a missing value or any other path gives English.
  return programFiles && *programFiles == "C:\\Programmi" ? Language::Italian : Language::English;
}

WindowTexts windowTexts(const Texts& texts, const ProgramVersion& version) {
  WindowTexts window;
  // The version is written without leading zeros, for example "Narvel - Version 1.2.0" in English.
  window.caption = texts(Text::Caption) + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                   std::to_string(version.revision);
  window.title = texts(Text::Title);
  // The three instruction lines are joined with CR LF.
  window.instructions =
      texts(Text::Instruction1) + "\r\n" + texts(Text::Instruction2) + "\r\n" + texts(Text::Instruction3);
  window.activity = texts(Text::Activity);
  window.upgrade = texts(Text::Upgrade);
  window.cancel = texts(Text::Cancel);
  window.close = texts(Text::Close);
  return window;
}

std::optional<std::string> stateLine(int state, const Texts& texts) {
  constexpr int kFirst = static_cast<int>(Text::State0), kLast = static_cast<int>(Text::State12);
  // Only codes from 0 to kLast - kFirst have a phrase; any other code gives no line, so showState
  // writes nothing for it.
  if (state < 0 || state > kLast - kFirst) return std::nullopt;
  // The state is added to the first key, and its number closes the "(" that ends each state
  // phrase. For example, state 3 gives the phrase of key kFirst + 3 followed by "3)".
  return texts(Text(kFirst + state)) + std::to_string(state) + ")";
}

std::string manifestVerifiedLine(const Texts& texts, const std::string& version) {
  return texts(Text::ManifestVerified) + version + texts(Text::Verified);
}

std::string manifestProblemLine(const Texts& texts, const Failure& failure) {
  std::string line;
  switch (failure.kind) {
    case Failure::Kind::ManifestNotValid:
    // A manifest in the wrong form and one not signed by the maker share a single phrase.
    case Failure::Kind::ManifestNotSigned: line = texts(Text::ManifestNotTrusted); break;
    // For an older manifest, failure.text is shown inside the parentheses the phrase opens.
    case Failure::Kind::ManifestOlder: line = texts(Text::ManifestOlder) + failure.text + ")"; break;
    // Every other kind, ManifestMissing included, is reported as a manifest not found.
    default: line = texts(Text::ManifestMissing); break;
  }
  return line + texts(Text::NothingReplaced);
}

std::string sharedCopyRefusedLine(const Texts& texts, const std::string& fileName) {
  return fileName + texts(Text::SharedRefused);
}

namespace {

std::string bytes(const Texts& texts, std::uint64_t received, std::uint64_t length) {
  return std::to_string(received) + texts(Text::Of) + std::to_string(length) + texts(Text::Bytes);
}

std::string reasonOf(const Texts& texts, const Failure& failure) {
  // The number is built only when a case needs it, so errorInfoOf is called only for file errors
  // and the default case.
  const auto number = [&] { return std::to_string(errorInfoOf(failure).number) + ")"; };
  switch (failure.kind) {
    // An HTTP status is shown bare, without parentheses, for example "the server answered 404".
    case Failure::Kind::HttpStatus: return texts(Text::ServerAnswered) + std::to_string(failure.code);
    case Failure::Kind::Transport: return texts(Text::NoServer) + std::to_string(failure.code) + ")";
    case Failure::Kind::CutShort: return texts(Text::CutShort) + bytes(texts, failure.received, failure.length) + ")";
    // Here code holds the limit in seconds, for example "download time limit passed (60 s)".
    case Failure::Kind::TimeLimit: return texts(Text::TimeLimit) + std::to_string(failure.code) + " s)";
    case Failure::Kind::Cancelled: return texts(Text::Cancelled);
    case Failure::Kind::NotInManifest: return texts(Text::NotInManifest);
    case Failure::Kind::Mismatch: return texts(Text::Mismatch);
    case Failure::Kind::System:
    // System and Unreadable failures share the file-error phrase and show the report's error
    // number.
    case Failure::Kind::Unreadable: return texts(Text::FileError) + number();
    // Internal, OutOfMemory and every kind without a case of its own, including the manifest
    // kinds, show as an internal error with its number.
    default: return texts(Text::InternalError) + number();
  }
}

}  // namespace

std::string entryLine(const Texts& texts, const std::string& fileName, const EntryReport& report) {
  using State = EntryReport::State;
  std::string line = fileName;
  switch (report.state) {
    case State::Downloaded: line += texts(Text::Updated); break;
    case State::FromSharedFolder: line += texts(Text::UpdatedFromShared); break;
    case State::Failed: line += texts(Text::NotUpdated) + reasonOf(texts, report.failure); break;
    case State::NotReached: line += texts(Text::NotUpdated) + texts(Text::NotReached); break;
  }
  // The shared-folder note is added after whatever state came first, for example "X: updated; not
  // passed to the shared folder (error N)".
  if (report.notPassed) line += texts(Text::NotPassed) + std::to_string(errorInfoOf(*report.notPassed).number) + ")";
  return line;
}

std::string conclusionLine(const Texts& texts, RunConclusion conclusion) {
  switch (conclusion) {
    // Done is the only conclusion whose line does not come from texts.
    case RunConclusion::Done: return kUpdateFinished;
    case RunConclusion::DoneWithErrors: return texts(Text::DoneWithErrors);
    case RunConclusion::Cancelled: return texts(Text::RunCancelled);
    // NotPerformed falls through to the return after the switch, which also serves any value
    // outside the enum.
    case RunConclusion::NotPerformed: break;
  }
  return texts(Text::NotPerformed);
}

std::string progressText(const Texts& texts, std::uint64_t received, const std::optional<std::uint64_t>& length) {
  auto text = texts(Text::Received) + std::to_string(received);
  // Without a known length, the text reads "Received 1000 bytes"; with one, it reads "Received
  // 1000 of 5000 bytes".
  if (length) text += texts(Text::Of) + std::to_string(*length);
  return text + texts(Text::Bytes);
}

}  // namespace vorna::narvel
