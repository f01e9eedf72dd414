#include "hub/SupportReport.h"

#include "config/Config.h"
#include "hub/Hub.h"
#include "hub/Texts.h"
#include "platform/Platform.h"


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

    // A line of a link or an answer from outside can be as long as it likes; what support
    // reads of it is its start.
    for (auto& line : lines)
        if (line.length() > reportLineCharacters)
            line = line.substring (0, reportLineCharacters) + ellipsis + " (" + juce::String (line.length()) + " characters)";
    return lines.joinIntoString ("\n");
}

// The masks below read the text once from start to end: the report holds whatever the log
// holds, and a link from outside can put tens of thousands of characters on one line.
bool isWordByte (unsigned char c) { return juce::CharacterFunctions::isLetterOrDigit ((char) c) || c == '_'; }
bool isTokenByte (unsigned char c) { return c >= '!' && c <= '~'; }
bool isDigitByte (unsigned char c) { return c >= '0' && c <= '9'; }
// A letter of any script counts in an address: "łukasz@łódź.pl" is one too.
bool isLabelByte (unsigned char c) { return c >= 0x80 || juce::CharacterFunctions::isLetterOrDigit ((char) c) || c == '-'; }
bool isLocalByte (unsigned char c) { return isLabelByte (c) || c == '.' || c == '_' || c == '%' || c == '+'; }

/** True when the token at `at` follows no word character: "%20" before it, as a link
    escapes a space, is no word either. */
bool startsAfterABoundary (const std::string& text, size_t at)
{
    if (at == 0 || ! isWordByte ((unsigned char) text[at - 1]))
        return true;

    return at >= 3 && text[at - 3] == '%' && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[at - 2]) >= 0 && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[at - 1]) >= 0;
}

/** Every session token after a non-word character (or at the start) becomes the prefix and
    an ellipsis; the token runs to the next space or control character. */
std::string withoutTokens (const std::string& text, const std::string& prefix, const std::string& mark)
{
    if (prefix.empty())
        return text;

    std::string out;
    out.reserve (text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const auto at = text.find (prefix, i);
        if (at == std::string::npos)
            break;

        const auto after = at + prefix.size();
        const auto startsAToken = startsAfterABoundary (text, at) && after < text.size() && isTokenByte ((unsigned char) text[after]);
        if (! startsAToken)
        {
            out.append (text, i, after - i);
            i = after;
            continue;
        }

        out.append (text, i, at - i).append (prefix).append (mark);
        i = after;
        while (i < text.size() && isTokenByte ((unsigned char) text[i]))
            ++i;
    }
    out.append (text, i, std::string::npos);
    return out;
}

/** Every run of exactly six digits (a sign-in code) becomes "######". */
std::string withoutCodes (const std::string& text)
{
    auto out = text;
    for (size_t i = 0; i < out.size();)
    {
        if (! isDigitByte ((unsigned char) out[i]))
        {
            ++i;
            continue;
        }

        auto end = i;
        while (end < out.size() && isDigitByte ((unsigned char) out[end]))
            ++end;
        if (end - i == 6)
            out.replace (i, 6, "######");
        i = end;
    }
    return out;
}

/** The end of a domain of two labels or more ("studio.example") starting at from, or from
    itself when none starts there. */
size_t domainEnd (const std::string& text, size_t from)
{
    auto labelEnd = [&text] (size_t i)
    {
        while (i < text.size() && isLabelByte ((unsigned char) text[i]))
            ++i;
        return i;
    };

    auto end = labelEnd (from);
    if (end == from)
        return from;

    int labels = 1;
    while (end + 1 < text.size() && text[end] == '.' && isLabelByte ((unsigned char) text[end + 1]))
    {
        end = labelEnd (end + 1);
        ++labels;
    }
    return labels >= 2 ? end : from;
}

/** Every e-mail address, with its "@" as it stands or escaped in a link ("%40"), keeps the
    first character of its local part and its domain. */
std::string withoutAddresses (const std::string& text, const std::string& mark)
{
    // No local part is longer than this; looking no further back keeps the scan linear.
    constexpr size_t longestLocalPart = 64;

    std::string out;
    out.reserve (text.size());
    size_t copied = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto separator = text[i] == '@' ? 1
                             : text[i] == '%' && text.compare (i, 3, "%40") == 0 ? 3
                                                                                : 0;
        if (separator == 0)
            continue;

        const auto end = domainEnd (text, i + (size_t) separator);
        if (end == i + (size_t) separator)
            continue;

        // The local part: the characters an address may hold, back from the separator.
        auto start = i;
        while (start > copied && i - start < longestLocalPart && isLocalByte ((unsigned char) text[start - 1]))
            --start;
        while (start < i && ! (juce::CharacterFunctions::isLetterOrDigit (text[start]) || (unsigned char) text[start] >= 0xc0))
            ++start;
        if (start == i)
            continue;

        auto first = start + 1;
        while (first < i && ((unsigned char) text[first] & 0xc0) == 0x80)
            ++first;

        out.append (text, copied, first - copied).append (mark).append (text, i, end - i);
        copied = end;
        i = end - 1;
    }
    out.append (text, copied, std::string::npos);
    return out;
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
    // Tokens the Hub no longer knows of may still stand in old log lines; a whole run that
    // starts like a token goes, even where a known token is only its start.
    const auto mark = ellipsis.toStdString();
    auto cleaned = juce::String::fromUTF8 (withoutTokens (text.toStdString(), config::sessionTokenPrefix, mark).c_str());

    // The known secrets before the patterns, which could change part of one so that it is no
    // longer found.
    for (const auto& secret : knownSecrets)
    {
        if (secret.isEmpty())
            continue;

        const auto isAddress = secret.containsChar ('@');
        const auto mask = isAddress                                           ? maskedEmail (secret)
                        : secret.startsWith (config::sessionTokenPrefix) ? config::sessionTokenPrefix + ellipsis
                                                                             : ellipsis;
        // Addresses are the same in any case; links carry them escaped.
        cleaned = cleaned.replace (secret, mask, isAddress);
        if (const auto escaped = juce::URL::addEscapeChars (secret, true); escaped != secret)
            cleaned = cleaned.replace (escaped, mask, isAddress);
    }

    // Codes and addresses of earlier sessions and of other people.
    auto bytes = withoutCodes (cleaned.toStdString());
    bytes = withoutAddresses (bytes, mark);
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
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
    // The settings file escapes the mask's ellipsis; a reader wants it as it is.
    r << settings.toJson().replace ("\r\n", "\n").replace ("\\u2026", ellipsis).trimEnd() << "\n";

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
    // Masked before the long lines are cut, so no cut leaves half a secret unrecognised.
    const juce::StringArray secrets { hub.api.session(), hub.account.email, hub.settings.lastEmail };
    r << lastLines (withoutSecrets (facts.log, secrets), reportLogLines) << "\n";

    return withoutSecrets (r, secrets);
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
    return file != juce::File() && platform::replaceFileText (file, supportReport (hub, currentReportFacts (hub)), "\n");
}
} // namespace hub
