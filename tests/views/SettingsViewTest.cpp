/*
 * Checks the settings page against a signed-in fixture Hub: where its cards and buttons lie, and
 * what each choice stores. Tests write the Hub's settings, tasks or offered version directly and
 * call update, or resize the view, so that the controls follow. The functions that receive a
 * dialog's answer are called directly, so no system dialog opens. Clicks and folder choices finish
 * later on the message loop and are pumped for, and stored values are confirmed by loading the
 * settings again.
 */
#include "ui/SettingsView.h"
#include "hub/Texts.h"
#include "platform/Platform.h"
#include "tests/support/PipelineFixture.h"
#include "tests/support/Shots.h"

#include <gtest/gtest.h>

namespace
{
using hub::ui::SettingsView;
using vandrell::test::pumpUntil;

struct SettingsPage : public ::testing::Test
{
    SettingsPage()
    {
        hub.phase = hub::Hub::Phase::signedIn;
        view.setSize (1200, 900);
    }
    // Several tests end in Polish; without this the next one would compare its English texts with
    // Polish ones.
    ~SettingsPage() override { hub::setLanguage ("en"); }

    /** Applies a data folder choice and waits until it is stored or refused. */
    void chooseDataFolder (const juce::File& folder)
    {
        // The outcome arrives later, as a new setting or as a notice, so both are noted before the
        // choice is made. Choosing the folder that is already stored may change neither, and the
        // wait would then run its full 5 seconds.
        const auto before = hub.settings.vandrellFolder;
        const auto notices = hub.notices.size();
        view.folderChosen (false, folder);
        pumpUntil ([&]
                   { return hub.settings.vandrellFolder != before || hub.notices.size() != notices; },
                   5000);
    }

    // Only names a place inside the fixture's home. Nothing is created, so a test that needs the
    // folder to exist has to make it first.
    juce::File scratch() const { return fixture.home.path().getChildFile ("scratch"); }

