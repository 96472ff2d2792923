/*
 * Holds the interface texts of both languages in one table built on first use, and fills the
 * numbered marks of a looked-up text with values. Texts::operator() asks catalogue() for an id in
 * the language the settings hold at that moment, so nothing is cached per language and a change of
 * language shows in the next look-up. Callers look up a text first and then pass it to withValues
 * with its values in mark order: the first value for %1, the second for %2.
 */
#include "language/texts.h"

#include "text/ascii.h"

namespace vorna::language {

// Asks the settings on every call rather than keeping a copy, which is how a language chosen from
// the menu reaches every later look-up without rebuilding Texts.
Language Texts::language() const { return settings_->interfaceLanguage(); }

// Takes the text by value and edits that copy in place. Marks with no value, such as %4 when three
// values are given, stay in the text as they are. An empty value list returns the text unchanged.
// Example: "lists %1% of addresses (%2 of %3)" with {"25", "5", "20"} becomes "(5 of 20)" for the
// later marks, and then "lists 25% of addresses". The percent sign after %1 stays, because "% " is
// not a mark.
std::string withValues(std::string text, const std::vector<std::string>& values) {
  // Counts down so that longer marks are replaced before their prefixes. "%1" is a prefix of
  // "%10", so with ten or more values, replacing %1 first would turn "%10" into the first value
  // followed by a literal "0". The test i-- > 0 runs the body for size-1 down to 0 and never for
  // an empty list, and it never wraps the unsigned index.
  for (std::size_t i = values.size(); i-- > 0;) {  // %10 before %1
    // Marks are numbered from 1, so the value at index i fills "%" followed by i + 1.
    const auto mark = "%" + std::to_string(i + 1);
    // The next search starts just past the value that was put in. A value that holds its own mark
    // is therefore not replaced again, and the loop cannot run forever. A value that holds a lower
    // mark, such as "%1" inside the value for %2, is still met by the later pass for that lower
    // mark.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + values[i].size())) {
      // Replaces only the mark's own characters, so the text around it, including a following
      // digit or percent sign, is kept.
      text.replace(at, mark.size(), values[i]);
    }
  }
  // Returns the filled copy; the caller's text is left untouched.
  return text;
}

