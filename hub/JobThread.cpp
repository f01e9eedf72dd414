/*
 * Runs one blocking job on its own thread and hands the result over twice: first into a
 * mutex-guarded state that waitForResult reads, then to `then`.
 */
#include "hub/JobThread.h"

#include <chrono>

namespace hub
{
JobThread::JobThread (const juce::String& name,
                      std::function<platform::JobResult()> work,
                      std::function<void (const platform::JobResult&)> then)
{
    thread = std::thread ([state = state, name, work = std::move (work), then = std::move (then)]
                          {
                              juce::Thread::setCurrentThreadName (name);
                              const auto result = work();

                              {
                                  const std::lock_guard<std::mutex> guard (state->lock);
                                  state->result = result;
                              }

                              state->ended.notify_all();

                              // The result is already kept here, so `then` must not destroy the
                              // handle itself: the destructor would join this thread from within
                              // it.
                              if (then)
                                  then (result);
                          });
}

JobThread::~JobThread()
{
    // With the result kept, the thread only has `then` to return from.
    if (waitForResult (0).has_value())
        thread.join();
    else
        thread.detach();
}

std::optional<platform::JobResult> JobThread::waitForResult (int timeoutMs) const
{
    std::unique_lock<std::mutex> guard (state->lock);
    // The predicate is tested before any sleep, so a result kept earlier returns at once, and a
    // timeout of 0 or less just polls, as the destructor does.
    state->ended.wait_for (guard, std::chrono::milliseconds (juce::jmax (0, timeoutMs)), [this]
                           { return state->result.has_value(); });
    return state->result;
}
} // namespace hub
