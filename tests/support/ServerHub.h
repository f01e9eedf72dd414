#pragma once

#include "FakeSessionStore.h"
#include "MacHost.h"
#include "Pump.h"
#include "ReferenceServer.h"
#include "TempHome.h"
#include "hub/Hub.h"
#include "platform/Platform.h"
#include "platform/Receipts.h"
#include "platform/Security.h"

#include <atomic>
#include <memory>
#include <unistd.h>

namespace vandrell::test
{
/** A Hub in a private home, signed in to the reference server with an address of its own (so
    the server's limits per address never meet another test) and holding the catalog. A test
    that needs one of the accounts the server knows beforehand (a staff account sees
    unpublished releases) names its address. */
struct ServerHub
{
    explicit ServerHub (const juce::String& address = {})
    {
        static int count = 0;
        email = address.isNotEmpty() ? address : "pipeline-" + juce::String ((int) getpid()) + "-" + juce::String (++count) + "@example.com";

        if (! ReferenceServer::get().start())
            return;

        bool asked = false;
        hub.requestCode (email, [&asked] (const hub::ApiResult&)
                         { asked = true; });
        pumpUntil ([&asked]
                   { return asked; },
                   20000);
        hub.signIn (email, ReferenceServer::get().lastCodeFor (email), {});
        signedIn = pumpUntil ([this]
                              { return hub.phase == hub::Hub::Phase::signedIn && hub.catalogLoaded && hub.busyCount == 0; },
                              20000);
    }

    /** Waits until the product's task has reached a state, failed or gone. */
    bool waitFor (const juce::String& code, hub::Task::State state, int timeoutMs = 30000)
    {
        return pumpUntil ([this, code, state]
                          {
                              const auto t = hub.task (code);
                              return t.has_value() && (t->state == state || t->state == hub::Task::failed); },
                          timeoutMs);
    }

    /** The product's task message, or empty text. */
    juce::String messageOf (const juce::String& code) const
    {
        const auto t = hub.task (code);
        return t.has_value() ? t->message : juce::String();
    }

    TempHome home;
    hub::Hub hub { std::make_unique<FakeSessionStore>() };
    juce::String email;
    bool signedIn = false;
};

/** Switches the reference server's faults off now and again when it goes, with the server
    running again for the next test should this one have stopped it. */
struct ServerFaults
{
    ServerFaults() { ReferenceServer::get().clearFaults(); }
    ~ServerFaults()
    {
        ReferenceServer::get().start();
        ReferenceServer::get().clearFaults();
    }
};

/** Puts in a runner that installs nothing and answers success; answers the count of its jobs. */
inline std::shared_ptr<std::atomic<int>> fakeRunner (hub::Hub& hub)
{
    auto jobs = std::make_shared<std::atomic<int>> (0);
    hub.jobRunner = [jobs] (const juce::Array<hub::platform::JobItem>& items, const hub::platform::JobProgress&)
    {
        ++*jobs;
        hub::platform::JobResult result { true, {}, {} };
        result.codes.insertMultiple (0, 0, items.size());
        return result;
    };
    return jobs;
}

/** Removes what the demo catalog's packages installed for these products (their receipts in
    both receipt folders and every component they name), now and again when it goes, so one
    test's installs never show in another's. */
struct InstalledProducts
{
    explicit InstalledProducts (juce::StringArray productCodes)
        : codes (std::move (productCodes)) { remove(); }

    ~InstalledProducts() { remove(); }

    void remove() const
    {
        // Only the stand-in host's folders, and only where an installer may put a product.
        if (! MacHost::isInside())
            return;

        for (const auto& folder : hub::platform::receiptFolders())
        {
            for (const auto& code : codes)
            {
                const auto file = folder.getChildFile (code + ".json");

                if (const auto receipt = hub::receipts::parse (file))
                    for (const auto& path : receipt->components.getAllValues())
                        if (hub::security::isAllowedMacUninstallPath (path))
                            juce::File (path).deleteRecursively();

                file.deleteFile();
            }
        }
    }

    juce::StringArray codes;
};
} // namespace vandrell::test
