/*
 * Supplies the Polish side of the manager's texts as one constant Language object, polish, which
 * joins a table of translations with the rule that picks a plural form. For a counted text the two
 * halves meet by position: the forms in a row are divided by a bar, and oneFewMany turns the count
 * into the index of one of them. The order of the forms in the rows and the numbers the function
 * returns must therefore change together. Table and function are private to this file through the
 * unnamed namespace, and nothing here changes at run time.
 */
#include "hub/Texts.h"

// Every English text the manager shows, with its Polish row. Placeholders stay as they are;
// counted texts give the three Polish forms (one, few, many). Product names fill a
// placeholder in the nominative, so the rows name the thing ("produkt {0}") wherever Polish
// grammar would otherwise decline the name.
namespace hub::texts
{
namespace
{
// The English text on the left must match what the program asks for, down to case and dots:
// "Coming soon" and "coming soon" have a row each, as do the support report texts with and without
// "...". A Polish counted row lists three forms even where two are alike, as in "{0} dni temu|{0}
// dni temu", because oneFewMany can return index 2. "{0} s left" is written twice in English
// though both forms are equal, while the Polish verb changes with the count. Each form carries its
// own placeholders, so the downloads row repeats both {0} and {1} three times.
const Row rows[] = {
    // Menu-bar icon
    { "Open Vandrell Audio Manager", "Otwórz Vandrell Audio Manager" },
    { "Check for updates", "Sprawdź aktualizacje" },
    { "Quit Vandrell Audio Manager", "Zamknij Vandrell Audio Manager" },

    // Display formatting
    { "just now", "przed chwilą" },
    { "yesterday", "wczoraj" },
    { "{0} minute ago|{0} minutes ago", "{0} minutę temu|{0} minuty temu|{0} minut temu" },
    { "{0} hour ago|{0} hours ago", "{0} godzinę temu|{0} godziny temu|{0} godzin temu" },
    { "{0} day ago|{0} days ago", "{0} dzień temu|{0} dni temu|{0} dni temu" },
    { "{0}/s", "{0}/s" },
    { "{0} KB/s", "{0} KB/s" },
    { "{0} s left|{0} s left", "została {0} s|zostały {0} s|zostało {0} s" },
    { "{0} min left|{0} min left", "została {0} min|zostały {0} min|zostało {0} min" },
    { "{0} h left|{0} h left", "została {0} godz.|zostały {0} godz.|zostało {0} godz." },

    // Messages of the model
    { "Your session has ended. Please sign in again.", "Sesja wygasła. Zaloguj się ponownie." },
    { "The sign-in answer holds no usable session", "odpowiedź na logowanie nie zawiera użytecznej sesji" },
    { "The offered version is older than the one you have, so it was not installed.",
      "Proponowana wersja jest starsza od tej, którą masz, więc nie została zainstalowana." },
    { "The installation record of {0} is not protected, so it cannot be removed here. Remove it with the uninstaller of the product.",
      "Dane instalacji produktu {0} nie są chronione, więc nie można go tutaj odinstalować. Użyj deinstalatora produktu." },
    { nothingToRemove,
      "Dane instalacji produktu {0} nie wskazują niczego, co można tutaj usunąć. Użyj deinstalatora produktu." },
    { jobTimedOut, "Instalacja nie zakończyła się w wyznaczonym czasie, więc została przerwana. Spróbuj ponownie." },
    { installerNameInUse, "Inne pobieranie używa już pliku {0}. Spróbuj ponownie, gdy się zakończy." },
    { "The download address is not safe. Please try again later.",
      "Adres pobierania nie jest bezpieczny. Spróbuj ponownie później." },
    { "The download has no valid Vandrell Audio signature, so it was not installed.",
      "Pobrany plik nie ma ważnego podpisu Vandrell Audio, więc nie został zainstalowany." },
    { "Cannot write to the folder {0}. Check that you may write to your home folder.",
      "Nie można zapisać w folderze {0}. Sprawdź, czy masz prawo zapisu w swoim folderze domowym." },
    { "The download could not start. Check the internet connection.",
      "Nie udało się rozpocząć pobierania. Sprawdź połączenie z internetem." },
    { "The download was interrupted. Check the internet connection and try again.",
      "Pobieranie zostało przerwane. Sprawdź połączenie z internetem i spróbuj ponownie." },
    { "The downloaded file is damaged (its checksum does not match). Please try again.",
      "Pobrany plik jest uszkodzony (suma kontrolna się nie zgadza). Spróbuj ponownie." },
    { "The update could not start.", "Nie udało się rozpocząć aktualizacji." },
    { "The uninstaller of {0} was not found. Remove it in Finder: move it from the Applications folder or its plug-in folder to the Trash.",
      "Nie znaleziono deinstalatora produktu {0}. Usuń go w Finderze: przenieś go z folderu Aplikacje lub z folderu wtyczek do Kosza." },
    { "{0} is open in another program (for example your DAW). Close it and try again.",
      "Produkt {0} jest używany przez inny program (na przykład Twój DAW). Zamknij go i spróbuj ponownie." },
    { "Installation needs the administrator's permission. Try again and confirm it.",
      "Instalacja wymaga zgody administratora. Spróbuj ponownie i udziel jej." },
    { "The installation could not start ({0}).", "Nie udało się rozpocząć instalacji ({0})." },
    { "The installer did not pass the safety check, so it was not run.",
      "Instalator nie przeszedł kontroli bezpieczeństwa, więc nie został uruchomiony." },
    { "The installer stopped with an error (code {0}).", "Instalator zakończył działanie z błędem (kod {0})." },
    { "{0} {1} is installed.", "Zainstalowano {0} {1}." },
    { "{0} could not be started.", "Nie udało się uruchomić aplikacji {0}." },
    { "{0} was uninstalled.", "Odinstalowano {0}." },
    { "The uninstaller of {0} did not finish. Check the Applications folder and the plug-in folders in Finder.",
      "Deinstalator produktu {0} nie zakończył pracy. Sprawdź w Finderze folder Aplikacje i foldery wtyczek." },
    { "Cannot reach Vandrell Audio. Check the internet connection and try again.",
      "Brak połączenia z Vandrell Audio. Sprawdź internet i spróbuj ponownie." },
    { "The connection is not secure, so nothing was sent.", "Połączenie nie jest bezpieczne, więc niczego nie wysłano." },
    { "The code is not right or has expired. Check it or ask for a new one.",
      "Kod jest błędny albo wygasł. Sprawdź go albo poproś o nowy." },
    { "Too many attempts. Please wait a few minutes and try again.",
      "Zbyt wiele prób. Odczekaj kilka minut i spróbuj ponownie." },
    { "The server did not accept the request: {0}", "Serwer nie przyjął żądania: {0}" },
    { "The server answered with an error ({0}). Please try again later.",
      "Serwer odpowiedział błędem ({0}). Spróbuj ponownie później." },
    { "Something went wrong. Please try again.", "Coś poszło nie tak. Spróbuj ponownie." },
    { "Updates", "Aktualizacje" },

    // Main component
    { "New version {0}", "Nowa wersja {0}" },
    { "Install it now or later.", "Zainstaluj ją teraz albo później." },
    { "Syncing...", "Synchronizacja..." },
    { "Online", "Połączono" },
    { "Offline", "Bez połączenia" },

    // Sign-in
    { "Send the code", "Wyślij kod" },
    { "Sign in", "Zaloguj się" },
    { "Send a new code", "Wyślij nowy kod" },
    { "Use another e-mail", "Użyj innego adresu e-mail" },
    { "We sent a 6-digit code to {0}. It is valid for 15 minutes.",
      "Wysłaliśmy 6-cyfrowy kod na {0}. Jest ważny 15 minut." },
    { "Use the e-mail address of your Vandrell Audio account. No password: we send you a code.",
      "Podaj adres e-mail swojego konta Vandrell Audio. Nie potrzebujesz hasła: wyślemy Ci kod." },
    { "Type the code from the e-mail. You can paste it, too.", "Wpisz kod z e-maila. Możesz go też wkleić." },
    { "All your Vandrell Audio plug-ins and apps in one place.",
      "Wszystkie Twoje wtyczki i aplikacje Vandrell Audio w jednym miejscu." },
    { "Install and update with one click", "Instalacja i aktualizacja jednym kliknięciem" },
    { "Enter the code", "Wpisz kod" },
    { "No account yet? It is created when you sign in for the first time.",
      "Nie masz konta? Założy się samo przy pierwszym logowaniu." },
    { signInSubtitle, "Tutaj zainstalujesz i zaktualizujesz wszystkie swoje produkty." },

    // Library, cards and product actions
    { "Coming soon", "Wkrótce" },
    { "Preparing the download...", "Przygotowywanie pobierania..." },
    { "Downloading {0} of {1}", "Pobieranie: {0} z {1}" },
    { "{0} download · {1} %|{0} downloads · {1} %", "{0} pobieranie · {1} %|{0} pobierania · {1} %|{0} pobierań · {1} %" },
    { "{0} to download", "{0} do pobrania" },
    { "Checked {0}", "Sprawdzono {0}" },
    { "Checking the download...", "Sprawdzanie pobranego pliku..." },
    { "Waiting to uninstall...", "Oczekiwanie na odinstalowanie..." },
    { "Waiting for the other downloads...", "Oczekiwanie na zakończenie pozostałych pobrań..." },
    { "Installing in a moment...", "Instalacja za chwilę..." },
    { "Waiting for the installation under way...", "Oczekiwanie na zakończenie trwającej instalacji..." },
    { "Installing... macOS may ask for your password.",
      "Instalowanie... macOS może poprosić o hasło." },
    { "Uninstalling...", "Odinstalowywanie..." },
    { "Coming soon to Vandrell Audio Manager", "Wkrótce w Vandrell Audio Manager" },
    { "Installed {0} · update {1} available", "Zainstalowana wersja {0} · dostępna aktualizacja {1}" },
    { "Installed {0}", "Zainstalowana wersja {0}" },
    { "Version {0} · {1}", "Wersja {0} · {1}" },
    { "Not available for this system yet", "Na razie brak wersji dla tego systemu" },
    { "Preparing", "Przygotowywanie" },
    { "Cancel", "Anuluj" },
    { "Checking", "Sprawdzanie" },
    { "Waiting", "Oczekiwanie" },
    { "Installing", "Instalowanie" },
    { "Removing", "Usuwanie" },
    { "Try again", "Spróbuj ponownie" },
    { "Install", "Zainstaluj" },
    { "Update", "Aktualizuj" },
    { "Open", "Otwórz" },
    { "Ready to play", "Gotowe do gry" },
    { "Staff only", "Tylko dla pracowników" },
    { "Search", "Szukaj" },
    { "Refresh", "Odśwież" },
    { "Update all", "Aktualizuj wszystko" },
    { "Offline. You see the library saved on this computer; installed products keep working.",
      "Brak połączenia. Widzisz bibliotekę zapisaną na tym komputerze; zainstalowane produkty działają dalej." },
    { "Library", "Biblioteka" },
    { "Pages", "Strony" },
    { "{0} product|{0} products", "{0} produkt|{0} produkty|{0} produktów" },
    { "{0} installed|{0} installed", "{0} zainstalowany|{0} zainstalowane|{0} zainstalowanych" },
    { "{0} update ready to install|{0} updates ready to install",
      "{0} aktualizacja do zainstalowania|{0} aktualizacje do zainstalowania|{0} aktualizacji do zainstalowania" },
    { "Everything is up to date.", "Wszystko jest aktualne." },
    { "All", "Wszystkie" },
    { "Installed", "Zainstalowane" },
    { "Plug-ins", "Wtyczki" },
    { "Apps", "Aplikacje" },
    { "No products match.", "Brak pasujących produktów." },
    { "Loading your library...", "Wczytywanie biblioteki..." },

    // Product panel
    { "Details", "Szczegóły" },
    { "Product page", "Strona produktu" },
    { "App", "Aplikacja" },
    { "Plug-in", "Wtyczka" },
    { "Uninstall", "Odinstaluj" },
    { "On this computer", "Na tym komputerze" },
    { "Newest", "Najnowsza" },
    { "Version", "Wersja" },
    { "Download", "Do pobrania" },
    { "Release", "Wydanie" },
    { "not published yet (staff only)", "jeszcze nieopublikowane (tylko dla pracowników)" },
    { "coming soon", "wkrótce" },
    { "not available for this system yet", "na razie niedostępna dla tego systemu" },
    { "Now", "Teraz" },
    { "Nothing to do here right now.", "Na razie nie ma tu nic do zrobienia." },
    { "Installation", "Instalacja" },
    { "Installed version", "Zainstalowana wersja" },
    { "What's new in {0}", "Nowości w wersji {0}" },
    { "Close", "Zamknij" },
    { appInstalledNote, "Aplikacja jest zainstalowana i gotowa do pracy na tym komputerze." },
    { "Uninstall {0}?", "Odinstalować produkt {0}?" },
    { uninstallNote, "Produkt {0} zostanie usunięty z tego komputera. System raz poprosi o hasło administratora." },
    { pluginInstalledNote, "Wtyczka jest zainstalowana i gotowa do pracy w Twoim DAW na tym komputerze." },

    // Account and settings
    { "Sign out of Vandrell Audio Manager?", "Wylogować się z Vandrell Audio Manager?" },
    { "Sign out", "Wyloguj się" },
    { "Account page", "Strona konta" },
    { "Account", "Konto" },
    { "Your Vandrell Audio account on this computer", "Twoje konto Vandrell Audio na tym komputerze" },
    { "Vandrell Audio account", "Konto Vandrell Audio" },
    { "Automatic", "Automatycznie" },
    { "Change...", "Zmień..." },
    { "Default", "Przywróć domyślny" },
    { "Standard", "Przywróć standardowy" },
    { "Update to {0}", "Aktualizuj do wersji {0}" },
    { "Help and support", "Pomoc i wsparcie" },
    { "VST3 plug-in folder", "Folder wtyczek VST3" },
    { "Vandrell Audio folder", "Folder Vandrell Audio" },
    { "Cannot write to {0}. Choose another folder.", "Nie można zapisać w folderze {0}. Wybierz inny folder." },
    { "Settings", "Ustawienia" },
    { "Vandrell Audio Manager on this computer", "Vandrell Audio Manager na tym komputerze" },
    { "General", "Ogólne" },
    { "Language", "Język" },
    { "Automatic follows the language of the system.", "Automatycznie: język systemu." },
    { "Start with the system", "Uruchamiaj razem z systemem" },
    { startWithSystemNote, "Aplikacja uruchamia się wtedy ukryta na pasku menu obok zegara i sprawdza aktualizacje." },
    { "Locations", "Lokalizacje" },
    { "Where Vandrell Audio products and their data go on this computer",
      "Dokąd na tym komputerze trafiają produkty Vandrell Audio i ich dane" },
    { "Libraries, presets and AI models. You can move it to another drive.",
      "Biblioteki, presety i modele AI. Możesz przenieść ten folder na inny dysk." },
    { "The standard folder: every DAW finds the plug-ins here.",
      "Standardowy folder: każdy DAW znajdzie tu wtyczki." },
    { "Not the standard folder: Cubase and Nuendo look for VST3 plug-ins only in the standard one.",
      "To nie jest standardowy folder: Cubase i Nuendo szukają wtyczek VST3 tylko w standardowym." },
    { "Audio Unit folder", "Folder wtyczek Audio Unit" },
    { "Logic Pro and GarageBand load Audio Units from here.",
      "Logic Pro i GarageBand wczytują stąd wtyczki Audio Unit." },
    { "Programs", "Aplikacje" },
    { "Keep downloaded installers", "Zachowuj pobrane instalatory" },
    { "Keeps them in Library > Caches > Vandrell Audio > Manager > Downloads.",
      "Są przechowywane w folderze Biblioteki > Caches > Vandrell Audio > Manager > Downloads." },
    { "Version {0} · {1} is available", "Wersja {0} · dostępna jest wersja {1}" },
    { "Version {0} · up to date", "Wersja {0} · aktualna" },
    { signOutNote, "Produkty zainstalowane na tym komputerze pozostaną bez zmian." },
    // When something fails: details, retrying everything, the log and the support report
    { "Product: {0}", "Produkt: {0}" },
    { "Version: {0}", "Wersja: {0}" },
    { "What failed: {0}", "Co się nie udało: {0}" },
    { "Message: {0}", "Komunikat: {0}" },
    { "Time: {0}", "Czas: {0}" },
    { "Error code: {0}", "Kod błędu: {0}" },
    { "Copy details", "Kopiuj szczegóły" },
    { "The details are on the clipboard.", "Szczegóły są w schowku." },
    { "Try all again", "Ponów wszystkie" },
    { "Show the log", "Pokaż dziennik" },
    { "Save a support report...", "Zapisz raport dla pomocy technicznej..." },
    { "Save a support report", "Zapisz raport dla pomocy technicznej" },
    { "The support report is saved as {0}.", "Raport dla pomocy technicznej zapisano jako {0}." },
    { "The support report could not be saved as {0}.", "Nie udało się zapisać raportu dla pomocy technicznej jako {0}." },
    { "The log {0} could not be shown.", "Nie udało się pokazać dziennika {0}." },
    { "When something goes wrong", "Gdy coś pójdzie nie tak" },
    { "Support can help sooner with the log or a report of this computer.",
      "Pomoc techniczna pomoże szybciej, gdy dostanie dziennik lub raport z tego komputera." },
};

// One form for 1; the second for counts ending in 2, 3 or 4 but not in 12, 13 or 14; the
// third for the rest (0, 5 to 21, 25, 111, ...). A text with two forms follows English.
int oneFewMany (juce::int64 count, int numForms)
{
    // Index 2 would point past the end of a text with only one or two forms, so such a text leaves
    // here before the Polish rule is applied. The count goes on unchanged, with its sign, and so
    // does the number of forms. The counted Polish rows above all have three forms and pass this
    // test. Beyond that point numForms is not looked at again: the results are 0, 1 or 2, so a
    // fourth form would not be chosen.
    if (numForms < 3)
        return singularAndPlural (count, numForms);

    // The plural form depends on the size of the count, not on its sign, so -3 is treated like 3.
    // The conversion to unsigned comes before the subtraction for the sake of the lowest 64-bit
    // value: its positive counterpart does not fit into a signed 64-bit integer, and negating it
    // there would be undefined behaviour. Unsigned arithmetic wraps instead: -3 becomes 2^64 - 3,
    // and 0 minus that is 3; the lowest value becomes 2^63, which fits.
    const auto magnitude = count < 0 ? 0 - (juce::uint64) count : (juce::uint64) count;
    // Taken from the magnitude, because the remainder of a negative number is zero or negative in
    // C++ and would miss the range 2 to 4 below. For 124 it is 4, which makes the count a
    // candidate for the second form.
    const auto lastDigit = magnitude % 10;
    // The last digit alone cannot tell 2 from 12 or 22 from 112, so the last two are needed as
    // well. For 112 this gives 12, one of the exceptions, while for 102 it gives 2, which is an
    // ordinary case.
    const auto lastTwo = magnitude % 100;

    // The whole number is compared, not its last digit, since Polish uses the singular for one
    // thing alone: "1 produkt", but "21 produktów" and "101 produktów". Comparing lastDigit here,
    // as some other Slavic languages would need, would give 21 the wrong form. A count of -1 also
    // ends here. The test could stand after the next one without changing a result, as 1 does not
    // end in 2, 3 or 4, but it has to come before the final return.
    if (magnitude == 1)
        return 0;

    // Both parts must hold: an ending of 2, 3 or 4, and a last pair outside 12 to 14. So 3 passes
    // because its last pair, 3, is below 12, and 24 passes because 24 is above 14, giving "3
    // produkty" and "24 produkty". 13 ends in 3 but lies inside the gap, so it falls through to
    // "13 produktów"; 113 does the same with its last pair of 13, while 104 passes with 4. The
    // inner brackets matter, since && binds more tightly than ||.
    if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14))
        return 1;

    // Whatever neither test caught takes the third form, zero included: 0 gives "0 produktów", 5
    // gives "5 produktów" and 12 gives "12 produktów". With the seconds row, 5 gives "zostało 5
    // s", where 1 would give "została 1 s" and 2 "zostały 2 s".
    return 2;
}
} // namespace

// A const object at namespace scope has internal linkage in C++ unless it is declared extern. This
// declaration comes before the definition so that the definition takes over external linkage and
// other source files can refer to polish by name. Without an extern declaration in sight, the
// object would stay private to this file, and their references to it would fail at link time.
extern const Language polish;

// The values are matched by position, so their order has to follow what Language expects.
// std::size takes the number of rows from the array itself, so a row can be added or removed above
// without a count to keep in step. The function is handed over by name, not called, so the plural
// rule runs when a counted text needs it. The short month names run from January, "sty", to
// December, "gru", and must keep that order.
const Language polish {
    "pl",
    "Polski",
    rows,
    std::size (rows),
    oneFewMany,
    { "sty", "lut", "mar", "kwi", "maj", "cze", "lip", "sie", "wrz", "paź", "lis", "gru" },
    ',',
};
} // namespace hub::texts
