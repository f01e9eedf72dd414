/*
 * Starts task records and copies a task's release facts into job items.
 */
#include "hub/TaskBuilders.h"

namespace hub
{
Task newTask (const juce::String& code, Task::State state)
{
    Task task;
    task.product = code;
    task.state = state;
    // Also tells this task from a later one for the same product: downloadAnswered drops an answer
    // whose startedAt differs.
    task.startedAt = juce::Time::getMillisecondCounterHiRes();
    return task;
}

platform::JobItem installItem (const juce::String& code, const Task& task)
{
    platform::JobItem item;
    item.product = code;
    // newTask leaves the file and release facts unset; downloadAnswered fills them in.
    item.file = task.file;
    item.sha256 = task.sha256;
    item.size = task.size;
    item.version = task.version;
    item.signature = task.signature;
    item.signatureKid = task.signatureKid;
    return item;
}
} // namespace hub
