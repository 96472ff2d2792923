#include "language/texts.h"

#include <stdexcept>

#include "text/ascii.h"

namespace vorna::language {

int languageIndex(std::string_view Language) {
  return text::leadingNumber(Language) == kItalian ? kItalian : kEnglish;
}

const std::string& Testi::at(int entry, int language) const {
  if (entry < 0 || entry > kLastEntry || language < 0 || language > kEnglish) {
    throw std::out_of_range("no such interface text");
  }
  return table_[static_cast<std::size_t>(entry)][static_cast<std::size_t>(language)];
}

void Testi::set(int entry, std::string italian, std::string english) {
  auto& row = table_.at(static_cast<std::size_t>(entry));
  // Two texts given one number would show one of them in the other's place.
  if (!row[kItalian].empty() || !row[kEnglish].empty()) throw std::logic_error("interface text set twice");
  row[kItalian] = std::move(italian);
  row[kEnglish] = std::move(english);
}

Testi Carica_Testi() {
  Testi t;
  t.set(1, "Versione", "Version");
  t.set(3, "Procedura già in esecuzione.", "Procedure already running.");
  t.set(4,
        "Gli account di posta elettronica non sono configurati\r\n"
        "per il corretto funzionamento di VORNA.\r\n"
        "Procedere con la configurazione automatica degli account?",
        "The email's accounts aren't configured\r\n"
        "for VORNA's properly working.\r\n"
        "Proceed with automatic accounts configuration?");
  t.set(5, "&File", "&File");
  t.set(6, "&Esci", "&Exit");
  t.set(7, "&Opzioni", "&Options");
  t.set(8, "&Configura account", "Account &configuration");
  t.set(9, "Questo programma funziona solo con sistemi NT/2K/XP", "This program run only with systems NT/2K/XP");
  t.set(10, "&Lingua", "&Language");
  t.set(11, "&Italiano", "&Italian");
  t.set(12, "I&nglese", "E&nglish");
  t.set(13, "&Aiuto", "&Help");
  t.set(14, "&Informazioni su VORNA", "&About VORNA");
  t.set(15, "&Aggiornamento online", "&Online update");
  t.set(16, "&Richiesta assistenza (E-mail)", "&Support request (E-mail)");
  t.set(17, "&Home Page VORNA", "VORNA &Home Page");
  t.set(18, "&Guida in linea", "Online &Guide");
  t.set(19, "Configurazione account", "Account configuration");
  t.set(20, "&Auto config", "&Auto config");
  t.set(21, "&Ripristina", "&Restore");
  t.set(22, "&Uscita", "&Exit");
  t.set(23, "Email|Server POP3|Porta POP3|Porta VORNA|", "Email|POP3 Server|POP3 Port |VORNA Port |");
  t.set(24, "Account ripristinati con le impostazioni originali.", "Account restored with the original definition.");
  t.set(25, "Riavviare il client di posta elettronica per renderle effettive.",
        "Restart the email client to give back it effective.");
  t.set(26,
        "Attenzione!!! Da questo momento VORNA è inattivo.\r\n"
        "Non sarà possibile ricevere posta elettronica.",
        "Warning!!! From now VORNA is inactive.\r\n"
        "Don't will be possible receive electronic mails.");
  t.set(27,
        "ATTENZIONE!!! L'interruzione di VORNA renderà\r\n"
        "impossibile la ricezione di posta elettronica.\r\n"
        "Scegliere Si per interrompere l'esecuzione di VORNA.\r\n"
        "Scegliere No per NON interrompere l'esecuzione di VORNA.",
        "WARNING!!! The interruption of VORNA yield\r\n"
        "impossible electronic mail receiving.\r\n"
        "Choose Yes for stop VORNA running.\r\n"
        "Choose No for NOT stop VORNA running.");
  t.set(28, "Errore durante l'apertura del registro.", "Error during registry opening.");
  t.set(29,
        "Nuova versione di file di dati disponibile per l'aggiornamento.\r\n"
        "Premere Si per eseguire l'aggiornamento ora.\r\n"
        "Premere No per eseguire l'aggiornamento più tardi.",
        "New data's version available for download.\r\n"
        "Choose Yes to perform upgrade now.\r\n"
        "Choose No to perform upgrade later.");
  t.set(30,
        "Nuova versione di programma disponibile per l'aggiornamento.\r\n"
        "Premere Si per eseguire l'aggiornamento ora.\r\n"
        "Premere No per eseguire l'aggiornamento più tardi.",
        "New program's version available for download.\r\n"
        "Choose Yes to perform upgrade now.\r\n"
        "Choose No to perform upgrade later.");
  t.set(31,
        "Impossibile configurare automaticamente VORNA.\r\n"
        "Eseguire configurazione manuale.",
        "Unable to configure VORNA automatically.\r\n"
        "Perform manual configuration.");
  t.set(32, "Tutti i campi debbono essere riempiti.", "All fields must be filled.");
  t.set(33, "Un account con questi dati è già inserito.", "One account with this data is already inserted.");
  t.set(35, "Puoi eliminare solo l'ultimo elemento della lista.", "You can delete only last item from the list.");
  t.set(38, "Indirizzi email sicuri", "Safe email addresses");
  t.set(39, "Indirizzo email", "Email address");
  t.set(40, "&Inserisci", "&Add");
  t.set(41, "&Modifica", "&Modify");
  t.set(42, "&Elimina", "&Delete");
  t.set(43, "Im&porta", "Im&port");
  t.set(54,
        "Attenzione: questo programma è tutelato dalle leggi sul diritto d'autore e dai trattati "
        "internazionali. La riproduzione o la distribuzione non autorizzata di questo programma, o di "
        "parte di esso, sarà perseguita civilmente e penalmente nella misura massima consentita dalla legge.",
        "Warning: this computer program is protected by copyright law and international treaties. "
        "Unauthorized reproduction or distribution of this program, or any portion of it, may result in "
        "severe civil and criminal penalties, and will be prosecuted to the maximum extent possible under "
        "the law.");
  t.set(56, "Impossibile verificare l'esistenza di nuove versioni.", "Unable to verify the new version availability.");
  t.set(70, "Ripristino non completato: VORNA.INI conserva i server originali e Ripristina resta disponibile.",
        "The restore is not complete: VORNA.INI keeps the real servers and Restore stays available.");
  t.set(71, "Gli account in VORNA.INI appartengono a un altro client di posta:",
        "The accounts in VORNA.INI belong to another mail client:");
  t.set(72, "Il client di posta non ha accettato questi account:", "The mail client did not take these accounts:");
  t.set(73, "Impossibile scrivere VORNA.INI: la modifica non è stata salvata.",
        "VORNA.INI cannot be written: the change was not saved.");
  t.set(74, "La porta POP3 deve essere un numero da 1 a 65535.", "The POP3 port must be a number from 1 to 65535.");
  t.set(75, "La configurazione automatica non è stata eseguita.", "Automatic configuration was not run.");
  t.set(76, "Nessun account configurato. Aggiungerne uno con: vorna accounts add EMAIL SERVER PORTA",
        "No account is configured. Add one with: vorna accounts add EMAIL SERVER PORT");
  t.set(77, "Non si possono inserire più di 500 indirizzi sicuri.", "No more than 500 safe addresses can be listed.");
  t.set(78, "Un indirizzo non può contenere virgolette doppie né a capo.",
        "An address cannot contain double quotes or line breaks.");
  // What the filter learned from its user (VORNA.LRN) and the commands that teach it.
  t.set(81, "Imparati: %1, già noti: %2, spostati: %3, illeggibili: %4.",
        "Learned: %1, already known: %2, moved: %3, unreadable: %4.");
  t.set(82,
        "Il file VORNA.LRN, con ciò che VORNA ha imparato, non si può leggere: VORNA prosegue con le sole regole "
        "fisse.\r\nRinominarlo o eliminarlo per ricominciare ad insegnare a VORNA.",
        "The file VORNA.LRN, with what VORNA has learned, cannot be read: VORNA goes on with its fixed rules "
        "alone.\r\nRename or delete it to start teaching VORNA again.");
  t.set(83, "Impossibile scrivere VORNA.LRN: quanto appena imparato non è stato salvato; il file precedente resta.",
        "Unable to write VORNA.LRN: what was just learned was not saved; the previous file stays.");
  t.set(84, "Messaggi imparati: %1 di spam e %2 buoni. VORNA li usa quando ne ha almeno %3 di ciascun tipo.",
        "Messages learned: %1 spam and %2 good. VORNA uses them once it has at least %3 of each kind.");
  t.set(85, "%1 messaggi, %2 al secondo", "%1 messages, %2 a second");
  t.set(86, "Illeggibile", "Unreadable");
  return t;
}

}  // namespace vorna::language
