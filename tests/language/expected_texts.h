/*
 * Lists each interface text by its entry number, with its Italian and English wording side by
 * side. Entry numbers rise but skip many values, so an entry's place in the array is not its
 * number. Texts of several lines break them with "\r\n", %1 to %5 mark values filled in, a '|'
 * splits column headings held in one entry, and an '&' before a letter marks the access key of a
 * menu item or button.
 */
#pragma once
// Every interface text, written out once: any change to a text shows up as a difference
// from this table.
#include <string>

namespace vorna::testing {

// One interface text: its number and its wording in the two languages, compared exactly, spaces
// and line breaks included.
struct ExpectedText {
  // The number the text is known by. The table has none for 2, 34, 36, 37, 44 to 53, 55, 57 to 60,
  // 67 to 69, 79, 80, 87 to 90, 96 to 109, 126 to 139 or 162 to 169, so look an entry up by this
  // value, never by index.
  int entry;
  // A changed translation must keep the same %n numbers as its English pair; entry 156 uses %1
  // twice in both languages, and in entry 118 the '%' after %1 is a literal percent sign.
  std::string italian;
  // Filled in, these give the lines the recent-messages tests expect: entry 155 with 1, 1, 0, 0, 0
  // gives "Marked: 1 (learned: 1, moved: 0, already known: 0); already marked so: 0.", entry 153
  // with 99 gives "Message 99 is no longer in the history.", entry 151 with 0, 1 and 20 gives the
  // status line, and entry 142 split at '|' gives the nine column headings. The spaces inside
  // entry 23 and its closing '|' are part of the text as compared.
  std::string english;
};

// An inline variable, so every file including this header shares one array; its length comes from
// the initialisers. Entries are kept in rising number order. Entries 147 and 149 have the same
// wording in both languages, so equal text does not mean the same entry.
inline const ExpectedText kExpectedTexts[] = {
    {1, "Versione", "Version"},
    {3, "Procedura già in esecuzione.", "Procedure already running."},
    {4,
     "Gli account di posta elettronica non sono configurati\r\n"
     "per il corretto funzionamento di VORNA.\r\n"
     "Procedere con la configurazione automatica degli account?",
     "The email's accounts aren't configured\r\n"
     "for VORNA's properly working.\r\n"
     "Proceed with automatic accounts configuration?"},
    {5, "&File", "&File"},
    {6, "&Esci", "&Exit"},
    {7, "&Opzioni", "&Options"},
    {8, "&Configura account", "Account &configuration"},
    {9,
     "Questo programma funziona solo con sistemi NT/2K/XP",
     "This program run only with systems NT/2K/XP"},
    {10, "&Lingua", "&Language"},
    {11, "&Italiano", "&Italian"},
    {12, "I&nglese", "E&nglish"},
    {13, "&Aiuto", "&Help"},
    {14, "&Informazioni su VORNA", "&About VORNA"},
    {15, "&Aggiornamento online", "&Online update"},
    {16, "&Richiesta assistenza (E-mail)", "&Support request (E-mail)"},
    {17, "&Home Page VORNA", "VORNA &Home Page"},
    {18, "&Guida in linea", "Online &Guide"},
    {19, "Configurazione account", "Account configuration"},
    {20, "&Auto config", "&Auto config"},
    {21, "&Ripristina", "&Restore"},
    {22, "&Uscita", "&Exit"},
    {23, "Email|Server POP3|Porta POP3|Porta VORNA|", "Email|POP3 Server|POP3 Port |VORNA Port |"},
    {24,
     "Account ripristinati con le impostazioni originali.",
     "Account restored with the original definition."},
    {25,
     "Riavviare il client di posta elettronica per renderle effettive.",
     "Restart the email client to give back it effective."},
    {26,
     "Attenzione!!! Da questo momento VORNA è inattivo.\r\n"
     "Non sarà possibile ricevere posta elettronica.",
     "Warning!!! From now VORNA is inactive.\r\n"
     "Don't will be possible receive electronic mails."},
    {27,
     "ATTENZIONE!!! L'interruzione di VORNA renderà\r\n"
     "impossibile la ricezione di posta elettronica.\r\n"
     "Scegliere Si per interrompere l'esecuzione di VORNA.\r\n"
     "Scegliere No per NON interrompere l'esecuzione di VORNA.",
     "WARNING!!! The interruption of VORNA yield\r\n"
     "impossible electronic mail receiving.\r\n"
     "Choose Yes for stop VORNA running.\r\n"
     "Choose No for NOT stop VORNA running."},
    {28, "Errore durante l'apertura del registro.", "Error during registry opening."},
    {29,
     "Nuova versione di file di dati disponibile per l'aggiornamento.\r\n"
     "Premere Si per eseguire l'aggiornamento ora.\r\n"
     "Premere No per eseguire l'aggiornamento più tardi.",
     "New data's version available for download.\r\n"
     "Choose Yes to perform upgrade now.\r\n"
     "Choose No to perform upgrade later."},
    {30,
     "Nuova versione di programma disponibile per l'aggiornamento.\r\n"
     "Premere Si per eseguire l'aggiornamento ora.\r\n"
     "Premere No per eseguire l'aggiornamento più tardi.",
     "New program's version available for download.\r\n"
     "Choose Yes to perform upgrade now.\r\n"
     "Choose No to perform upgrade later."},
    {31,
     "Impossibile configurare automaticamente VORNA.\r\n"
     "Eseguire configurazione manuale.",
     "Unable to configure VORNA automatically.\r\n"
     "Perform manual configuration."},
    {32, "Tutti i campi debbono essere riempiti.", "All fields must be filled."},
    {33, "Un account con questi dati è già inserito.", "One account with this data is already inserted."},
    {35,
     "Puoi eliminare solo l'ultimo elemento della lista.",
     "You can delete only last item from the list."},
    {38, "Indirizzi email sicuri", "Safe email addresses"},
    {39, "Indirizzo email", "Email address"},
    {40, "&Inserisci", "&Add"},
    {41, "&Modifica", "&Modify"},
    {42, "&Elimina", "&Delete"},
    {43, "Im&porta", "Im&port"},
    {54,
     "Attenzione: questo programma è tutelato dalle leggi sul diritto d'autore e dai trattati "
     "internazionali. La riproduzione o la distribuzione non autorizzata di questo programma, o di "
     "parte di esso, sarà perseguita civilmente e penalmente nella misura massima consentita dalla legge.",
     "Warning: this computer program is protected by copyright law and international treaties. "
     "Unauthorized reproduction or distribution of this program, or any portion of it, may result in "
     "severe civil and criminal penalties, and will be prosecuted to the maximum extent possible under "
     "the law."},
    {56,
     "Impossibile verificare l'esistenza di nuove versioni.",
     "Unable to verify the new version availability."},
    {61, "Sicurezza", "Security"},
    {62, "Automatica", "Automatic"},
    {63, "Nessuna", "None"},
    {64, "TLS", "TLS"},
    {65, "STARTTLS", "STARTTLS"},
    {66,
     "Il server POP3 indicato è VORNA stesso (questo computer, porta 7000 o 7501-7550):\r\n"
     "VORNA si collegherebbe a se stesso. Indicare il server POP3 del provider.",
     "The POP3 server given is VORNA itself (this computer, port 7000 or 7501-7550):\r\n"
     "VORNA would connect to itself. Enter the provider's POP3 server."},
    {70, "Ripristino non completato: VORNA.INI conserva i server originali e Ripristina resta disponibile.",
     "The restore is not complete: VORNA.INI keeps the real servers and Restore stays available."},
    {71, "Gli account in VORNA.INI appartengono a un altro client di posta:",
     "The accounts in VORNA.INI belong to another mail client:"},
    {72, "Il client di posta non ha accettato questi account:", "The mail client did not take these accounts:"},
    {73, "Impossibile scrivere VORNA.INI: la modifica non è stata salvata.",
     "VORNA.INI cannot be written: the change was not saved."},
    {74, "La porta POP3 deve essere un numero da 1 a 65535.", "The POP3 port must be a number from 1 to 65535."},
    {75, "La configurazione automatica non è stata eseguita.", "Automatic configuration was not run."},
    {76, "Nessun account configurato. Aggiungerne uno con: vorna accounts add EMAIL SERVER PORTA",
     "No account is configured. Add one with: vorna accounts add EMAIL SERVER PORT"},
    {77, "Non si possono inserire più di 500 indirizzi sicuri.", "No more than 500 safe addresses can be listed."},
    {78, "Un indirizzo non può contenere virgolette doppie né a capo.",
     "An address cannot contain double quotes or line breaks."},
    {81,
     "Imparati: %1, già noti: %2, spostati: %3, illeggibili: %4.",
     "Learned: %1, already known: %2, moved: %3, unreadable: %4."},
    {82,
     "Il file VORNA.LRN, con ciò che VORNA ha imparato, non si può leggere: VORNA prosegue con le sole regole "
     "fisse.\r\nRinominarlo o eliminarlo per ricominciare ad insegnare a VORNA.",
     "The file VORNA.LRN, with what VORNA has learned, cannot be read: VORNA goes on with its fixed rules "
     "alone.\r\nRename or delete it to start teaching VORNA again."},
    {83,
     "Impossibile scrivere VORNA.LRN: quanto appena imparato non è stato salvato; il file precedente resta.",
     "Unable to write VORNA.LRN: what was just learned was not saved; the previous file stays."},
    {84,
     "Messaggi imparati: %1 di spam e %2 buoni. VORNA li usa quando ne ha almeno %3 di ciascun tipo.",
     "Messages learned: %1 spam and %2 good. VORNA uses them once it has at least %3 of each kind."},
    {85, "%1 messaggi, %2 al secondo", "%1 messages, %2 a second"},
    {86, "Illeggibile", "Unreadable"},
    {91, "Non si possono configurare più di 50 account.", "No more than 50 accounts can be configured."},
    {92, "Impossibile aprire il file %1.", "The file %1 cannot be opened."},
    {93,
     "Impossibile scrivere VORNA.TXT: l'elenco precedente resta in uso.",
     "VORNA.TXT cannot be written: the previous list stays in use."},
    {94,
     "Impossibile avviare Narvel.exe dalla cartella del programma: l'aggiornamento non è possibile.",
     "Narvel.exe cannot be started from the program folder: the update is not possible."},
    {95,
     "Durante l'aggiornamento VORNA si ferma: la posta non viene filtrata finché l'aggiornamento non è "
     "terminato.\r\nContinuare?",
     "VORNA stops during the update: mail is not filtered until the update is done.\r\nContinue?"},
    {110, "Liste DNS", "DNS blocklists"},
    {111, "Lista DNS|Stato|Ultima risposta", "DNS blocklist|Health|Last answer"},
    {112, "S&u", "&Up"},
    {113, "&Giù", "Do&wn"},
    {114, "Ripristina &predefinite", "Restore &defaults"},
    {115, "Il nome non è un nome di zona DNS valido, come zen.spamhaus.org.", "The name is not a valid DNS zone name, such as zen.spamhaus.org."},
    {116, "Questa lista è già presente.", "This list is already there."},
    {117, "Non si possono usare più di 32 liste.", "No more than 32 lists can be used."},
    {118, "risponde: elenca il %1% degli indirizzi (%2 su %3)", "answering: lists %1% of addresses (%2 of %3)"},
    {119, "silenziosa", "silent"},
    {120, "elenca ogni indirizzo", "lists every address"},
    {121, "rifiuta le domande (%1)", "refusing queries (%1)"},
    {122, "non ancora interrogata", "not asked yet"},
    {123, "esclusa fino alle %1", "set aside until %1"},
    {124, "risponde", "answering"},
    {125, "Zona DNS (ad esempio sbl.spamhaus.org):", "DNS zone (for example sbl.spamhaus.org):"},
    {140, "Messaggi &recenti", "&Recent messages"},
    {141, "Messaggi recenti", "Recent messages"},
    {142, "N.|Data e ora|Account|Mittente|Oggetto|Byte|Verdetto|Punteggio|Imparato",
     "No.|When|Account|Sender|Subject|Bytes|Verdict|Score|Learned"},
    {143, "&Spam", "&Spam"},
    {144, "&Non spam", "&Not spam"},
    {145, "Impara da una &cartella...", "Learn from a &folder..."},
    {146, "&Cerca:", "&Find:"},
    {147, "non spam", "not spam"},
    {148, "spam", "spam"},
    {149, "non spam", "not spam"},
    {150, "Imparati %1 messaggi di spam e %2 buoni: il filtro che impara è attivo.",
     "Learned %1 spam and %2 good messages: the learning filter is active."},
    {151, "Imparati %1 messaggi di spam e %2 buoni: il filtro che impara agirà da %3 di ciascun tipo.",
     "Learned %1 spam and %2 good messages: the learning filter acts from %3 of each kind."},
    {152,
     "Imparati %1 messaggi di spam e %2 buoni: il filtro che impara è spento ([Learning] Enabled=0 in VORNA.INI).",
     "Learned %1 spam and %2 good messages: the learning filter is switched off ([Learning] Enabled=0 in VORNA.INI)."},
    {153, "Il messaggio %1 non è più nella cronologia.", "Message %1 is no longer in the history."},
    {154, "Il testo del messaggio %1 non è più conservato: non si può imparare.",
     "The text of message %1 is no longer kept: it cannot be learned."},
    {155, "Segnati: %1 (imparati: %2, spostati: %3, già noti: %4); già segnati così: %5.",
     "Marked: %1 (learned: %2, moved: %3, already known: %4); already marked so: %5."},
    {156,
     "Il messaggio di %1 non era spam.\r\nAggiungere %1 agli indirizzi sicuri, così che la sua posta non sia più "
     "segnata?",
     "The message from %1 was not spam.\r\nAdd %1 to the safe addresses, so that its mail is never tagged?"},
    {157,
     "Impossibile scrivere la cronologia nella cartella History: i messaggi sono stati imparati ma non risultano "
     "segnati.",
     "The history in the History folder cannot be written: the messages were learned but do not show as marked."},
    {158, "Scegliere una cartella di messaggi da imparare", "Choose a folder of messages to learn"},
    {159, "Imparare i messaggi di %1 come spam?\r\n\r\nSì: spam. No: messaggi buoni.",
     "Learn the messages in %1 as spam?\r\n\r\nYes: spam. No: good messages."},
    {160, "Nessun messaggio registrato finora.", "No message recorded yet."},
    {161, "Apprendimento dei messaggi di %1...", "Learning the messages in %1..."},
    {170,
     "Ripristinare gli account del client di posta con i server originali?\r\n"
     "Da quel momento VORNA non filtrerà più la loro posta.",
     "Give the mail client's accounts their original servers back?\r\n"
     "From then on VORNA no longer filters their mail."},
    {171,
     "Account del client di posta che ora ricevono la posta attraverso VORNA: %1.\r\n"
     "Se il client di posta è aperto, chiuderlo e riaprirlo.",
     "Accounts of the mail client that now fetch their mail through VORNA: %1.\r\n"
     "If the mail client is open, close it and start it again."},
    {172,
     "Questi account inseriti a mano sono ora serviti su un'altra porta: indicarla nel client di posta.",
     "These accounts entered by hand are now served on another port: set it in the mail client."},
    {173,
     "Finché VORNA non sarà avviato di nuovo, il client di posta non potrà ricevere la posta.\r\n"
     "Chiudere VORNA?",
     "Until VORNA is started again, the mail client cannot fetch mail.\r\n"
     "Exit VORNA?"},
    {174,
     "&Apri VORNA",
     "&Open VORNA"},
    {175,
     "&Esci da VORNA",
     "E&xit VORNA"},
    {176,
     "VORNA - account %1, oggi %2 messaggi, %3 contrassegnati",
     "VORNA - accounts: %1, messages today: %2, tagged: %3"},
    {177,
     "Account serviti: %1 - messaggi esaminati oggi: %2, contrassegnati: %3",
     "Accounts served: %1 - messages judged today: %2, tagged: %3"},
    {178,
     "Nessun account configurato: Opzioni, Configura account.",
     "No account is configured: Options, Account configuration."},
    {179,
     "nessuna ricezione finora",
     "no mail fetched yet"},
    {180,
     "ultima ricezione %1: %2 messaggi, %3 contrassegnati",
     "last fetch %1: %2 messages, %3 tagged"},
    {181,
     "ultima ricezione %1: server non raggiunto (%2)",
     "last fetch %1: server not reached (%2)"},
    {182,
     "ultima ricezione %1: interrotta (%2)",
     "last fetch %1: interrupted (%2)"},
    {183,
     "Ultimo messaggio contrassegnato, %1: %2 - \"%3\" - motivo: %4",
     "Last tagged message, %1: %2 - \"%3\" - reason: %4"},
    {184,
     "Nessun messaggio contrassegnato finora.",
     "No message tagged yet."},
};

}  // namespace vorna::testing
