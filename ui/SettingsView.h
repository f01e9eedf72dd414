#pragma once

#include "hub/Hub.h"
#include "platform/WorkQueue.h"
#include "toolkit/ScopedListener.h"
#include "toolkit/Toolkit.h"

#include <memory>

namespace hub::ui
{
/** The settings page: language and start with the system, the folders the maker's products
    use, whether installers are kept, and the manager's own version with its update. Every
    change is saved at once. */
class SettingsView final : public juce::Component,
                           public juce::ChangeListener
{
public:
    explicit SettingsView (hub::Hub& hub);

    /** Copies the settings into the controls and re-reads every text. */
    void update();

    /** Opens the folder dialog for the VST3 folder (true) or the maker's data folder (false). */
    void chooseFolder (bool vst3);

    /** Applies a folder the dialog returned; an empty file (the dialog was cancelled) changes
        nothing. A data folder is checked for writing off the message thread first: one that
        cannot be created or written posts an error and keeps the setting as it was. */
    void folderChosen (bool vst3, const juce::File& chosen);

    /** The folder a data folder choice is stored as: the chosen folder itself when it is
        named like the maker's folder (in any letter case), else its child of that name. */
    static juce::File dataFolderTarget (const juce::File& chosen);

    /** Reads the free space of each location's volume off the message thread and shows it
        once it is there; while the page is shown, at most every few seconds. */
    void refreshFreeSpace();

    /** The volume of each location, by folder path, for the locations card ("12 GB free on
        Macintosh HD"); empty until the first reading is back. */
    std::map<juce::String, hub::platform::Volume> freeSpace;

    /** Places the controls and cards for a content width; answers the content height. */
    int layout (int width);

    /** Opens the save dialog for a support report. */
    void chooseReportFile();

    /** Writes a support report where the dialog pointed; an empty file (the dialog was
        cancelled) writes nothing. Says in a notice where it went or that it could not. */
    void reportChosen (const juce::File& chosen);

    /** The cards of the last layout. */
    juce::Rectangle<float> generalCard() const noexcept { return generalArea; }
    juce::Rectangle<float> helpCard() const noexcept { return helpArea; }
    juce::Rectangle<float> locationsCard() const noexcept { return locationsArea; }
    juce::Rectangle<float> versionCard() const noexcept { return versionArea; }
    /** Where the manager's name and, under it, its version line are drawn in the version card. */
    juce::Rectangle<float> versionTextArea() const;
    /** "Version 1.0.0 · up to date", or naming the newer version on offer. */
    juce::String versionLine() const;

    /** @internal */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics& g) override;

    /** The scrolled part of the page, which draws everything that is not a control. */
    class Content final : public juce::Component
    {
    public:
        explicit Content (SettingsView& v)
            : view (v) {}
        /** @internal */
        void paint (juce::Graphics& g) override;

    private:
        void paintFolderRow (juce::Graphics& g, float y, const juce::String& title, const juce::String& path, bool warns, const juce::String& note, juce::Colour noteColour, const juce::Component* leftmostButton);

        SettingsView& view;
    };

    hub::Hub& hub;
    juce::Viewport viewport;
    Content content { *this };
    vandrell::ui::Segmented languageChoice;
    vandrell::ui::Switch launchSwitch;
    vandrell::ui::Switch keepSwitch;
    vandrell::ui::HubButton folderChange { {}, vandrell::ui::HubButton::Style::secondary, vandrell::ui::Icon::folder };
    vandrell::ui::HubButton folderDefault { {}, vandrell::ui::HubButton::Style::ghost };
    vandrell::ui::HubButton vst3Change { {}, vandrell::ui::HubButton::Style::secondary, vandrell::ui::Icon::folder };
    vandrell::ui::HubButton vst3Standard { {}, vandrell::ui::HubButton::Style::ghost };
    vandrell::ui::HubButton checkButton { {}, vandrell::ui::HubButton::Style::secondary, vandrell::ui::Icon::refresh };
    vandrell::ui::HubButton updateButton { {}, vandrell::ui::HubButton::Style::primary, vandrell::ui::Icon::download };
    vandrell::ui::HubButton supportButton { {}, vandrell::ui::HubButton::Style::link, vandrell::ui::Icon::external };
    vandrell::ui::HubButton logButton { {}, vandrell::ui::HubButton::Style::secondary, vandrell::ui::Icon::document };
    vandrell::ui::HubButton reportButton { {}, vandrell::ui::HubButton::Style::secondary, vandrell::ui::Icon::save };

private:
    /** Creates the folder and writes a test file into it (worker thread); true when both work. */
    static bool canWriteInto (const juce::File& folder);

    void placeFolderButtons (float rowY, vandrell::ui::HubButton& change, vandrell::ui::HubButton& reset, int right);

    void visibilityChanged() override;

    double lastFreeSpaceRead = 0.0;

    std::unique_ptr<juce::FileChooser> chooser, reportChooser;
    juce::Rectangle<float> generalArea, locationsArea, versionArea, helpArea;
    bool versionStacked = false;
    float languageY = 0, startY = 0, folderY = 0, vst3Y = 0, auY = 0, programsY = 0, keepY = 0;

    // Before the folder checks, so the broadcasts stop reaching this view once they are joined
    // and before anything it reads goes.
    vandrell::ui::ScopedChangeListener hubChanges { hub, *this };
    vandrell::ui::ScopedChangeListener progressChanges { hub.progressChanges, *this };

    // Last, so it is stopped and joined before anything else goes.
    hub::platform::WorkQueue folderChecks { "Hub folders", 1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsView)
};
} // namespace hub::ui
