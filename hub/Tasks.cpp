#include "config/Config.h"
#include "hub/Download.h"
#include "hub/Hub.h"
#include "hub/PartialDownload.h"
#include "hub/TaskBuilders.h"
#include "hub/Texts.h"
#include "platform/Platform.h"
#include "platform/ReleaseCheck.h"
#include "platform/Security.h"

#include <cmath>
#include <limits>

namespace hub
{
namespace
{
juce::File partialFileOf (const juce::File& installer)
{
    return PartialDownload::partialFileOf (installer);
}

/** The release a task's partial file must belong to before its bytes are kept. */
PartialDownload releaseOf (const Task& task)
{
    PartialDownload r;
    r.product = task.product;
    r.version = task.version;
    r.sha256 = task.sha256;
    r.size = task.size;
    return r;
}

/** True when a task other than `code`'s that is still under way works on `file`. */
bool heldByAnother (const std::map<juce::String, Task>& tasks, const juce::String& code, const juce::File& file)
{
    for (const auto& [other, task] : tasks)
        if (other != code && task.state != Task::failed && task.file == file)
            return true;

    return false;
}
} // namespace

void Hub::install (const juce::String& code)
{
    const auto p = product (code);

    if (! p.has_value() || ! p->release.has_value() || p->status == Product::Status::comingSoon)
        return;

    if (const auto it = tasks.find (code); it != tasks.end() && it->second.state != Task::failed)
        return;

    tasks[code] = newTask (code, Task::queued);
    noteRequest();
    sendChangeMessage();

    beginDownload (code);
}

void Hub::beginDownload (const juce::String& code)
{
    const auto it = tasks.find (code);

    if (it == tasks.end())
        return;

    const auto asked = it->second;
    const auto body = object ({ { "product", code }, { "platform", platform::name() } });

    api.run ([client = &api, body]
             { return client->post ("download", body); },
             [this, token = alive, code, asked] (const ApiResult& result)
             {
                 if (token->load())
                     downloadAnswered (code, asked, result);
             });
}

void Hub::downloadAnswered (const juce::String& code, const Task& asked, const ApiResult& result)
{
    setOnline (result.error != "network");

    // An answer to a request of a task that has since been cancelled (and perhaps replaced by
    // a new one) belongs to nobody.
    const auto it = tasks.find (code);

    if (it == tasks.end() || it->second.state != Task::queued || it->second.startedAt != asked.startedAt)
        return;

    if (! result.succeeded())
        return fail (code, describe (result, {}), result.error, causeOf (result));

    auto& task = it->second;
    const auto& json = result.json;
    task.url = json["url"].toString();
    task.sha256 = json["sha256"].toString().toLowerCase();
    task.size = security::wholeNumber (json["size"]);
    task.version = json["version"].toString();
    task.signature = json["signature"].toString();
    const auto kid = security::wholeNumber (json["signature_kid"]);
    task.signatureKid = kid > 0 && kid <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t> (kid) : 0;
    task.fileName = json["name"].toString();

    const auto* answer = json.getDynamicObject();
    const auto has = [answer] (const char* key)
    { return answer != nullptr && answer->hasProperty (key); };
    const auto matches = (! has ("product") || json["product"].toString() == code)
                         && (! has ("platform") || json["platform"].toString() == platform::name());

    if (! Api::isAllowedUrl (task.url) || ! security::isHex64 (task.sha256) || task.size <= 0
        || ! security::isValidVersion (task.version) || ! matches
        || ! security::isSafeInstallerFileName (task.fileName, platform::name()))
        return fail (code, tr ("The download address is not safe. Please try again later."));

    if (! releaseSignatureOk (task))
        return fail (code, tr ("The download has no valid Vandrell Audio signature, so it was not installed."));

    // The receipts hold what is installed whether or not the catalog still lists the product.
    const auto receipt = receipts.find (code);
    const auto installed = receipt != receipts.end() ? receipt->second.decisionVersion() : juce::String();

    if (! security::isVersionAcceptable (asked.hubUpdate, task.version, config::version, installed))
        return fail (code, tr ("The offered version is older than the one you have, so it was not installed."));

    const auto folder = asked.hubUpdate ? platform::cacheFolder().getChildFile ("Updates") : settings.installersFolder();

    if (! folder.createDirectory().wasOk() || ! folder.isDirectory())
        return fail (code, tr ("Cannot write to the folder {0}. Check that you may write to your home folder.", { folder.getFullPathName() }));

    const auto file = folder.getChildFile (task.fileName);

    // Two products may ship installers of the same name. Whichever task holds the file first
    // keeps it: another one would delete its partial file, or check, replace or delete the
    // installer while it waits for its job or is being installed.
    if (heldByAnother (tasks, code, file))
        return fail (code, tr (texts::installerNameInUse, { task.fileName }));

    task.file = file;

    // A complete installer from an earlier run is not fetched again, but still checked.
    if (task.file.existsAsFile() && task.file.getSize() == task.size)
    {
        task.state = Task::verifying;
        task.received = task.size;
        sendChangeMessage();
        downloadFinished (code, true);
        return;
    }

    task.state = Task::downloading;
    startTransfer (code);
}

void Hub::startTransfer (const juce::String& code)
{
    const auto it = tasks.find (code);

    if (it == tasks.end())
        return;

    auto& task = it->second;

    // The old transfer stops before its partial file is looked at, so nothing writes into it.
    downloads.erase (code);
    const auto part = partialFileOf (task.file);
    const auto release = releaseOf (task);

    // Bytes of an earlier attempt are kept only for the same signed release, from a server
    // that named the file's version, and only while they are fewer than the release has.
    int64_t kept = 0;
    std::optional<PartialDownload> record;

    if (part.existsAsFile())
    {
        record = PartialDownload::read (part);
        const auto length = part.getSize();

        if (record.has_value() && record->sameRelease (release) && record->validator().isNotEmpty() && length > 0 && length < task.size)
            kept = length;
    }

    if (kept == 0)
        PartialDownload::remove (part);

    // Nothing starts that cannot end on the disk beside the downloads already on their way;
    // a partial file of the same release that cannot go on now stays for a later attempt.
    const auto folder = task.file.getParentDirectory();

    if (const auto problem = lackOfSpace (folder, task.size - kept + downloadMarginBytes + downloadsToComeOn (folder, code)); problem.isNotEmpty())
        return fail (code, problem);

    downloads[code] = kept > 0 ? std::make_unique<Download> (*this, code, task.url, part, task.size, *record, kept)
                               : std::make_unique<Download> (*this, code, task.url, part, task.size, release);

    task.received = kept;
    sendChangeMessage();
}

void Hub::downloadProgress (const juce::String& code, int64_t downloaded, int64_t total)
{
    const auto it = tasks.find (code);

    if (it == tasks.end() || it->second.state != Task::downloading)
        return;

    it->second.received = downloaded;
    it->second.rate.add (clock(), downloaded);

    if (total > 0 && it->second.size < 1)
        it->second.size = total;

    progressChanges.sendChangeMessage();
}

void Hub::downloadFinished (const juce::String& code, bool ok)
{
    std::unique_ptr<Download> transfer;

    if (const auto d = downloads.find (code); d != downloads.end())
    {
        transfer = std::move (d->second);
        downloads.erase (d);
    }

    const auto it = tasks.find (code);

    if (it == tasks.end())
        return;

    auto& task = it->second;
    const auto part = partialFileOf (task.file);
    const auto outcome = transfer != nullptr ? transfer->outcome : Download::Outcome::complete;

    if (transfer != nullptr && transfer->isTransfer)
    {
        // The server did not continue the kept bytes: they go, and the whole file is fetched.
        if (outcome == Download::Outcome::notContinued)
        {
            PartialDownload::remove (part);
            return startTransfer (code);
        }

        // A broken transfer keeps what it has for the next attempt when it can be resumed.
        const auto keepPartial = transfer->resumable && part.existsAsFile() && part.getSize() > 0 && part.getSize() < task.size
                                 && (outcome == Download::Outcome::couldNotStart || outcome == Download::Outcome::interrupted);

        if (! keepPartial && outcome != Download::Outcome::complete)
            PartialDownload::remove (part);

        if (outcome == Download::Outcome::tooLarge)
            return fail (code, tr ("The downloaded file is damaged (its checksum does not match). Please try again."));

        if (outcome == Download::Outcome::couldNotStart)
            return fail (code, tr ("The download could not start. Check the internet connection."), {}, Cause::connection);

        if (outcome == Download::Outcome::writeFailed)
        {
            const auto folder = task.file.getParentDirectory().getFullPathName();
            return fail (code, tr ("Cannot write to the folder {0}. Check that you may write to your home folder.", { folder }));
        }

        // Only the bytes that were hashed as they arrived may become the installer.
        if (! ok || ! part.existsAsFile())
        {
            if (! keepPartial)
                PartialDownload::remove (part);

            return fail (code, tr ("The download was interrupted. Check the internet connection and try again."), {}, Cause::connection);
        }

        PartialDownload::recordFileOf (part).deleteFile();

        if (! task.file.deleteFile() || ! part.moveFileTo (task.file))
        {
            part.deleteFile();
            const auto folder = task.file.getParentDirectory().getFullPathName();
            return fail (code, tr ("Cannot write to the folder {0}. Check that you may write to your home folder.", { folder }));
        }
    }
    else
    {
        // No transfer ran: the complete installer is in place, and a partial file beside it
        // is a leftover that must not replace it.
        PartialDownload::remove (part);

        if (! ok)
            return fail (code, tr ("The download was interrupted. Check the internet connection and try again."));
    }

    task.state = Task::verifying;
    task.received = task.size;
    sendChangeMessage();

    // A fresh transfer was hashed on the way in: the check only compares.
    if (transfer != nullptr && transfer->isTransfer)
        return verified (code, transfer->received == task.size && transfer->sha256 == task.sha256);

    downloads[code] = std::make_unique<Download> (*this, code, task.file, task.size, task.sha256);
}

void Hub::verified (const juce::String& code, bool ok)
{
    const auto it = tasks.find (code);

    if (it == tasks.end() || it->second.state != Task::verifying)
        return;

    auto& task = it->second;

    if (! ok)
    {
        task.file.deleteFile();
        return fail (code, tr ("The downloaded file is damaged (its checksum does not match). Please try again."));
    }

    if (! releaseSignatureOk (task))
    {
        task.file.deleteFile();
        return fail (code, tr ("The download has no valid Vandrell Audio signature, so it was not installed."));
    }

    // The manager's own update leaves the queue here: it runs as its own job.
    if (task.hubUpdate)
        return startHubUpdate (code);

    task.state = Task::ready;
    sendChangeMessage();
    maybeRunJob();
}

bool Hub::releaseSignatureOk (const Task& task) const
{
    return security::releaseDecision ({ task.product, platform::name(), task.version, task.sha256, task.size, task.signature, task.signatureKid })
           != security::ReleaseDecision::rejected;
}

void Hub::fail (const juce::String& code, const juce::String& message, const juce::String& errorCode, Cause cause)
{
    downloads.erase (code);
    auto firstFailure = true;

    if (const auto it = tasks.find (code); it != tasks.end())
    {
        auto& task = it->second;
        task.state = Task::failed;
        task.message = message;
        task.errorCode = errorCode;
        task.failedAt = juce::Time::currentTimeMillis() / 1000;
        task.cause = cause;
        task.retryAt = 0.0;

        // A download the connection broke is tried again by itself for a while; the user
        // hears of it once, not at every attempt.
        if (cause == Cause::connection && ! task.uninstall)
        {
            const auto time = clock();

            // Only attempts that bring nothing count towards giving up: one that took the
            // download further starts the pauses and the bound again.
            if (task.received >= task.furthestReceived + retryProgressBytes)
            {
                task.retries = 0;
                task.failingSince = 0.0;
            }
            task.furthestReceived = std::max (task.furthestReceived, task.received);

            if (task.failingSince <= 0.0)
                task.failingSince = time;

            if (time - task.failingSince < retryLimitMs)
                task.retryAt = time + std::min (longestRetryPauseMs, firstRetryPauseMs * std::pow (2.0, (double) std::min (task.retries, 16)));

            // Told when it first broke, and once more when it is no longer tried by itself.
            firstFailure = ! task.brokeOffTold || task.retryAt <= 0.0;
            task.brokeOffTold = true;
            ++task.retries;
        }
    }

    if (firstFailure)
        notify (message, true, cause);

    sendChangeMessage();
    planConnectionTimer();
    maybeRunJob();
}

void Hub::cancel (const juce::String& code)
{
    const auto it = tasks.find (code);

    if (it == tasks.end() || it->second.state == Task::installing || it->second.state == Task::uninstalling)
        return;

    downloads.erase (code);
    forgetPartial (code);
    tasks.erase (it);
    sendChangeMessage();

    // The cancelled download may have been the last thing the ready tasks waited for.
    maybeRunJob();
}

void Hub::forgetPartial (const juce::String& code)
{
    const auto it = tasks.find (code);

    // A failed task's name may since have been taken by another product's download.
    if (it != tasks.end() && it->second.file != juce::File() && ! heldByAnother (tasks, code, it->second.file))
        PartialDownload::remove (partialFileOf (it->second.file));
}

void Hub::installUpdates()
{
    juce::StringArray codes;

    for (const auto& p : products)
        if (stateOf (p).canStartUpdate())
            codes.add (p.code);

    for (const auto& code : codes)
        install (code);
}

int Hub::failedCount() const
{
    int count = 0;
    for (const auto& [code, task] : tasks)
        if (task.state == Task::failed && ! task.hubUpdate)
            ++count;
    return count;
}

void Hub::retryFailed()
{
    std::vector<std::pair<juce::String, bool>> failed;
    for (const auto& [code, task] : tasks)
        if (task.state == Task::failed && ! task.hubUpdate)
            failed.emplace_back (code, task.uninstall);

    ++jobHolds;
    for (const auto& [code, removal] : failed)
    {
        if (removal)
            uninstall (code);
        else
            install (code);
    }
    --jobHolds;

    maybeRunJob();
}
} // namespace hub
