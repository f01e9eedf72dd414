#include "hub/SupportReport.h"

#include "config/Config.h"
#include "hub/Hub.h"
#include "hub/Texts.h"
#include "platform/Platform.h"

#include <regex>

namespace hub
{
namespace
{
const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

juce::String stateName (Task::State state)
{
    switch (state)
    {
        case Task::queued:       return "queued";
        case Task::downloading:  return "downloading";
        case Task::verifying:    return "verifying";
        case Task::ready:        return "ready";
        case Task::installing:   return "installing";
        case Task::uninstalling: return "uninstalling";
        case Task::failed:       return "failed";
    }

    return "unknown";
}

juce::String taskLine (const Task& task)
{
    juce::String line = (task.uninstall ? "uninstall, " : task.hubUpdate ? "manager update, " : "install, ") + stateName (task.state);

    if (task.version.isNotEmpty())
        line << ", version " << task.version;
    if (task.state == Task::downloading && task.size > 0)
        line << ", " << task.received << " of " << task.size << " bytes";
    if (task.message.isNotEmpty())
        line << ": " << task.message;

    return line;
}

juce::String lastLines (const juce::String& text, int count)
{
    juce::StringArray lines;
    lines.addLines (text);
    lines.removeEmptyStrings (false);
    while (lines.size() > 0 && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);
    if (lines.size() > count)
        lines.removeRange (0, lines.size() - count);
    return lines.joinIntoString ("\n");
}

std::string escapedForPattern (const std::string& text)
{
    static const std::regex special (R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace (text, special, R"(\$&)");
}
} // namespace

juce::String failureDetails (const Product& product, const Task& task)
{
    const auto name = product.name.isNotEmpty() ? product.name : product.code;
    const auto version = task.version.isNotEmpty() ? task.version
                       : task.uninstall && product.receipt.has_value() ? product.receipt->version
                       : product.release.has_value() ? product.release->version
                                                      : juce::String();
    const auto what = task.uninstall             ? tr ("Uninstall")
                    : product.receipt.has_value() ? tr ("Update")
                                                  : tr ("Install");

    juce::StringArray lines;
    lines.add (tr ("Product: {0}", { name + " (" + product.code + ")" }));
    if (version.isNotEmpty())
        lines.add (tr ("Version: {0}", { version }));
    lines.add (tr ("What failed: {0}", { what }));
    lines.add (tr ("Message: {0}", { task.message }));
    if (task.failedAt > 0)
        lines.add (tr ("Time: {0}", { juce::Time (task.failedAt * 1000).toISO8601 (true) }));
    if (task.errorCode.isNotEmpty())
        lines.add (tr ("Error code: {0}", { task.errorCode }));
    lines.add ("Vandrell Audio Manager " + juce::String (config::version));
    return lines.joinIntoString ("\n");
}

juce::String maskedEmail (const juce::String& address)
{
    const auto at = address.indexOfChar ('@');
    if (at < 0)
        return ellipsis;

    return (at > 0 ? address.substring (0, 1) : juce::String()) + ellipsis + address.substring (at);
}

juce::String withoutSecrets (const juce::String& text, const juce::StringArray& knownSecrets)
{
    auto cleaned = text;
    for (const auto& secret : knownSecrets)
        if (secret.isNotEmpty())
            cleaned = cleaned.replace (secret, secret.containsChar ('@')                            ? maskedEmail (secret)
                                               : secret.startsWith (config::sessionTokenPrefix) ? config::sessionTokenPrefix + ellipsis
                                                                                                : ellipsis);

    // Tokens, codes and addresses the Hub no longer knows of may still stand in old log lines.
    static const std::regex token ("(^|[^A-Za-z0-9_])" + escapedForPattern (config::sessionTokenPrefix) + "[!-~]+");
    static const std::regex code ("(^|[^0-9])[0-9]{6}(?![0-9])");
    static const std::regex email (R"(([A-Za-z0-9])[A-Za-z0-9._%+-]*@([A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+))");

    const auto mark = ellipsis.toStdString();
    auto bytes = cleaned.toStdString();
    bytes = std::regex_replace (bytes, token, "$1" + std::string (config::sessionTokenPrefix) + mark);
    bytes = std::regex_replace (bytes, code, "$1######");
    bytes = std::regex_replace (bytes, email, "$1" + mark + "@$2");
    return juce::String::fromUTF8 (bytes.c_str());
}

juce::String supportReport (const Hub& hub, const ReportFacts& facts)
{
    juce::String r;
    const auto section = [&r] (const juce::String& title)
    { r << "\n== " << title << " ==\n"; };

    r << "Vandrell Audio Manager support report\n";
    r << "Written: " << facts.time.toISO8601 (true) << "\n";
    r << "Version: " << config::version << " (built " << __DATE__ << ")\n";
    r << "System: " << facts.system << "\n";

    section ("Account");
    if (hub.phase == Hub::Phase::signedIn)
        r << "Signed in as " << maskedEmail (hub.account.email) << (hub.account.staff ? " (staff)" : "") << "\n";
    else
        r << "Signed out\n";
    r << "Connection: " << (hub.online ? "online" : "offline") << "\n";
    if (hub.lastSync > 0)
        r << "Library checked: " << juce::Time (hub.lastSync * 1000).toISO8601 (true) << "\n";

    section ("Folders");
    for (const auto& key : facts.folders.getAllKeys())
    {
        const juce::File folder (facts.folders[key]);
        r << key << ": " << folder.getFullPathName();
        auto existing = folder;
        while (! existing.exists() && existing.getParentDirectory() != existing)
            existing = existing.getParentDirectory();
        r << " (" << existing.getBytesFreeOnVolume() << " bytes free)\n";
    }

    section ("Settings");
    auto settings = hub.settings;
    settings.lastEmail = settings.lastEmail.isNotEmpty() ? maskedEmail (settings.lastEmail) : juce::String();
    r << settings.toJson().replace ("\r\n", "\n").trimEnd() << "\n";

    section ("Products");
    for (const auto& p : hub.products)
    {
        r << p.code << " (" << p.name << "): ";
        r << (p.receipt.has_value() ? "installed " + p.receipt->version + " (receipt " + p.receipt->file.getFullPathName() + ")" : juce::String ("not installed"));
        if (p.release.has_value())
            r << ", offered " << p.release->version;
        else
            r << (p.status == Product::Status::comingSoon ? ", coming soon" : ", no release for this system");
        if (const auto task = hub.task (p.code))
            r << "; task: " << taskLine (*task);
        r << "\n";
    }

    section ("Last failed server calls");
    const auto failures = hub.api.recentFailures();
    if (failures.empty())
        r << "none\n";
    for (const auto& f : failures)
        r << f.time.toISO8601 (true) << " " << f.resource << ": " << (f.status > 0 ? "HTTP " + juce::String (f.status) + " " : juce::String()) << f.error
          << (f.message.isNotEmpty() ? " (" + f.message + ")" : juce::String()) << "\n";

    section ("Log (last " + juce::String (reportLogLines) + " lines)");
    r << lastLines (facts.log, reportLogLines) << "\n";

    return withoutSecrets (r, { hub.api.session(), hub.account.email, hub.settings.lastEmail });
}

ReportFacts currentReportFacts (const Hub& hub)
{
    ReportFacts facts;
    facts.time = juce::Time::getCurrentTime();
    facts.system = platform::systemName();

    // The log is cut back to half a megabyte at each start; read no more than that of it.
    const auto log = platform::logFile();
    if (log.getSize() <= 4 * 1024 * 1024)
        facts.log = log.loadFileAsString();

    facts.folders.set ("Manager data", platform::dataFolder().getFullPathName());
    facts.folders.set ("Downloads", hub.settings.installersFolder().getFullPathName());
    facts.folders.set ("Vandrell Audio folder", hub.settings.vandrellFolderOrDefault().getFullPathName());
    facts.folders.set ("VST3 folder", hub.settings.vst3FolderOrDefault().getFullPathName());
    facts.folders.set ("Applications", platform::programsFolder().getFullPathName());
    facts.folders.set ("Log", log.getFullPathName());
    return facts;
}

bool saveSupportReport (const Hub& hub, const juce::File& file)
{
    return file != juce::File() && file.replaceWithText (supportReport (hub, currentReportFacts (hub)), false, false, "\n");
}
} // namespace hub
