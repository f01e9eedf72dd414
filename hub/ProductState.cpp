/*
 * Condenses a product's records and its task into one value that can be compared with an earlier
 * one. productState sets the facts about the product first and adds activity, progress and message
 * only when a task exists. Nothing is kept between calls, so a changed record shows only after a
 * new call.
 */
#include "hub/ProductState.h"

#include <tuple>

namespace hub
{
namespace
{
// The order decides: a product marked coming soon stays so even with a receipt, and a receipt
// outranks a mere offer.
ProductState::Standing standingOf (const Product& product)
{
    using Standing = ProductState::Standing;

    if (product.status == Product::Status::comingSoon)
        return Standing::comingSoon;
    if (product.receipt.has_value())
        return product.updateAvailable() ? Standing::updateAvailable : Standing::installed;
    return product.release.has_value() ? Standing::notInstalled : Standing::unavailable;
}

ProductState::Activity activityOf (const Task& task)
{
    using Activity = ProductState::Activity;

    // Must precede the switch, which knows only plain failure. With retryAt at 12.5 the task
    // counts as retrying, hence busy; at 0.0 it has failed.
    if (task.state == Task::failed && task.retryAt > 0.0)
        return Activity::retrying;

    switch (task.state)
    {
        case Task::queued:
            return Activity::preparing;
        case Task::downloading:
            return Activity::downloading;
        case Task::verifying:
            return Activity::checking;
        case Task::ready:
            return Activity::waiting;
        case Task::installing:
            return Activity::installing;
        case Task::uninstalling:
            return Activity::uninstalling;
        case Task::failed:
            return Activity::failed;
    }
    return Activity::failed;
}

// The tuple holds references into s, so it must not outlive it.
auto factsOf (const ProductState& s)
{
    return std::tie (s.standing, s.installed, s.updateAvailable, s.launchable, s.staffOnly, s.installedVersion,
                     s.offeredVersion, s.offeredSize, s.activity, s.wait, s.uninstall, s.received, s.size, s.bytesPerSecond, s.secondsLeft, s.stalled, s.message, s.offline);
}
} // namespace

double ProductState::downloadFraction() const noexcept
{
    // A size of 0 would divide by zero. 50 of 200 gives 0.25; 300 of 200 is held at 1.
    return size >= 1 ? juce::jlimit (0.0, 1.0, (double) received / (double) size) : 0.0;
}

bool ProductState::operator== (const ProductState& other) const
{
    return factsOf (*this) == factsOf (other);
}

ProductState productState (const Product& product, const Task* task, ProductState::Wait installWait, bool online)
{
    ProductState s;
    s.offline = ! online;
    s.standing = standingOf (product);
    s.installed = product.receipt.has_value();
    s.updateAvailable = product.updateAvailable();
    // Whether the application is there takes a look at the disk: only where it counts.
    s.launchable = s.standing == ProductState::Standing::installed && product.type == "app" && product.receipt->appFile() != juce::File();
    s.staffOnly = product.status == Product::Status::hidden;
    if (product.receipt.has_value())
        s.installedVersion = product.receipt->version;
    if (product.release.has_value())
    {
        s.offeredVersion = product.release->version;
        s.offeredSize = product.release->size;
    }

    // Without a task the remaining members keep their defaults, such as secondsLeft at -1.
    if (task == nullptr)
        return s;

    s.activity = activityOf (*task);
    s.uninstall = task->uninstall;
    if (s.activity == ProductState::Activity::waiting)
        s.wait = task->uninstall ? ProductState::Wait::uninstallTurn : installWait;
    s.received = task->received;
    s.size = task->size;
    // Stalling is tested first, so a stalled download gets no speed even if its rate counts as
    // stable.
    if (s.activity == ProductState::Activity::downloading && task->rate.isStalled())
    {
        s.stalled = true;
    }
    else if (s.activity == ProductState::Activity::downloading && task->rate.isStable())
    {
        s.secondsLeft = task->rate.secondsLeft (task->size - task->received);
        // A negative time means no estimate, so the speed is withheld too.
        s.bytesPerSecond = s.secondsLeft >= 0 ? task->rate.bytesPerSecond() : 0.0;
    }
    if (s.activity == ProductState::Activity::failed || s.activity == ProductState::Activity::retrying)
        s.message = task->message;
    return s;
}
} // namespace hub
