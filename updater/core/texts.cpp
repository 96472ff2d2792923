#include "core/texts.h"

namespace vorna::narvel {

const Catalogue& catalogue() {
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
      {Text::RunInProgress, "Aggiornamento in corso: attendere la fine prima di chiudere.",
       "Upgrade in progress: please wait for it to end before closing."},
      {Text::Received, "Ricevuti ", "Received "},
      {Text::Of, " di ", " of "},
      {Text::Bytes, " byte", " bytes"},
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
  };
  return table;
}

Language languageOf(const std::optional<std::string>& programFiles) {
  return programFiles && *programFiles == "C:\\Programmi" ? Language::Italian : Language::English;
}

WindowTexts windowTexts(const Texts& texts, const ProgramVersion& version) {
  WindowTexts window;
  window.caption = texts(Text::Caption) + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                   std::to_string(version.revision);
  window.title = texts(Text::Title);
  window.instructions =
      texts(Text::Instruction1) + "\r\n" + texts(Text::Instruction2) + "\r\n" + texts(Text::Instruction3);
  window.activity = texts(Text::Activity);
  window.upgrade = texts(Text::Upgrade);
  window.close = texts(Text::Close);
  return window;
}

std::optional<std::string> stateLine(int state, const Texts& texts) {
  constexpr int kFirst = static_cast<int>(Text::State0), kLast = static_cast<int>(Text::State12);
  if (state < 0 || state > kLast - kFirst) return std::nullopt;
  return texts(Text(kFirst + state)) + std::to_string(state) + ")";
}

std::string progressText(const Texts& texts, std::uint64_t received, const std::optional<std::uint64_t>& length) {
  auto text = texts(Text::Received) + std::to_string(received);
  if (length) text += texts(Text::Of) + std::to_string(*length);
  return text + texts(Text::Bytes);
}

}  // namespace vorna::narvel
