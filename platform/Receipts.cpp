#include "platform/Receipts.h"

#include "platform/Platform.h"
#include "platform/Security.h"
#include "platform/Versions.h"

#include <sys/stat.h>

namespace hub::receipts
{
namespace
{
// Receipts are a few hundred bytes; anything far larger is not one, and a fifo or device
// dropped into the folder must never block the scan on the message thread.
constexpr juce::int64 maximumReceiptSize = 1024 * 1024;

bool isInsideOneOf (const juce::File& file, const juce::Array<juce::File>& roots)
{
    if (roots.isEmpty())
        return true;

    for (const auto& root : roots)
        if (file.isAChildOf (root))
            return true;
    return false;
}

bool isReadableReceiptFile (const juce::File& file)
{
    struct stat info
    {
    };
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    return S_ISREG (info.st_mode) && info.st_size <= maximumReceiptSize;
}

juce::File absoluteFile (const juce::String& path)
{
    return security::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

std::optional<Receipt> parseText (const juce::String& text,
                                  const juce::Array<juce::File>& allowedRoots,
                                  Receipt::Source source)
{
    const auto json = security::parseJson (text);
    const auto* object = json.getDynamicObject();
    if (object == nullptr)
        return std::nullopt;

    Receipt receipt;
    receipt.source = source;
    receipt.product = json["product"].toString().trim();
    receipt.name = json["name"].toString();
    receipt.version = json["version"].toString().trim();
    receipt.installedAt = json["installed_at"].toString();

    if (source == Receipt::Source::file || source == Receipt::Source::machineRegistry)
    {
        const auto uninstall = json["uninstall"].toString();
        if (uninstall.isNotEmpty())
            if (const auto file = absoluteFile (uninstall); file != juce::File() && isInsideOneOf (file, allowedRoots))
                receipt.uninstaller = file;
    }

    if (source == Receipt::Source::registryFolderFile)
    {
        // Such a receipt is rebuilt from a folder name, so its version has to prove itself.
        if (! security::isValidVersion (receipt.version))
            return std::nullopt;
    }
    else if (auto* components = json["components"].getDynamicObject())
    {
        for (const auto& member : components->getProperties())
        {
            const auto kind = member.name.toString();
            const auto path = member.value.toString();
            if (path.isEmpty() || ! security::isPlainLocalPath (path))
                continue;

            // What the manager may launch must be absolute and, where limited, in a program folder.
            // Kinds are looked up without regard to case, so "APP" is launched like "app".
            if (kind.equalsIgnoreCase ("app") || kind.equalsIgnoreCase ("standalone"))
            {
                const auto file = absoluteFile (path);
                if (file == juce::File() || ! isInsideOneOf (file, allowedRoots))
                    continue;
            }

            receipt.components.set (kind, path);
        }
    }

    const bool codeOk = receipt.product.isNotEmpty()
                        && receipt.product.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-");
    if (! codeOk || receipt.version.isEmpty())
        return std::nullopt;

    return receipt;
}

std::optional<Receipt> parse (const juce::File& file)
{
    return parse (file, {});
}

std::optional<Receipt> parse (const juce::File& file, const juce::Array<juce::File>& allowedRoots)
{
    if (! isReadableReceiptFile (file))
        return std::nullopt;

    auto receipt = parseText (file.loadFileAsString(), allowedRoots, Receipt::Source::file);
    if (receipt)
        receipt->file = file;
    return receipt;
}

ReceiptMap scanFolders (const juce::Array<juce::File>& folders,
                        const juce::Array<juce::File>& allowedRoots,
                        bool needsTrustedOwner,
                        const StopCheck& shouldStop)
{
    ReceiptMap found;

    for (const auto& folder : folders)
    {
        // Name order, so that a tie between equal versions is decided the same way every time.
        auto candidates = folder.findChildFiles (juce::File::findFiles, false, "*.json");
        candidates.sort();

        for (const auto& candidate : candidates)
        {
            if (shouldStop && shouldStop())
                return found;

            if (needsTrustedOwner && ! platform::isOwnedByTrustedAccount (candidate))
                continue;

            auto receipt = parse (candidate, allowedRoots);
            if (! receipt)
                continue;

            if (needsTrustedOwner && candidate.getFileNameWithoutExtension() != receipt->product)
                continue;

            const auto existing = found.find (receipt->product);
            if (existing == found.end())
                found.emplace (receipt->product, std::move (*receipt));
            else if (compareVersions (receipt->version, existing->second.version) == 1)
                existing->second = std::move (*receipt);
        }
    }

    return found;
}

ReceiptMap scan (const juce::Array<juce::File>& receiptFolders,
                 const juce::Array<juce::File>& allowedRoots,
                 const StopCheck& shouldStop)
{
    ReceiptMap result;
    for (const auto& folder : receiptFolders)
    {
        // An earlier folder (the machine's) always wins over a later one (the user's), so a
        // user cannot shadow what an administrator installed.
        for (auto& [code, receipt] : scanFolders ({ folder }, allowedRoots, platform::receiptFolderNeedsTrustedOwner (folder), shouldStop))
            result.emplace (code, std::move (receipt));
    }
    return result;
}

ReceiptMap scan()
{
    return scan (platform::receiptFolders(), platform::programFolders());
}
} // namespace hub::receipts

namespace hub::platform
{
namespace
{
bool isTightAndRootOwned (const juce::String& path, bool wantDirectory)
{
    struct stat info
    {
    };
    if (::lstat (path.toRawUTF8(), &info) != 0)
        return false;

    const bool rightKind = wantDirectory ? S_ISDIR (info.st_mode) : S_ISREG (info.st_mode);
    return rightKind && info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
} // namespace

bool isRootControlledReceipt (const juce::File& file)
{
    const auto machineFolder = receiptFolders().getFirst().getFullPathName();
    const auto path = file.getFullPathName();

    if (machineFolder.isEmpty() || ! path.startsWith (machineFolder + "/") || path.contains ("/../"))
        return false;

    if (! isTightAndRootOwned (path, false))
        return false;

    for (auto folder = file.getParentDirectory(); ! folder.isRoot(); folder = folder.getParentDirectory())
        if (! isTightAndRootOwned (folder.getFullPathName(), true))
            return false;

    return true;
}
} // namespace hub::platform
