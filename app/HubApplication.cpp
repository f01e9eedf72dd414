#include "app/HubApplication.h"

#include "hub/PrefetchedReceipts.h"
#include "platform/OneLineLogger.h"
#include "platform/Platform.h"
#include "platform/Security.h"

namespace
{
hub::security::StartRequest processRequest()
{
    return hub::security::parseCommandLine (juce::JUCEApplicationBase::getCommandLineParameterArray());
}
} // namespace

bool HubApplication::moreThanOneInstanceAllowed()
{
    return processRequest().mode == hub::security::StartRequest::refused;
}

void HubApplication::initialise (const juce::String&)
{
    initialiseCalled = true;
    const auto request = processRequest();

    switch (request.mode)
    {
        case hub::security::StartRequest::refused:
            setApplicationReturnValue (2);
            quit();
            return;

        case hub::security::StartRequest::launch:
        case hub::security::StartRequest::openLink:
            startGui (request);
            return;
    }
}

void HubApplication::startGui (const hub::security::StartRequest& request)
{
    // The stored session is read on a worker while the rest starts; the Hub waits for it
    // before it decides between the library and the sign-in page.
    auto sessionStore = std::make_unique<hub::PrefetchedSessionStore> (std::make_unique<hub::KeychainSessionStore>());
    // So are the cached library, from where an earlier version's data has just been moved to,
    // and what is installed: both started before the log is opened, which takes a while.
    hub::platform::moveEarlierData();
    auto cachedLibrary = std::make_unique<hub::PrefetchedLibrary>();
    auto startReceipts = std::make_unique<hub::PrefetchedReceipts> (hub::platform::receiptFolders(), hub::platform::programFolders());

    logger = std::make_unique<hub::platform::OneLineLogger> (hub::platform::logFile(),
                                                 getApplicationName() + " " + getApplicationVersion(),
                                                 512 * 1024);
    juce::Logger::setCurrentLogger (logger.get());
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    hub::platform::cacheFolder().getChildFile ("Logs").createDirectory();
    hub::platform::registerLinkHandler();

    // Listen before the slower start-up work: a later start waits for us only a few seconds.
    // What it hands over is applied from the message loop, once the Hub exists.
    channel = std::make_unique<hub::platform::host::InstanceChannel> ([this] (const juce::String& commandLine)
                                                                      { anotherInstanceStarted (commandLine); });

    hub = std::make_unique<hub::Hub> (std::move (sessionStore), std::move (cachedLibrary), std::move (startReceipts));

    // Every start checks the agent, so it always names the executable that ran last.
    hub::platform::setLaunchAtLogin (hub->settings.launchAtLogin);

    window = std::make_unique<HubWindow> (*hub);
    // Shown at once, the window's first frame comes before the menu-bar icon, which would
    // otherwise be made (its window, its pictures, the tray's answers) while the frame
    // waits; a frame that never comes (a window the system keeps from the screen) waits a
    // second at most. Hidden, the icon is all there is to see.
    if (request.background)
    {
        makeTray();
    }
    else
    {
        window->onFirstFrame = [this] { makeTray(); };
        juce::Timer::callAfterDelay (1000, [this] { makeTray(); });
    }

    if (! request.background)
        showMainWindow();
    else
        juce::Logger::writeToLog ("Started in the background");

    if (request.mode == hub::security::StartRequest::openLink)
    {
        showMainWindow();
        hub->handleLink (request.link);
    }
}

void HubApplication::makeTray()
{
    // A quit before the message loop came to this leaves nothing to show an icon for.
    if (hub != nullptr && tray == nullptr)
        tray = std::make_unique<HubTray> (*hub, [this] { showMainWindow(); });
}

void HubApplication::showMainWindow()
{
    if (window != nullptr)
        window->showAndFront();
}

void HubApplication::shutdown()
{
    // The framework skips initialise when it found another instance holding the application
    // lock; that instance still has to hear about this start.
    if (! initialiseCalled)
    {
        hub::platform::host::InstanceChannel::forward (getCommandLineParameters());
        return;
    }

    // The icon and the window go before the model they show; later starts are no longer
    // heard once the window is gone.
    tray.reset();
    window.reset();
    channel.reset();
    hub.reset();
    juce::Logger::writeToLog ("Stopped");
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Logger::setCurrentLogger (nullptr);
}

void HubApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    if (hub == nullptr)
        return;

    const auto request = hub::security::parseCommandLine (hub::security::splitCommandLine (commandLine));

    if (request.mode == hub::security::StartRequest::refused || request.background)
        return;

    showMainWindow();

    if (request.mode == hub::security::StartRequest::openLink)
        hub->handleLink (request.link);
    else
        juce::Logger::writeToLog ("Another start asked for the window");
}

void HubApplication::systemRequestedQuit()
{
    quit();
}