    // The view refers to the Hub, which belongs to the fixture, so it is declared last and
    // destroyed first.
    vandrell::test::PipelineFixture fixture;
    hub::Hub& hub = fixture.hub;
    SettingsView view { hub };
};

// A card is as wide as the view less 40 on either side, up to 880: 700 gives 620, 959 gives 879,
// and from 960 on it stays at 880. The height of 1192 is the same for all four widths.
TEST_F (SettingsPage, CardsNarrowBelow960AndStay880WideFromThere)
{
    for (const auto& [width, cardWidth] : { std::pair { 700, 620.0f }, { 959, 879.0f }, { 960, 880.0f }, { 1600, 880.0f } })
    {
        EXPECT_EQ (view.layout (width), 1192) << width;
        for (const auto& card : { view.generalCard(), view.locationsCard(), view.versionCard(), view.helpCard() })
        {
            EXPECT_FLOAT_EQ (card.getX(), 40.0f) << width;
            EXPECT_FLOAT_EQ (card.getWidth(), cardWidth) << width;
        }
        // Controls end 24 inside the card's right edge, at 896 for the full width.
        EXPECT_EQ (view.languageChoice.getRight(), (int) (40.0f + cardWidth - 24.0f));
    }
    // These positions depend on each other: the locations card ends at 332 + 516 = 848, and the
    // version card follows 18 below. A taller card moves the ones under it and changes the total
    // height above.
    EXPECT_EQ (view.locationsCard().getY(), 332.0f);
    EXPECT_EQ (view.locationsCard().getHeight(), 516.0f);
    EXPECT_EQ (view.versionCard().getY(), 866.0f);
    EXPECT_EQ (view.helpCard().getY(), 1016.0f);
}

TEST_F (SettingsPage, TheHelpCardShowsTheLogAndSavesAReport)
{
    juce::Array<juce::File> revealed;
    // Takes the place of the Hub's way to reveal a file, so nothing opens on the desktop, and
    // records what was asked for. Returning true reports success.
    hub.fileRevealer = [&revealed] (const juce::File& f)
    {
        revealed.add (f);
        return true;
    };

    for (const auto* language : { "en", "pl" })
    {
        hub::setLanguage (language);
        view.update();
        // Higher than the page's 1192, so the help card, which starts at 1016, lies wholly inside
        // the snapshot.
        view.setSize (1000, 1250);
        const auto card = view.helpCard().toNearestInt();
        for (const auto* button : { &view.logButton, &view.reportButton })
        {
            EXPECT_TRUE (button->isVisible());
            // Polish texts may need wider buttons, so the check that they stay within the card is
            // made in both languages.
            EXPECT_TRUE (card.contains (button->getBounds())) << language << " " << button->getButtonText();
        }
        EXPECT_EQ (view.reportButton.getButtonText(), hub::tr ("Save a support report..."));
        vandrell::test::keepShot (view.createComponentSnapshot ({ 0, 820, 1000, 430 }), juce::String ("settings-help-") + language);
    }
    // The notice compared further down is in English.
    hub::setLanguage ("en");

    view.logButton.triggerClick();
    // The click is handled on the message loop, so the record stays empty until it has run.
    pumpUntil ([&] { return ! revealed.isEmpty(); }, 2000);
    ASSERT_EQ (revealed.size(), 1);
    EXPECT_EQ (revealed[0], hub::platform::logFile());

    const auto target = scratch().getChildFile ("report.txt");
    // The folder must exist before the cancelled call, so that a missing report there is due to
    // the cancel and not to a missing folder.
    scratch().createDirectory();
    view.reportChosen ({});
    EXPECT_FALSE (target.exists()) << "a cancelled dialog writes nothing";
    view.reportChosen (target);
    // No pumping here: the report is written and the notice added before reportChosen returns.
    EXPECT_TRUE (target.loadFileAsString().startsWith ("Vandrell Audio Manager support report"));
    ASSERT_FALSE (hub.notices.isEmpty());
    EXPECT_EQ (hub.notices.getLast().text, "The support report is saved as " + target.getFullPathName() + ".");

    // The parent of this path is the report just written, an ordinary file, so nothing can be
    // created under it. The failure has to end in an error notice.
    view.reportChosen (target.getChildFile ("inside-a-file.txt"));
    EXPECT_TRUE (hub.notices.getLast().isError);
}

TEST_F (SettingsPage, TheUpdateButtonShowsOnlyWithANewerManager)
{
    view.update();
    EXPECT_FALSE (view.updateButton.isVisible());
    // The hidden update button leaves no gap: the check button moves up to 12 beside the support
    // button.
    EXPECT_EQ (view.checkButton.getRight(), view.supportButton.getX() - 12);

    hub.availableHubVersion = "9.1.0";
    view.update();
    EXPECT_TRUE (view.updateButton.isVisible());
    EXPECT_EQ (view.updateButton.getButtonText(), "Update to 9.1.0");
    // From the right the row runs support, update, check, with gaps of 12 and 10. The check
    // button's place therefore depends on whether the update button shows, and on how wide its
    // text makes it.
    EXPECT_EQ (view.updateButton.getRight(), view.supportButton.getX() - 12);
    EXPECT_EQ (view.checkButton.getRight(), view.updateButton.getX() - 10);
    vandrell::test::keepShot (view.content.createComponentSnapshot (view.content.getLocalBounds()), "settings-update-en");

    // The narrowest window, in Polish: the longest button texts beside the version.
    hub::setLanguage ("pl");
    view.setSize (752, 900);
    view.update();
    vandrell::test::keepShot (view.content.createComponentSnapshot (view.versionCard().getSmallestIntegerContainer()), "settings-update-pl-narrow");
    // There the buttons move under the name and version instead of covering them.
    for (const juce::Component* b : { (juce::Component*) &view.checkButton, (juce::Component*) &view.updateButton, (juce::Component*) &view.supportButton })
    {
        EXPECT_GT (b->getY(), (int) view.versionCard().getCentreY()) << b->getName();
        EXPECT_LT (b->getBottom(), (int) view.versionCard().getBottom());
    }
    // Moved under the text, the row must still begin at least 106 in from the card's left edge.
    EXPECT_GE (view.checkButton.getX(), (int) view.versionCard().getX() + 106);
}

TEST_F (SettingsPage, TheVersionLineIsNeverCutBesideTheButtons)
{
    // A newer manager on offer makes the longest line and adds a button: in Polish the line
    // used to be cut with an ellipsis beside the three buttons on an ordinary window.
    // A download of the update that the connection broke says so there, as a product's card
    // does, in a line longer still.
    hub.hubProductCode = "vandrell-audio-manager";

    // All 32 combinations are tried, because a long version number, the language, the retry
    // message and the width each change how much room the line needs or has.
    for (const auto retrying : { false, true })
        for (const auto* newer : { "1.0.1.0", "10.10.10.10" })
            for (const auto* language : { "en", "pl" })
                for (const auto width : { 752, 1000, 1200, 1600 })
                {
                    // Drops the task of the round before. Without this a round that is not
                    // retrying would still show the retry message.
                    hub.tasks.clear();

                    if (retrying)
                    {
                        // The manager's own update is a task under its own product code. Here it
                        // has failed with a retry time set, which is what makes the version line
                        // say that it will be tried again.
                        auto& task = hub.tasks[hub.hubProductCode];
                        task.product = hub.hubProductCode;
                        task.hubUpdate = true;
                        task.state = hub::Task::failed;
                        task.retryAt = 1.0;
                    }

                    hub.availableHubVersion = newer;
                    hub::setLanguage (language);
                    view.setSize (width, 900);
                    view.update();
                    const auto what = juce::String (newer) + " " + language + " " + juce::String (width) + (retrying ? " retrying" : "");
                    // Compared with the flag, so it checks both ways: the message must be there
                    // while retrying and must be absent otherwise.
                    EXPECT_EQ (view.versionLine().contains (hub::tr ("The download broke off. Trying again shortly...")), retrying) << what;
                    const auto text = view.versionTextArea();
                    // The line is measured in the font given here and must fit the area kept for
                    // it. The check holds only while the view draws the line in that same font and
                    // size.
                    EXPECT_LE (vandrell::ui::font (13.5f, 500).getStringWidthFloat (view.versionLine()), text.getWidth()) << what;
                    for (const juce::Component* b : { (juce::Component*) &view.checkButton, (juce::Component*) &view.updateButton, (juce::Component*) &view.supportButton })
                        EXPECT_FALSE (b->getBounds().toFloat().intersects (text)) << what << " " << b->getName();

                    if (retrying && width == 1000 && juce::String (newer) == "1.0.1.0")
                        vandrell::test::keepShot (view.content.createComponentSnapshot (view.versionCard().getSmallestIntegerContainer()), juce::String ("settings-update-retrying-") + language);
                }

    // The loops end in Polish with the retry task set, so the task is cleared while the language
    // carries over into this last picture.
    hub.tasks.clear();
    hub.availableHubVersion = "1.0.1.0";
    view.setSize (1000, 900);
    view.update();
    vandrell::test::keepShot (view.content.createComponentSnapshot (view.versionCard().getSmallestIntegerContainer()), "settings-update-pl-wide");
}

TEST_F (SettingsPage, LanguageChoiceShowsAutomaticForAnUnknownCodeAndSwitchesAtOnce)
{
    // The stored code maps to a position in the list. A code that is not offered, such as de,
    // selects the first entry, Automatic, instead of leaving nothing selected.
    for (const auto& [code, index] : { std::pair { "auto", 0 }, { "en", 1 }, { "pl", 2 }, { "de", 0 }, { "", 0 } })
    {
        hub.settings.language = code;
        view.update();
        EXPECT_EQ (view.languageChoice.selected, index) << code;
    }

    view.languageChoice.onChange (2);
    EXPECT_EQ (hub.settings.language, "pl");
    // Loads the settings afresh, so the value has to come from storage and not from the Hub's copy
    // in memory.
    EXPECT_TRUE (hub::Settings::load().language == "pl") << "saved at once";
    // The setting changes within the call, but the texts follow on a later turn of the message
    // loop. The wait ends as soon as the button is no longer English, and the lines below then
    // compare the exact wording.
    pumpUntil ([&]
               { return view.checkButton.getButtonText() != "Check for updates"; },
               2000);
    EXPECT_EQ (view.checkButton.getButtonText(), hub::tr ("Check for updates"));
    // The entries of the list are translated as well, not only the buttons around it.
    EXPECT_EQ (view.languageChoice.items[0], hub::tr ("Automatic"));
    vandrell::test::keepShot (view.content.createComponentSnapshot (view.content.getLocalBounds()), "settings-pl");

    view.setSize (800, 700);
    vandrell::test::keepShot (view.content.createComponentSnapshot (view.content.getLocalBounds()), "settings-pl-800");
}

TEST_F (SettingsPage, SwitchesAreSavedAtOnce)
{
    // Set explicitly because a click flips the switch. The other switch is not set, so its check
    // relies on keepInstallers being off in a new Hub.
    hub.settings.launchAtLogin = false;
    view.update();

    view.launchSwitch.triggerClick();
    view.keepSwitch.triggerClick();
    vandrell::test::pumpFor (30);
    EXPECT_TRUE (hub.settings.launchAtLogin);
    EXPECT_TRUE (hub.settings.keepInstallers);
    const auto stored = hub::Settings::load();
    EXPECT_TRUE (stored.launchAtLogin);
    EXPECT_TRUE (stored.keepInstallers);
    // The setting also takes effect in the system: the launch agent file exists while the switch
    // is on and is gone once it is turned off below.
    EXPECT_TRUE (hub::platform::launchAgentFile().existsAsFile());

    view.launchSwitch.triggerClick();
    vandrell::test::pumpFor (30);
    EXPECT_FALSE (hub::Settings::load().launchAtLogin);
    EXPECT_FALSE (hub::platform::launchAgentFile().exists());
}

TEST_F (SettingsPage, ADataFolderIsStoredAsChosenOnlyWhenItIsTheMakersFolder)
{
    // Both paths are relative to the scratch folder: what the user picks and what should be stored
    // for it.
    struct Case
    {
        const char* chosen;
        const char* stored;
    };
    // A folder with the maker's name is taken as it is, whatever its capitals, and keeps its own
    // spelling. Another one gets a subfolder of that name, even one that merely begins alike, such
    // as Vandrell Audio 2.
    for (const auto c : { Case { "vandrell audio", "vandrell audio" },
                          Case { "VANDRELL AUDIO", "VANDRELL AUDIO" },
                          Case { "Music", "Music/Vandrell Audio" },
                          Case { "Vandrell Audio 2", "Vandrell Audio 2/Vandrell Audio" } })
    {
        const auto chosen = scratch().getChildFile (c.chosen);
        EXPECT_EQ (SettingsView::dataFolderTarget (chosen), scratch().getChildFile (c.stored)) << c.chosen;

        // A value none of the cases yields, so that each choice is a visible change and
        // chooseDataFolder does not wait in vain.
        hub.settings.vandrellFolder = "/somewhere/else";
        chooseDataFolder (chosen);
        const auto target = scratch().getChildFile (c.stored);
        EXPECT_EQ (hub.settings.vandrellFolder, target.getFullPathName()) << c.chosen;
        EXPECT_TRUE (target.isDirectory()) << c.chosen;
        // Trying whether the folder can be written must leave no file behind in the user's folder.
        EXPECT_FALSE (target.getChildFile (".hub-write-test").exists()) << c.chosen;
        EXPECT_EQ (hub::Settings::load().vandrellFolder, target.getFullPathName()) << c.chosen;
        EXPECT_TRUE (view.folderDefault.isVisible());
        // Each case starts without folders. On a file system that ignores case the first two names
        // are the same folder, so the second would otherwise find it already made.
        scratch().deleteRecursively();
    }
}

TEST_F (SettingsPage, TheDefaultFolderIsStoredAsEmptyAndHidesTheDefaultButton)
{
    hub.settings.vandrellFolder = scratch().getFullPathName();
    view.update();
    EXPECT_TRUE (view.folderDefault.isVisible());
    EXPECT_EQ (view.folderChange.getRight(), view.folderDefault.getX() - 8);

    // The parent is chosen, the maker's name is added to it, and the result is the default folder
    // itself. That is stored as an empty path, so the setting means the default rather than one
    // fixed place.
    chooseDataFolder (hub::platform::defaultVandrellFolder().getParentDirectory());
    EXPECT_TRUE (hub.settings.vandrellFolder.isEmpty());
    // The stored value is there first; the button disappears on a later turn of the message loop.
    pumpUntil ([&]
               { return ! view.folderDefault.isVisible(); },
               2000);
    EXPECT_FALSE (view.folderDefault.isVisible());
    // With the default button gone, the change button takes its place at the right edge, in line
    // with the language choice.
    EXPECT_EQ (view.folderChange.getRight(), view.languageChoice.getRight());

    hub.settings.vandrellFolder = scratch().getFullPathName();
    // The view has not been told of the new path, so the click must work from the Hub's settings.
    // The result is again the empty path.
    view.folderDefault.triggerClick();
    vandrell::test::pumpFor (30);
    EXPECT_TRUE (hub.settings.vandrellFolder.isEmpty());
}

TEST_F (SettingsPage, AFolderThatCannotBeWrittenKeepsTheOldSettingWithANotice)
{
    // A file where the folder would go: neither root nor anyone else can create it.
    scratch().createDirectory();
    // The target would be a folder inside this file, so creating it fails for any user, even where
    // permissions would not stop it.
    const auto blocker = scratch().getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    hub.settings.vandrellFolder = "/kept/Vandrell Audio";

    chooseDataFolder (blocker);
    EXPECT_EQ (hub.settings.vandrellFolder, "/kept/Vandrell Audio");
    // Stops here if no notice came, since the lines below read the first one.
    ASSERT_EQ (hub.notices.size(), 1);
    EXPECT_TRUE (hub.notices[0].isError);
    // The notice names the folder that would have been used, with the maker's name added, and not
    // the one picked.
    EXPECT_EQ (hub.notices[0].text, "Cannot write to " + blocker.getChildFile ("Vandrell Audio").getFullPathName() + ". Choose another folder.");
}

TEST_F (SettingsPage, ACancelledDialogOrAVanishedViewChangesNothing)
{
    hub.settings.vandrellFolder = "/kept/Vandrell Audio";
    // The flag tells which folder is meant: false for the data folder, true for the VST3 one. An
    // empty file is what a cancelled dialog hands over.
    view.folderChosen (false, juce::File());
    view.folderChosen (true, juce::File());
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time
    // in which a late change would show.
    vandrell::test::pumpFor (50);
    EXPECT_EQ (hub.settings.vandrellFolder, "/kept/Vandrell Audio");
    EXPECT_TRUE (hub.settings.vst3Folder.isEmpty());
    EXPECT_TRUE (hub.notices.isEmpty());

    // A second view on the same Hub is destroyed right after the choice, before the message loop
    // has run. The answer that is still on its way must then be dropped and not stored.
    auto doomed = std::make_unique<SettingsView> (hub);
    doomed->folderChosen (false, scratch().getChildFile ("Music"));
    doomed.reset();
    vandrell::test::pumpFor (100);
    EXPECT_EQ (hub.settings.vandrellFolder, "/kept/Vandrell Audio");
}

TEST_F (SettingsPage, TheVst3RowOnlyInforms)
{
    // A folder other than the standard one, the case in which the row has something to tell; even
    // so it offers no buttons.
    hub.settings.vst3Folder = "/Users/Shared/VST3";
    view.update();
    EXPECT_FALSE (view.vst3Change.isVisible());
    EXPECT_FALSE (view.vst3Standard.isVisible());
    vandrell::test::keepShot (view.content.createComponentSnapshot (view.content.getLocalBounds()), "settings-vst3-warning");

    // Choosing the standard folder is stored as an empty path, as with the default data folder,
    // and here it is in place as soon as the call returns.
    view.folderChosen (true, hub::platform::standardVst3Folder());
    EXPECT_TRUE (hub.settings.vst3Folder.isEmpty());
}
} // namespace