// Builds the table once, in a function-local static that the language initializes on the first
// call, even when several threads call at once. It lives until the program ends, so
// Texts::operator() can hand out references to its strings.
const Catalogue& catalogue() {
  // Each row gives an id, its Italian text and its English text, in that order. A new text needs
  // an enum value in texts.h no higher than kLastEntry and a row here with both languages.
  // Multi-line texts break lines with "\r\n". The %n marks are filled by withValues, and each
  // row's comment in texts.h says what its marks carry. A %n mark must appear in both languages
  // for the text to show its value in each.
  static const Catalogue table{
      {Text::Version, "Versione", "Version"},
      {Text::AlreadyRunning, "Procedura già in esecuzione.", "Procedure already running."},
      {Text::ConfigureAccountsQuestion,
       "Gli account di posta elettronica non sono configurati\r\n"
       "per il corretto funzionamento di VORNA.\r\n"
       "Procedere con la configurazione automatica degli account?",
       "The email's accounts aren't configured\r\n"
       "for VORNA's properly working.\r\n"
       "Proceed with automatic accounts configuration?"},
      {Text::MenuFile, "&File", "&File"},
      {Text::MenuExit, "&Esci", "&Exit"},
      {Text::MenuOptions, "&Opzioni", "&Options"},
      {Text::MenuAccounts, "&Configura account", "Account &configuration"},
      {Text::NtFamilyOnly, "Questo programma funziona solo con sistemi NT/2K/XP",
       "This program run only with systems NT/2K/XP"},
      {Text::MenuLanguage, "&Lingua", "&Language"},
      {Text::MenuItalian, "&Italiano", "&Italian"},
      {Text::MenuEnglish, "I&nglese", "E&nglish"},
      {Text::MenuHelp, "&Aiuto", "&Help"},
      {Text::MenuAbout, "&Informazioni su VORNA", "&About VORNA"},
      {Text::MenuOnlineUpdate, "&Aggiornamento online", "&Online update"},
      {Text::MenuSupport, "&Richiesta assistenza (E-mail)", "&Support request (E-mail)"},
      {Text::MenuHomePage, "&Home Page VORNA", "VORNA &Home Page"},
      {Text::MenuGuide, "&Guida in linea", "Online &Guide"},
      {Text::AccountWindowTitle, "Configurazione account", "Account configuration"},
      {Text::AutoConfig, "&Auto config", "&Auto config"},
      {Text::Restore, "&Ripristina", "&Restore"},
      {Text::Exit, "&Uscita", "&Exit"},
      {Text::AccountColumns, "Email|Server POP3|Porta POP3|Porta VORNA|", "Email|POP3 Server|POP3 Port |VORNA Port |"},
      {Text::AccountsRestored, "Account ripristinati con le impostazioni originali.",
       "Account restored with the original definition."},
      {Text::RestartMailClient, "Riavviare il client di posta elettronica per renderle effettive.",
       "Restart the email client to give back it effective."},
      {Text::FilterInactive,
       "Attenzione!!! Da questo momento VORNA è inattivo.\r\n"
       "Non sarà possibile ricevere posta elettronica.",
       "Warning!!! From now VORNA is inactive.\r\n"
       "Don't will be possible receive electronic mails."},
      {Text::ConfirmEnd,
       "ATTENZIONE!!! L'interruzione di VORNA renderà\r\n"
       "impossibile la ricezione di posta elettronica.\r\n"
       "Scegliere Si per interrompere l'esecuzione di VORNA.\r\n"
       "Scegliere No per NON interrompere l'esecuzione di VORNA.",
       "WARNING!!! The interruption of VORNA yield\r\n"
       "impossible electronic mail receiving.\r\n"
       "Choose Yes for stop VORNA running.\r\n"
       "Choose No for NOT stop VORNA running."},
      {Text::RegistryOpenFailed, "Errore durante l'apertura del registro.", "Error during registry opening."},
      {Text::NewDataVersion,
       "Nuova versione di file di dati disponibile per l'aggiornamento.\r\n"
       "Premere Si per eseguire l'aggiornamento ora.\r\n"
       "Premere No per eseguire l'aggiornamento più tardi.",
       "New data's version available for download.\r\n"
       "Choose Yes to perform upgrade now.\r\n"
       "Choose No to perform upgrade later."},
      {Text::NewProgramVersion,
       "Nuova versione di programma disponibile per l'aggiornamento.\r\n"
       "Premere Si per eseguire l'aggiornamento ora.\r\n"
       "Premere No per eseguire l'aggiornamento più tardi.",
       "New program's version available for download.\r\n"
       "Choose Yes to perform upgrade now.\r\n"
       "Choose No to perform upgrade later."},
      {Text::CannotConfigureAutomatically,
       "Impossibile configurare automaticamente VORNA.\r\n"
       "Eseguire configurazione manuale.",
       "Unable to configure VORNA automatically.\r\n"
       "Perform manual configuration."},
      {Text::AllFieldsRequired, "Tutti i campi debbono essere riempiti.", "All fields must be filled."},
      {Text::AlreadyInserted, "Un account con questi dati è già inserito.",
       "One account with this data is already inserted."},
      {Text::OnlyLastDeleted, "Puoi eliminare solo l'ultimo elemento della lista.",
       "You can delete only last item from the list."},
      {Text::SafeAddresses, "Indirizzi email sicuri", "Safe email addresses"},
      {Text::EmailAddress, "Indirizzo email", "Email address"},
      {Text::Add, "&Inserisci", "&Add"},
      {Text::Modify, "&Modifica", "&Modify"},
      {Text::Delete, "&Elimina", "&Delete"},
      {Text::Import, "Im&porta", "Im&port"},
      {Text::CopyrightNotice,
       "Attenzione: questo programma è tutelato dalle leggi sul diritto d'autore e dai trattati "
       "internazionali. La riproduzione o la distribuzione non autorizzata di questo programma, o di "
       "parte di esso, sarà perseguita civilmente e penalmente nella misura massima consentita dalla legge.",
       "Warning: this computer program is protected by copyright law and international treaties. "
       "Unauthorized reproduction or distribution of this program, or any portion of it, may result in "
       "severe civil and criminal penalties, and will be prosecuted to the maximum extent possible under "
       "the law."},
      {Text::CannotCheckVersion, "Impossibile verificare l'esistenza di nuove versioni.",
       "Unable to verify the new version availability."},
      // The account window's security choice, and the refusal of a server that is VORNA itself.
      {Text::Security, "Sicurezza", "Security"},
      {Text::SecurityAuto, "Automatica", "Automatic"},
      {Text::SecurityNone, "Nessuna", "None"},
      {Text::SecurityTls, "TLS", "TLS"},
      {Text::SecurityStartTls, "STARTTLS", "STARTTLS"},
      {Text::ServerIsFilter,
       "Il server POP3 indicato è VORNA stesso (questo computer, porta 7000 o 7501-7550):\r\n"
       "VORNA si collegherebbe a se stesso. Indicare il server POP3 del provider.",
       "The POP3 server given is VORNA itself (this computer, port 7000 or 7501-7550):\r\n"
       "VORNA would connect to itself. Enter the provider's POP3 server."},
      {Text::NotRestored,
       "Ripristino non completato: VORNA.INI conserva i server originali e Ripristina resta disponibile.",
       "The restore is not complete: VORNA.INI keeps the real servers and Restore stays available."},
      {Text::OtherMailClient, "Gli account in VORNA.INI appartengono a un altro client di posta:",
       "The accounts in VORNA.INI belong to another mail client:"},
      {Text::NotTakenByMailClient,
       "Il client di posta non ha accettato questi account:", "The mail client did not take these accounts:"},
      {Text::SettingsNotWritten, "Impossibile scrivere VORNA.INI: la modifica non è stata salvata.",
       "VORNA.INI cannot be written: the change was not saved."},
      {Text::PortOutOfRange, "La porta POP3 deve essere un numero da 1 a 65535.",
       "The POP3 port must be a number from 1 to 65535."},
      {Text::AutoConfigNotRun, "La configurazione automatica non è stata eseguita.",
       "Automatic configuration was not run."},
      {Text::NoAccountServed, "Nessun account configurato. Aggiungerne uno con: vorna accounts add EMAIL SERVER PORTA",
       "No account is configured. Add one with: vorna accounts add EMAIL SERVER PORT"},
      {Text::SafeListFull, "Non si possono inserire più di 500 indirizzi sicuri.",
       "No more than 500 safe addresses can be listed."},
      {Text::UnwritableAddress, "Un indirizzo non può contenere virgolette doppie né a capo.",
       "An address cannot contain double quotes or line breaks."},
      // What the filter learned from its user (VORNA.LRN) and the commands that teach it.
      {Text::LearnSummary, "Imparati: %1, già noti: %2, spostati: %3, illeggibili: %4.",
       "Learned: %1, already known: %2, moved: %3, unreadable: %4."},
      {Text::StoreDamaged,
       "Il file VORNA.LRN, con ciò che VORNA ha imparato, non si può leggere: VORNA prosegue con le sole regole "
       "fisse.\r\nRinominarlo o eliminarlo per ricominciare ad insegnare a VORNA.",
       "The file VORNA.LRN, with what VORNA has learned, cannot be read: VORNA goes on with its fixed rules "
       "alone.\r\nRename or delete it to start teaching VORNA again."},
      {Text::StoreNotWritten,
       "Impossibile scrivere VORNA.LRN: quanto appena imparato non è stato salvato; il file precedente resta.",
       "Unable to write VORNA.LRN: what was just learned was not saved; the previous file stays."},
      {Text::LearnedSoFar,
       "Messaggi imparati: %1 di spam e %2 buoni. VORNA li usa quando ne ha almeno %3 di ciascun tipo.",
       "Messages learned: %1 spam and %2 good. VORNA uses them once it has at least %3 of each kind."},
      {Text::LearningProgress, "%1 messaggi, %2 al secondo", "%1 messages, %2 a second"},
      {Text::Unreadable, "Illeggibile", "Unreadable"},
      // Texts that were written beside the code that shows them.
      {Text::AccountTableFull, "Non si possono configurare più di 50 account.",
       "No more than 50 accounts can be configured."},
      {Text::CannotOpenFile, "Impossibile aprire il file %1.", "The file %1 cannot be opened."},
      {Text::SafeListNotWritten, "Impossibile scrivere VORNA.TXT: l'elenco precedente resta in uso.",
       "VORNA.TXT cannot be written: the previous list stays in use."},
      {Text::UpdaterMissing,
       "Impossibile avviare Narvel.exe dalla cartella del programma: l'aggiornamento non è possibile.",
       "Narvel.exe cannot be started from the program folder: the update is not possible."},
      {Text::UpdaterWarning,
       "Durante l'aggiornamento VORNA si ferma: la posta non viene filtrata finché l'aggiornamento non è "
       "terminato.\r\nContinuare?",
       "VORNA stops during the update: mail is not filtered until the update is done.\r\nContinue?"},
      // The DNS blocklists the user chooses, and how each one is doing.
      {Text::Blocklists, "Liste DNS", "DNS blocklists"},
      {Text::BlocklistColumns, "Lista DNS|Stato|Ultima risposta", "DNS blocklist|Health|Last answer"},
      {Text::MoveUp, "S&u", "&Up"},
      {Text::MoveDown, "&Giù", "Do&wn"},
      {Text::RestoreDefaults, "Ripristina &predefinite", "Restore &defaults"},
      {Text::BadZoneName, "Il nome non è un nome di zona DNS valido, come zen.spamhaus.org.",
       "The name is not a valid DNS zone name, such as zen.spamhaus.org."},
      {Text::ZoneAlreadyListed, "Questa lista è già presente.", "This list is already there."},
      {Text::ZoneListFull, "Non si possono usare più di 32 liste.", "No more than 32 lists can be used."},
      {Text::ZoneAnsweringShare, "risponde: elenca il %1% degli indirizzi (%2 su %3)",
       "answering: lists %1% of addresses (%2 of %3)"},
      {Text::ZoneSilent, "silenziosa", "silent"},
      {Text::ZoneListsEverything, "elenca ogni indirizzo", "lists every address"},
      {Text::ZoneRefusing, "rifiuta le domande (%1)", "refusing queries (%1)"},
      {Text::ZoneNotAsked, "non ancora interrogata", "not asked yet"},
      {Text::ZoneSetAsideUntil, "esclusa fino alle %1", "set aside until %1"},
      {Text::ZoneAnswering, "risponde", "answering"},
      {Text::ZoneName, "Zona DNS (ad esempio sbl.spamhaus.org):", "DNS zone (for example sbl.spamhaus.org):"},
      {Text::MenuRecentMessages, "Messaggi &recenti", "&Recent messages"},
      {Text::RecentMessagesTitle, "Messaggi recenti", "Recent messages"},
      {Text::HistoryColumns, "N.|Data e ora|Account|Mittente|Oggetto|Byte|Verdetto|Punteggio|Imparato",
       "No.|When|Account|Sender|Subject|Bytes|Verdict|Score|Learned"},
      {Text::MarkSpam, "&Spam", "&Spam"},
      {Text::MarkNotSpam, "&Non spam", "&Not spam"},
      {Text::LearnFromFolder, "Impara da una &cartella...", "Learn from a &folder..."},
      {Text::FindLabel, "&Cerca:", "&Find:"},
      {Text::VerdictNotSpam, "non spam", "not spam"},
      {Text::LearnedAsSpam, "spam", "spam"},
      {Text::LearnedAsGood, "non spam", "not spam"},
      {Text::LearningActive, "Imparati %1 messaggi di spam e %2 buoni: il filtro che impara è attivo.",
       "Learned %1 spam and %2 good messages: the learning filter is active."},
      {Text::LearningNotYet,
       "Imparati %1 messaggi di spam e %2 buoni: il filtro che impara agirà da %3 di ciascun tipo.",
       "Learned %1 spam and %2 good messages: the learning filter acts from %3 of each kind."},
      {Text::LearningOff,
       "Imparati %1 messaggi di spam e %2 buoni: il filtro che impara è spento ([Learning] Enabled=0 in VORNA.INI).",
       "Learned %1 spam and %2 good messages: the learning filter is switched off ([Learning] Enabled=0 in "
       "VORNA.INI)."},
      {Text::NotInHistory, "Il messaggio %1 non è più nella cronologia.", "Message %1 is no longer in the history."},
      {Text::TextNotKept, "Il testo del messaggio %1 non è più conservato: non si può imparare.",
       "The text of message %1 is no longer kept: it cannot be learned."},
      {Text::MarkSummary, "Segnati: %1 (imparati: %2, spostati: %3, già noti: %4); già segnati così: %5.",
       "Marked: %1 (learned: %2, moved: %3, already known: %4); already marked so: %5."},
      {Text::OfferSafeSender,
       "Il messaggio di %1 non era spam.\r\nAggiungere %1 agli indirizzi sicuri, così che la sua posta non sia più "
       "segnata?",
       "The message from %1 was not spam.\r\nAdd %1 to the safe addresses, so that its mail is never tagged?"},
      {Text::HistoryNotWritten,
       "Impossibile scrivere la cronologia nella cartella History: i messaggi sono stati imparati ma non risultano "
       "segnati.",
       "The history in the History folder cannot be written: the messages were learned but do not show as marked."},
      {Text::ChooseLearningFolder, "Scegliere una cartella di messaggi da imparare",
       "Choose a folder of messages to learn"},
      {Text::FolderKindQuestion, "Imparare i messaggi di %1 come spam?\r\n\r\nSì: spam. No: messaggi buoni.",
       "Learn the messages in %1 as spam?\r\n\r\nYes: spam. No: good messages."},
      {Text::NoMessageRecorded, "Nessun messaggio registrato finora.", "No message recorded yet."},
      {Text::LearningFromFolder, "Apprendimento dei messaggi di %1...", "Learning the messages in %1..."},

      // The tray menu, the status at a glance, and the account window's confirmations.
      {Text::RestoreQuestion,
       "Ripristinare gli account del client di posta con i server originali?\r\n"
       "Da quel momento VORNA non filtrerà più la loro posta.",
       "Give the mail client's accounts their original servers back?\r\n"
       "From then on VORNA no longer filters their mail."},
      {Text::AccountsNowFiltered,
       "Account del client di posta che ora ricevono la posta attraverso VORNA: %1.\r\n"
       "Se il client di posta è aperto, chiuderlo e riaprirlo.",
       "Accounts of the mail client that now fetch their mail through VORNA: %1.\r\n"
       "If the mail client is open, close it and start it again."},
      {Text::HandEnteredRenumbered,
       "Questi account inseriti a mano sono ora serviti su un'altra porta: indicarla nel client di posta.",
       "These accounts entered by hand are now served on another port: set it in the mail client."},
      {Text::ConfirmExit,
       "Finché VORNA non sarà avviato di nuovo, il client di posta non potrà ricevere la posta.\r\n"
       "Chiudere VORNA?",
       "Until VORNA is started again, the mail client cannot fetch mail.\r\n"
       "Exit VORNA?"},
      {Text::TrayOpen,
       "&Apri VORNA",
       "&Open VORNA"},
      {Text::TrayExit,
       "&Esci da VORNA",
       "E&xit VORNA"},
      {Text::TrayTip,
       "VORNA - account %1, oggi %2 messaggi, %3 contrassegnati",
       "VORNA - accounts: %1, messages today: %2, tagged: %3"},
      {Text::StatusToday,
       "Account serviti: %1 - messaggi esaminati oggi: %2, contrassegnati: %3",
       "Accounts served: %1 - messages judged today: %2, tagged: %3"},
      {Text::StatusNoAccount,
       "Nessun account configurato: Opzioni, Configura account.",
       "No account is configured: Options, Account configuration."},
      {Text::NotFetchedYet,
       "nessuna ricezione finora",
       "no mail fetched yet"},
      {Text::FetchDone,
       "ultima ricezione %1: %2 messaggi, %3 contrassegnati",
       "last fetch %1: %2 messages, %3 tagged"},
      {Text::FetchNotConnected,
       "ultima ricezione %1: server non raggiunto (%2)",
       "last fetch %1: server not reached (%2)"},
      {Text::FetchInterrupted,
       "ultima ricezione %1: interrotta (%2)",
       "last fetch %1: interrupted (%2)"},
      {Text::LastTagged,
       "Ultimo messaggio contrassegnato, %1: %2 - \"%3\" - motivo: %4",
       "Last tagged message, %1: %2 - \"%3\" - reason: %4"},
      {Text::NothingTagged,
       "Nessun messaggio contrassegnato finora.",
       "No message tagged yet."},
  };
  // Returns the one shared table; every caller reads the same strings.
  return table;
}

}  // namespace vorna::language
