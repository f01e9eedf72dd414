// Prints where the sign-in, account and settings controls sit in a main window of a given
// size, from the views themselves, so scenarios click what the user would see:
//
//   e2e-layout WIDTH HEIGHT [LANGUAGE]
//
// One line per control: a name and the centre's x and y in the window's content.

#include "hub/Texts.h"
#include "ui/AccountView.h"
#include "ui/Dialog.h"
#include "ui/SettingsView.h"
#include "ui/SignInView.h"

#include <cstdlib>
#include <iostream>

namespace
{
/** A session store that holds nothing: the tool must never touch the user's session. */
struct NoSessionStore final : public hub::SessionStore
{
    std::optional<juce::String> read() override { return std::nullopt; }
    bool write (const juce::String&) override { return false; }
    void remove() override {}
};

constexpr int sidebarWidth = 248;

void print (const char* name, juce::Point<int> p)
{
    std::cout << name << " " << p.x << " " << p.y << "\n";
}

void print (const char* name, const juce::Component& c, juce::Point<int> offset = {})
{
    print (name, c.getBounds().getCentre() + offset);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::cerr << "usage: e2e-layout WIDTH HEIGHT [LANGUAGE]\n";
        return 1;
    }

    const auto width = std::atoi (argv[1]), height = std::atoi (argv[2]);
    const juce::String language (argc > 3 ? argv[3] : "en");

    // The Hub writes its settings into the home: keep the manager's own home out of reach.
    const auto home = juce::File::createTempFile ("-e2e-layout");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    {
        hub::Hub hub { std::make_unique<NoSessionStore>() };
        hub::setLanguage (language);

        hub::ui::SignInView signIn (hub);
        signIn.setSize (width, height);
        print ("signin.email", signIn.emailField);
        print ("signin.send", signIn.sendButton);

        const juce::Point<int> page (sidebarWidth, 0);
        for (int i = 0; i < 4; ++i)
        {
            static const char* const names[] = { "nav.library", "nav.updates", "nav.account", "nav.settings" };
            print (names[i], { 16 + (sidebarWidth - 32) / 2, 118 + 48 * i + 22 });
        }

        std::vector<hub::ui::DialogOption> question;
        juce::String title, text;
        hub::ui::AccountView account (hub, [&] (const juce::String& t, const juce::String& x, std::vector<hub::ui::DialogOption> o)
                                      {
                                          title = t;
                                          text = x;
                                          question = std::move (o); });
        account.setSize (width - sidebarWidth, height);
        print ("account.signout", account.signOutButton, page);

        account.signOutButton.onClick();
        hub::ui::Dialog dialog;
        dialog.setSize (width, height);
        dialog.open (title, text, std::move (question));
        if (! dialog.optionButtons().empty())
            print ("dialog.signout", *dialog.optionButtons().front());
        print ("dialog.cancel", dialog.cancel());

        hub::ui::SettingsView settings (hub);
        settings.setSize (width - sidebarWidth, height);
        const auto& segments = settings.languageChoice;
        for (int i = 0; i < 3; ++i)
        {
            static const char* const names[] = { "settings.automatic", "settings.english", "settings.polski" };
            const auto b = segments.getBounds();
            print (names[i], page + juce::Point<int> (b.getX() + b.getWidth() * (2 * i + 1) / 6, b.getCentreY()));
        }
        print ("settings.launch", page + juce::Point<int> (settings.launchSwitch.getX() + 20, settings.launchSwitch.getBounds().getCentreY()));
        print ("settings.keep", page + juce::Point<int> (settings.keepSwitch.getX() + 20, settings.keepSwitch.getBounds().getCentreY()));
    }
    home.deleteRecursively();
    return 0;
}
