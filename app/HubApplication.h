#pragma once

#include "app/HubTray.h"
#include "app/HubWindow.h"
#include "config/Config.h"
#include "hub/Hub.h"
#include "platform/StartRequest.h"
#include "platform/host/InstanceChannel.h"
#include "toolkit/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The process's application object: dispatches on the start request, owns the model, the
    window and the menu-bar icon for a GUI run, and hands later starts to the running one. */
class HubApplication final : public juce::JUCEApplication
{
public:
    HubApplication() = default;

    const juce::String getApplicationName() override { return "Vandrell Audio Manager"; }
    const juce::String getApplicationVersion() override { return hub::config::version; }
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

private:
    void startGui (const hub::security::StartRequest& request);
    void showMainWindow();
    /** The menu-bar icon, once. */
    void makeTray();

    vandrell::ui::LookAndFeel lookAndFeel;
    std::unique_ptr<juce::FileLogger> logger;
    std::unique_ptr<hub::Hub> hub;
    std::unique_ptr<HubWindow> window;
    std::unique_ptr<HubTray> tray;
    std::unique_ptr<hub::platform::host::InstanceChannel> channel;
    bool initialiseCalled = false;
};
