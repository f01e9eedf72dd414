#include "hub/Hub.h"

#include <cmath>

namespace hub
{
Cause Hub::causeOf (const ApiResult& result)
{
    if (result.error == "network")
        return Cause::connection;

    if (result.error == "invalid_session" || result.error == "machine_mismatch")
        return Cause::session;

    return Cause::other;
}

void Hub::setOnline (bool reachable)
{
    const auto was = online;
    online = reachable;

    if (was != reachable)
        juce::Logger::writeToLog (reachable ? "Connection: online" : "Connection: offline");

    if (was && ! reachable)
    {
        probes = 0;
        nextProbeAt = clock() + firstProbePauseMs;
    }
    else if (! was && reachable)
    {
        connectionReturned();
    }

    planConnectionTimer();
}

void Hub::connectionReturned()
{
    // What the connection broke is over: its toasts go and its downloads start again.
    if (notices.removeIf ([] (const Notice& n)
                          { return n.cause == Cause::connection; })
        > 0)
        sendChangeMessage();

    const auto time = clock();

    for (auto& [code, task] : tasks)
        if (task.state == Task::failed && task.cause == Cause::connection && ! task.uninstall)
            task.retryAt = time;
}

void Hub::clearStaleErrors()
{
    notices.removeIf ([] (const Notice& n)
                      { return n.cause != Cause::other; });

    // A task the old session's refusal ended has nothing more to say; one the connection
    // broke is tried again once the server answers.
    for (auto it = tasks.begin(); it != tasks.end();)
    {
        if (it->second.state == Task::failed && it->second.cause == Cause::session)
            it = tasks.erase (it);
        else
            ++it;
    }
}

void Hub::connectionTick()
{
    const auto time = clock();

    // While offline the server is asked again and again, each time after a longer pause,
    // so the manager is back soon after it is; a refresh already on its way is the check.
    // Signed out there is nothing to refresh, and the sign-in screen must know as well.
    if (! online && time >= nextProbeAt)
    {
        if (phase == Phase::signedIn)
            refresh();
        else
            probeServer();
        ++probes;
        nextProbeAt = time + std::min (longestProbePauseMs, firstProbePauseMs * std::pow (2.0, (double) std::min (probes, 16)));
    }

    if (online)
    {
        juce::StringArray due;

        for (const auto& [code, task] : tasks)
            if (task.state == Task::failed && task.retryAt > 0.0 && task.retryAt <= time)
                due.add (code);

        for (const auto& code : due)
        {
            const auto failed = tasks[code];

            // The manager's own update starts again as it started, the products as theirs.
            if (failed.hubUpdate)
                updateHub();
            else
                install (code);

            // The new attempt carries on the old one's count, so the retries stay bounded.
            if (const auto it = tasks.find (code); it != tasks.end() && it->second.state != Task::failed)
            {
                it->second.retries = failed.retries;
                it->second.failingSince = failed.failingSince;
                it->second.brokeOffTold = failed.brokeOffTold;
                it->second.furthestReceived = failed.furthestReceived;
            }
            else if (it != tasks.end() && it->second.startedAt == failed.startedAt)
            {
                // The product has left the catalog (or the manager's update its offer):
                // nothing to retry.
                it->second.retryAt = 0.0;
            }
        }
    }

    planConnectionTimer();
}

void Hub::probeServer()
{
    if (probing)
        return;

    // Any answer of the server will do: without a session it refuses the account, and that
    // is an answer. Only whether it came is taken from it.
    probing = true;
    api.run ([client = &api]
             { return client->get ("account"); },
             [this] (const ApiResult& result)
             {
                 probing = false;
                 const auto was = online;
                 setOnline (result.error != "network");
                 if (online != was)
                     sendChangeMessage();
             });
}

void Hub::planConnectionTimer()
{
    // Nothing runs while online and idle: the timer only lives while something waits.
    auto next = 0.0;

    if (! online)
        next = nextProbeAt;

    if (online)
        for (const auto& [code, task] : tasks)
            if (task.state == Task::failed && task.retryAt > 0.0 && (next <= 0.0 || task.retryAt < next))
                next = task.retryAt;

    if (next <= 0.0)
        return connectionTimer.stopTimer();

    connectionTimer.startTimer (juce::jmax (10, (int) std::ceil (next - clock())));
}
} // namespace hub
