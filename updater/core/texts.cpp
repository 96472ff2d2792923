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
constexpr Pair kClose{"&Chiudi", "&Close"};
constexpr Pair kRunInProgress{"Aggiornamento in corso: attendere la fine prima di chiudere.",
                              "Upgrade in progress: please wait for it to end before closing."};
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
  texts.close = kClose.in(language);
  return texts;
}

std::optional<std::string> stateLine(int state, Language language) {
  if (state < 0 || state >= static_cast<int>(kStates.size())) return std::nullopt;
  return std::string(kStates[static_cast<std::size_t>(state)].in(language)) + std::to_string(state) + ")";
}

std::string runInProgressText(Language language) { return kRunInProgress.in(language); }

std::string progressText(Language language, std::uint64_t received, const std::optional<std::uint64_t>& length) {
  auto text = kProgress.in(language) + std::to_string(received);
  if (length) text += kProgressOf.in(language) + std::to_string(*length);
  return text + kBytes.in(language);
}

}  // namespace vorna::narvel
