#include "hub/Texts.h"
#include "platform/host/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Every text the manager shows, as the views and messages quote it.
const char* const shownTexts[] = {
    "Open Vandrell Audio Manager",
    "Check for updates",
    "Quit Vandrell Audio Manager",
    "just now",
    "yesterday",
    "{0} minute ago|{0} minutes ago",
    "{0} hour ago|{0} hours ago",
    "{0} day ago|{0} days ago",
    "{0}/s",
    "{0} KB/s",
    "{0} s left|{0} s left",
    "{0} min left|{0} min left",
    "{0} h left|{0} h left",
    "Your session has ended. Please sign in again.",
    "The sign-in answer holds no usable session",
    "The offered version is older than the one you have, so it was not installed.",
    "The installation record of {0} is not protected, so it cannot be removed here. Remove it with the uninstaller of the product.",
    "The download address is not safe. Please try again later.",
    "The download has no valid Vandrell Audio signature, so it was not installed.",
    "Cannot write to the folder {0}. Check that you may write to your home folder.",
    "The download could not start. Check the internet connection.",
    "The download was interrupted. Check the internet connection and try again.",
    "The downloaded file is damaged (its checksum does not match). Please try again.",
    "The update could not start.",
    "The uninstaller of {0} was not found. Remove it in Finder: move it from the Applications folder or its plug-in folder to the Trash.",
    "{0} is open in another program (for example your DAW). Close it and try again.",
    "Installation needs the administrator's permission. Try again and confirm it.",
    "The installation could not start ({0}).",
    "The installer did not pass the safety check, so it was not run.",
    "The installer stopped with an error (code {0}).",
    "{0} {1} is installed.",
    "{0} could not be started.",
    "{0} was uninstalled.",
    "The uninstaller of {0} did not finish. Check the Applications folder and the plug-in folders in Finder.",
    "Cannot reach Vandrell Audio. Check the internet connection and try again.",
    "The connection is not secure, so nothing was sent.",
    "The code is not right or has expired. Check it or ask for a new one.",
    "Too many attempts. Please wait a few minutes and try again.",
    "The server did not accept the request: {0}",
    "The server answered with an error ({0}). Please try again later.",
    "Something went wrong. Please try again.",
    "Updates",
    "New version {0}",
    "Install it now or later.",
    "Syncing...",
    "Online",
    "Offline",
    "Send the code",
    "Sign in",
    "Send a new code",
    "Use another e-mail",
    "We sent a 6-digit code to {0}. It is valid for 15 minutes.",
    "Use the e-mail address of your Vandrell Audio account. No password: we send you a code.",
    "Type the code from the e-mail. You can paste it, too.",
    "All your Vandrell Audio plug-ins and apps in one place.",
    "Install and update with one click",
    "Enter the code",
    "No account yet? It is created when you sign in for the first time.",
    "Coming soon",
    "Preparing the download...",
    "Downloading {0} of {1}",
    "stalled",
    "{0} in progress|{0} in progress",
    "{0} download · {1} %|{0} downloads · {1} %",
    "{0} to download",
    "Checked {0}",
    "Checking the download...",
    "Waiting to uninstall...",
    "Waiting for the other downloads...",
    "Installing in a moment...",
    "Waiting for the installation under way...",
    "Installing... macOS may ask for your password.",
    "Uninstalling...",
    "Coming soon to Vandrell Audio Manager",
    "Installed {0} · update {1} available",
    "Installed {0}",
    "Version {0} · {1}",
    "Installed {0} · update {1} when online",
    "Version {0} · install when online",
    "Waiting for the connection...",
    "The download broke off. Trying again shortly...",
    "Try now",
    "{0} free on {1}",
    "There is not enough free space on {0}: {1} is needed and {2} is free. Free some space and try again.",
    "There is not enough free space on {0} to install {1} along with the rest: {2} is needed in all and {3} is free. Free some space and try again.",
    "Not available for this system yet",
    "Preparing",
    "Cancel",
    "Checking",
    "Waiting",
    "Installing",
    "Removing",
    "Try again",
    "Install",
    "Update",
    "Open",
    "Ready to play",
    "Staff only",
    "Search",
    "Refresh",
    "Update all",
    "Offline. You see the library saved on this computer; installed products keep working.",
    "Library",
    "Pages",
    "{0} product|{0} products",
    "{0} installed|{0} installed",
    "{0} update ready to install|{0} updates ready to install",
    "Everything is up to date.",
    "All",
    "Installed",
    "Plug-ins",
    "Apps",
    "No products match.",
    "Loading your library...",
    "Details",
    "Product page",
    "App",
    "Plug-in",
    "Uninstall",
    "Uninstall {0}?",
    "On this computer",
    "Newest",
    "Version",
    "Download",
    "Release",
    "not published yet (staff only)",
    "coming soon",
    "not available for this system yet",
    "Now",
    "Nothing to do here right now.",
    "Installation",
    "Installed version",
    "What's new in {0}",
    "Close",
    "Sign out of Vandrell Audio Manager?",
    "Sign out",
    "Account page",
    "Account",
    "Your Vandrell Audio account on this computer",
    "Vandrell Audio account",
    "Automatic",
    "Change...",
    "Default",
    "Standard",
    "Update to {0}",
    "Help and support",
    "VST3 plug-in folder",
    "Vandrell Audio folder",
    "Cannot write to {0}. Choose another folder.",
    "Settings",
    "Vandrell Audio Manager on this computer",
    "General",
    "Language",
    "Automatic follows the language of the system.",
    "Start with the system",
    "Locations",
    "Where Vandrell Audio products and their data go on this computer",
    "Libraries, presets and AI models. You can move it to another drive.",
    "The standard folder: every DAW finds the plug-ins here.",
    "Not the standard folder: Cubase and Nuendo look for VST3 plug-ins only in the standard one.",
    "Audio Unit folder",
    "Logic Pro and GarageBand load Audio Units from here.",
    "Programs",
    "Keep downloaded installers",
    "Keeps them in Library > Caches > Vandrell Audio > Manager > Downloads.",
    "Version {0} · {1} is available",
    "Version {0} · up to date",
    "Product: {0}",
    "Version: {0}",
    "What failed: {0}",
    "Message: {0}",
    "Time: {0}",
    "Error code: {0}",
    "Copy details",
    "The details are on the clipboard.",
    "Try all again",
    "Show the log",
    "Save a support report...",
    "Save a support report",
    "The support report is saved as {0}.",
    "The support report could not be saved as {0}.",
    "The log {0} could not be shown.",
    "When something goes wrong",
    "Support can help sooner with the log or a report of this computer.",
    hub::texts::startWithSystemNote,
    hub::texts::signInSubtitle,
    hub::texts::appInstalledNote,
    hub::texts::pluginInstalledNote,
    hub::texts::uninstallNote,
    hub::texts::signOutNote,
    hub::texts::nothingToRemove,
    hub::texts::installerNameInUse,
    hub::texts::jobTimedOut,
};

juce::StringArray allShownTexts()
{
    juce::StringArray keys;
    for (const auto* key : shownTexts)
        keys.add (juce::String::fromUTF8 (key));
    return keys;
}

/** Sets the interface language for one test and goes back to English afterwards. */
struct ScopedLanguage
{
    explicit ScopedLanguage (const char* code) { hub::setLanguage (code); }
    ~ScopedLanguage() { hub::setLanguage ("en"); }
};

/** Every language with a table of rows: all but English. */
std::vector<const hub::texts::Language*> translations()
{
    return { hub::texts::languages + 1, hub::texts::languages + hub::texts::languageCount };
}

std::vector<hub::texts::Row> rowsOf (const hub::texts::Language& language)
{
    return { language.rows, language.rows + language.rowCount };
}

/** Sets (or, with nullptr, removes) an environment variable for one test. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variableName, const char* value)
        : name (variableName)
    {
        if (const auto* old = std::getenv (variableName))
            previous = std::string (old);
        if (value != nullptr)
            setenv (variableName, value, 1);
        else
            unsetenv (variableName);
    }

    ~ScopedEnvironment()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

std::multiset<juce::String> placeholdersOf (const juce::String& text)
{
    std::multiset<juce::String> found;
    for (auto start = text.indexOfChar ('{'); start >= 0; start = text.indexOfChar (start + 1, '{'))
        if (const auto end = text.indexOfChar (start, '}'); end > start)
            found.insert (text.substring (start, end + 1));
    return found;
}

std::set<juce::String> distinctPlaceholdersOf (const juce::String& text)
{
    const auto all = placeholdersOf (text);
    return { all.begin(), all.end() };
}

TEST (Texts, EveryShownTextHasExactlyOneRowInEachTranslation)
{
    const auto keys = allShownTexts();
    EXPECT_EQ (hub::missingTranslations (keys), juce::StringArray());

    // And each table holds nothing else: a row whose key has a typo would never be used.
    for (const auto* language : translations())
    {
        SCOPED_TRACE (language->code);
        std::set<juce::String> tableKeys;
        for (const auto& row : rowsOf (*language))
        {
            const auto english = juce::String::fromUTF8 (row.english);
            EXPECT_TRUE (tableKeys.insert (english).second) << "twice: " << english;
            EXPECT_TRUE (keys.contains (english)) << "not shown anywhere: " << english;
        }
        EXPECT_EQ (tableKeys.size(), (size_t) keys.size());
    }

    EXPECT_EQ (hub::missingTranslations ({ "Check for updates", "No such text", "Sign in", "Another" }),
               juce::StringArray ({ "No such text", "Another" }));
}

TEST (Texts, EveryRowKeepsThePlaceholdersAndTheFormsOfItsKey)
{
    for (const auto& row : rowsOf (*hub::texts::findLanguage ("pl")))
    {
        const auto english = juce::String::fromUTF8 (row.english);
        const auto polish = juce::String::fromUTF8 (row.translation);
        SCOPED_TRACE (english);

        EXPECT_TRUE (polish.trim().isNotEmpty());
        EXPECT_EQ (polish.trim(), polish);

        juce::StringArray englishForms, polishForms;
        englishForms.addTokens (english, "|", "");
        polishForms.addTokens (polish, "|", "");

        if (englishForms.size() == 1)
        {
            EXPECT_EQ (polishForms.size(), 1);
            EXPECT_EQ (placeholdersOf (polish), placeholdersOf (english));
        }
        else
        {
            EXPECT_EQ (englishForms.size(), 2);
            ASSERT_EQ (polishForms.size(), 3);
            for (const auto& form : polishForms)
                EXPECT_EQ (distinctPlaceholdersOf (form), distinctPlaceholdersOf (englishForms[1])) << form;
        }
    }
}

TEST (Texts, NoTextSpeaksOfAnotherSystem)
{
    for (const auto* language : translations())
        for (const auto& row : rowsOf (*language))
            for (const auto* text : { row.english, row.translation })
                for (const auto* word : { "Windows", "user profile", "profilu użytkownika", "profilu" })
                    EXPECT_FALSE (juce::String::fromUTF8 (text).containsIgnoreCase (juce::String::fromUTF8 (word))) << text;
}

TEST (Texts, RowsThatAreFixedStandAsGiven)
{
    const std::pair<const char*, const char*> fixed[] = {
        { "Open Vandrell Audio Manager", "Otwórz Vandrell Audio Manager" },
        { "Check for updates", "Sprawdź aktualizacje" },
        { "Quit Vandrell Audio Manager", "Zamknij Vandrell Audio Manager" },
        { "just now", "przed chwilą" },
        { "yesterday", "wczoraj" },
        { "Your session has ended. Please sign in again.", "Sesja wygasła. Zaloguj się ponownie." },
        { "Cannot reach Vandrell Audio. Check the internet connection and try again.",
          "Brak połączenia z Vandrell Audio. Sprawdź internet i spróbuj ponownie." },
        { "The code is not right or has expired. Check it or ask for a new one.",
          "Kod jest błędny albo wygasł. Sprawdź go albo poproś o nowy." },
        { "Too many attempts. Please wait a few minutes and try again.",
          "Zbyt wiele prób. Odczekaj kilka minut i spróbuj ponownie." },
        { "Automatic", "Automatycznie" },
        { "Automatic follows the language of the system.", "Automatycznie: język systemu." },
        { "Offline. You see the library saved on this computer; installed products keep working.",
          "Brak połączenia. Widzisz bibliotekę zapisaną na tym komputerze; zainstalowane produkty działają dalej." },
        { "Syncing...", "Synchronizacja..." },
        { "Online", "Połączono" },
        { "Offline", "Bez połączenia" },
        { "Send the code", "Wyślij kod" },
        { "Sign in", "Zaloguj się" },
        { "We sent a 6-digit code to {0}. It is valid for 15 minutes.",
          "Wysłaliśmy 6-cyfrowy kod na {0}. Jest ważny 15 minut." },
        { "No account yet? It is created when you sign in for the first time.",
          "Nie masz konta? Założy się samo przy pierwszym logowaniu." },
        { "{0} minute ago|{0} minutes ago", "{0} minutę temu|{0} minuty temu|{0} minut temu" },
        { "{0} hour ago|{0} hours ago", "{0} godzinę temu|{0} godziny temu|{0} godzin temu" },
        { "{0} day ago|{0} days ago", "{0} dzień temu|{0} dni temu|{0} dni temu" },
        { "{0} product|{0} products", "{0} produkt|{0} produkty|{0} produktów" },
        { "{0} installed|{0} installed", "{0} zainstalowany|{0} zainstalowane|{0} zainstalowanych" },
        { "{0} update ready to install|{0} updates ready to install",
          "{0} aktualizacja do zainstalowania|{0} aktualizacje do zainstalowania|{0} aktualizacji do zainstalowania" },
    };

    ScopedLanguage polish ("pl");
    for (const auto& [english, expected] : fixed)
        EXPECT_EQ (hub::tr (juce::String::fromUTF8 (english)), juce::String::fromUTF8 (expected));
}

TEST (Texts, TrLooksUpOnlyInPolish)
{
    EXPECT_EQ (hub::language(), "en");
    EXPECT_EQ (hub::tr ("Check for updates"), "Check for updates");
    EXPECT_EQ (hub::tr ("No such text"), "No such text");

    ScopedLanguage polish ("pl");
    EXPECT_EQ (hub::language(), "pl");
    EXPECT_EQ (hub::tr ("Check for updates"), juce::String::fromUTF8 ("Sprawdź aktualizacje"));
    EXPECT_EQ (hub::tr ("No such text"), "No such text");
    EXPECT_EQ (hub::tr ("check for updates"), "check for updates");
}

TEST (Texts, ArgumentsFillTheirPlaceholdersInTurn)
{
    EXPECT_EQ (hub::tr ("{0} {1} is installed.", { "Echo Delay", "1.2.0" }), "Echo Delay 1.2.0 is installed.");
    EXPECT_EQ (hub::tr ("{0} {1} is installed.", { "Echo Delay" }), "Echo Delay {1} is installed.");
    EXPECT_EQ (hub::tr ("{0} {1} is installed.", {}), "{0} {1} is installed.");
    EXPECT_EQ (hub::tr ("{0} and {0}", { "a" }), "a and a");
    // One replacement after the other: an argument holding "{1}" is filled by the next one.
    EXPECT_EQ (hub::tr ("{0} {1} is installed.", { "{1}", "2.0" }), "2.0 2.0 is installed.");

    ScopedLanguage polish ("pl");
    EXPECT_EQ (hub::tr ("{0} {1} is installed.", { "Echo Delay", "1.2.0" }), "Zainstalowano Echo Delay 1.2.0.");
    EXPECT_EQ (hub::tr ("Downloading {0} of {1}", { "3.4 MB" }), "Pobieranie: 3.4 MB z {1}");
}

TEST (Texts, CountsChooseTheirPluralForm)
{
    struct Case
    {
        juce::int64 count;
        const char* english;
        const char* polish;
    };

    const Case cases[] = {
        { 1, "1 product", "1 produkt" },
        { 2, "2 products", "2 produkty" },
        { 3, "3 products", "3 produkty" },
        { 4, "4 products", "4 produkty" },
        { 22, "22 products", "22 produkty" },
        { 23, "23 products", "23 produkty" },
        { 24, "24 products", "24 produkty" },
        { 102, "102 products", "102 produkty" },
        { 0, "0 products", "0 produktów" },
        { 5, "5 products", "5 produktów" },
        { 11, "11 products", "11 produktów" },
        { 12, "12 products", "12 produktów" },
        { 13, "13 products", "13 produktów" },
        { 14, "14 products", "14 produktów" },
        { 21, "21 products", "21 produktów" },
        { 25, "25 products", "25 produktów" },
        { 31, "31 products", "31 produktów" },
        { 111, "111 products", "111 produktów" },
        { 112, "112 products", "112 produktów" },
        { 114, "114 products", "114 produktów" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hub::tc (c.count, "{0} product|{0} products"), c.english);

    ScopedLanguage polish ("pl");
    for (const auto& c : cases)
        EXPECT_EQ (hub::tc (c.count, "{0} product|{0} products"), juce::String::fromUTF8 (c.polish)) << c.count;

    for (int n = 5; n <= 21; ++n)
        EXPECT_TRUE (hub::tc (n, "{0} product|{0} products").endsWith (juce::String::fromUTF8 ("produktów"))) << n;
}

TEST (Texts, TextsWithoutThreeFormsFollowTheEnglishRule)
{
    for (const auto* language : { "en", "pl" })
    {
        ScopedLanguage chosen (language);
        SCOPED_TRACE (language);

        // Untranslated, so only the English two forms exist even in Polish.
        EXPECT_EQ (hub::tc (1, "{0} file|{0} files"), "1 file");
        EXPECT_EQ (hub::tc (5, "{0} file|{0} files"), "5 files");
        EXPECT_EQ (hub::tc (2, "{0} file|{0} files"), "2 files");

        for (const juce::int64 count : { 0, 1, 3, 12 })
            EXPECT_EQ (hub::tc (count, "Total {0}"), "Total " + juce::String (count));

        EXPECT_EQ (hub::tc (1, ""), "");
        EXPECT_EQ (hub::tc (5, "only|"), "");
    }
}

TEST (Texts, LanguageSettingFollowsTheSystemUnlessChosen)
{
    struct Case
    {
        const char* setting;
        const char* userLanguage;
        const char* displayLanguage;
        const char* expected;
    };

    const Case cases[] = {
        { "pl", "en", "en-US", "pl" },
        { "en", "pl", "pl-PL", "en" },
        { "auto", "pl-PL", "", "pl" },
        { "auto", "PL", "", "pl" },
        { "auto", "en", "pl-PL", "pl" },
        { "auto", "en", "en-GB", "en" },
        { "auto", "", "", "en" },
        { "PL", "pl", "pl-PL", "pl" },
        { "PL", "en", "en-US", "en" },
        { "", "pl", "", "pl" },
        { "de", "Polish", "", "en" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hub::resolveLanguage (c.setting, c.userLanguage, c.displayLanguage), c.expected)
            << c.setting << " / " << c.userLanguage << " / " << c.displayLanguage;
}

TEST (Texts, EveryListedLanguageIsChosenByItsCodeAndSpeaksItsTable)
{
    ASSERT_GE (hub::texts::languageCount, (size_t) 2);
    EXPECT_STREQ (hub::texts::languages[0]->code, "en");
    EXPECT_EQ (hub::texts::languages[0]->rowCount, (size_t) 0);

    std::set<juce::String> codes;
    for (size_t i = 0; i < hub::texts::languageCount; ++i)
    {
        const auto& table = *hub::texts::languages[i];
        SCOPED_TRACE (table.code);
        EXPECT_TRUE (codes.insert (table.code).second);
        EXPECT_EQ (hub::texts::findLanguage (table.code), &table);
        EXPECT_EQ (hub::resolveLanguage (table.code, "", ""), table.code);

        ScopedLanguage chosen (table.code);
        EXPECT_EQ (hub::language(), table.code);
        EXPECT_EQ (&hub::currentLanguage(), &table);
        for (const auto& row : rowsOf (table))
            EXPECT_EQ (hub::tr (juce::String::fromUTF8 (row.english)), juce::String::fromUTF8 (row.translation));
    }
    EXPECT_EQ (hub::texts::findLanguage ("PL"), nullptr);
    EXPECT_EQ (hub::texts::findLanguage ("auto"), nullptr);
}

TEST (Texts, AutomaticReadsTheUsersLocale)
{
    ScopedEnvironment all ("LC_ALL", nullptr), messages ("LC_MESSAGES", nullptr), lang ("LANG", "pl_PL.UTF-8");
    EXPECT_EQ (hub::platform::host::userLanguage(), "pl");
    EXPECT_EQ (hub::platform::host::displayLanguage(), "pl-PL");
    {
        ScopedLanguage automatic ("auto");
        EXPECT_EQ (hub::language(), "pl");
    }

    {
        ScopedEnvironment overriding ("LC_ALL", "en_GB.UTF-8");
        EXPECT_EQ (hub::platform::host::displayLanguage(), "en-GB");
        ScopedLanguage automatic ("auto");
        EXPECT_EQ (hub::language(), "en");
    }

    ScopedEnvironment plain ("LANG", "C");
    EXPECT_EQ (hub::platform::host::userLanguage(), "en");
    ScopedLanguage automatic ("auto");
    EXPECT_EQ (hub::language(), "en");
}

TEST (Texts, FirstLookupsFromSeveralThreadsSeeOneTable)
{
    ScopedLanguage polish ("pl");
    std::vector<juce::String> results (8);
    std::vector<std::thread> threads;

    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back ([&results, i]
                              { results[i] = hub::tr ("Check for updates") + hub::tc (3, "{0} product|{0} products"); });

    for (auto& thread : threads)
        thread.join();

    for (const auto& result : results)
        EXPECT_EQ (result, juce::String::fromUTF8 ("Sprawdź aktualizacje3 produkty"));
}
} // namespace
