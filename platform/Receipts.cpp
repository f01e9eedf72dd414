#include "platform/Receipts.h"

#include "platform/Platform.h"
#include "platform/Security.h"
#include "platform/Versions.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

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

bool isReceiptSized (const struct stat& info)
{
    return S_ISREG (info.st_mode) && info.st_size <= maximumReceiptSize;
}

// The text of a receipt file, in a handful of system calls: a thousand receipts are read at
// a time, and the framework's own file reading checks and stats each file several times.
// The path is taken relative to the open folder (AT_FDCWD for the current one), so that a
// scan does not walk the whole path again for every file.
std::optional<juce::String> readReceiptText (int folder, const char* path)
{
    // Look before opening: merely opening a device can make it do something.
    struct stat info
    {
    };
    if (::fstatat (folder, path, &info, 0) != 0 || ! isReceiptSized (info))
        return std::nullopt;

    // Never blocks on a fifo swapped in since, and the check is made again on what was opened.
    const int fd = ::openat (folder, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;

    std::optional<juce::String> text;
    if (::fstat (fd, &info) == 0 && isReceiptSized (info))
    {
        // Room for one byte more than the file holds, so that one read usually ends it; a
        // file that grew since is followed up to one byte past the limit, which refuses it.
        juce::MemoryBlock data ((size_t) info.st_size + 1);
        size_t total = 0;

        for (;;)
        {
            if (total == data.getSize())
                data.setSize (juce::jmin (data.getSize() * 2, (size_t) maximumReceiptSize + 1));

            const auto n = ::read (fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            total += (size_t) n;
            if (total > (size_t) maximumReceiptSize)
                break;
        }

        if (total <= (size_t) maximumReceiptSize)
            text = juce::String::createStringFromData (data.getData(), (int) total);
    }

    ::close (fd);
    return text;
}

/** An open receipt folder and the names of its "*.json" entries, in order of name. */
struct ReceiptFolderListing
{
    std::unique_ptr<DIR, int (*) (DIR*)> dir { nullptr, ::closedir };
    juce::StringArray names;
};

// Lists as the framework would (any case of the extension, hidden entries too); directories
// among them fail the later regular-file check. Listing with the framework costs a stat and
// an access per entry, and sorting whole paths compares the folder's path over and over.
ReceiptFolderListing listReceiptFolder (const juce::File& folder)
{
    ReceiptFolderListing listing;
    listing.dir.reset (::opendir (folder.getFullPathName().toRawUTF8()));
    if (listing.dir == nullptr)
        return listing;

    while (const auto* entry = ::readdir (listing.dir.get()))
    {
        const auto name = juce::String::fromUTF8 (entry->d_name);
        if (! name.containsOnly (".") && ::fnmatch ("*.json", entry->d_name, FNM_CASEFOLD) == 0)
            listing.names.add (name);
    }

    // The order of the whole paths: the folder's part is the same for all of them.
    listing.names.sort (! juce::File::areFileNamesCaseSensitive());
    return listing;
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

    // Made once: each name turned into an identifier is looked up in the framework's shared
    // pool under its lock, which a scan of a thousand receipts would do thousands of times.
    static const struct
    {
        juce::Identifier product { "product" }, name { "name" }, version { "version" }, installedAt { "installed_at" },
            uninstall { "uninstall" }, components { "components" };
    } keys;

    Receipt receipt;
    receipt.source = source;
    receipt.product = json[keys.product].toString().trim();
    receipt.name = json[keys.name].toString();
    receipt.version = json[keys.version].toString().trim();
    receipt.installedAt = json[keys.installedAt].toString();

    const auto uninstall = json[keys.uninstall].toString();
    if (uninstall.isNotEmpty())
        if (const auto file = security::absoluteFile (uninstall); file != juce::File() && isInsideOneOf (file, allowedRoots))
            receipt.uninstaller = file;

    if (auto* components = json[keys.components].getDynamicObject())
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
                const auto file = security::absoluteFile (path);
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
    const auto text = readReceiptText (AT_FDCWD, file.getFullPathName().toRawUTF8());
    if (! text)
        return std::nullopt;

    auto receipt = parseText (*text, allowedRoots, Receipt::Source::file);
    if (receipt)
        receipt->file = file;
    return receipt;
}

namespace
{
// Below this many files a folder is read on the calling thread alone; above it, by a few
// readers side by side: a large library's receipts are thousands of small files, and a
// start waits for them before its first page.
constexpr int filesPerReader = 250;
constexpr int maximumReaders = 4;

/** The receipt in one candidate file of an open folder, or none. */
std::optional<Receipt> readCandidate (const ReceiptFolderListing& listing,
                                      const juce::String& prefix,
                                      const juce::String& name,
                                      const juce::Array<juce::File>& allowedRoots,
                                      bool needsTrustedOwner)
{
    const auto candidate = juce::File::createFileWithoutCheckingPath (prefix + name);
    if (needsTrustedOwner && ! platform::isOwnedByTrustedAccount (candidate))
        return std::nullopt;

    const auto text = readReceiptText (::dirfd (listing.dir.get()), name.toRawUTF8());
    if (! text)
        return std::nullopt;

    auto receipt = parseText (*text, allowedRoots, Receipt::Source::file);
    if (! receipt)
        return std::nullopt;
    receipt->file = candidate;

    if (needsTrustedOwner && candidate.getFileNameWithoutExtension() != receipt->product)
        return std::nullopt;
    return receipt;
}

/** Every candidate of the folder read, in the order of its names; a stop leaves the files
    after the first unread one out, so what is answered is always a run from the first name. */
std::vector<std::optional<Receipt>> readCandidates (const ReceiptFolderListing& listing,
                                                    const juce::String& prefix,
                                                    const juce::Array<juce::File>& allowedRoots,
                                                    bool needsTrustedOwner,
                                                    const StopCheck& shouldStop)
{
    const auto count = listing.names.size();
    std::vector<std::optional<Receipt>> read ((size_t) count);
    std::vector<char> done ((size_t) count, 0);

    // Each reader takes every readers-th name, so all of them finish at about the same time.
    const auto readEvery = [&] (int first, int step)
    {
        for (int i = first; i < count; i += step)
        {
            if (shouldStop && shouldStop())
                return;
            read[(size_t) i] = readCandidate (listing, prefix, listing.names[i], allowedRoots, needsTrustedOwner);
            done[(size_t) i] = 1;
        }
    };

    const auto readers = juce::jlimit (1, maximumReaders, count / filesPerReader);
    std::vector<std::thread> others;
    for (int r = 1; r < readers; ++r)
    {
        try
        {
            others.emplace_back (readEvery, r, readers);
        }
        catch (const std::system_error&)
        {
            // No thread to spare: this one reads that share too, after its own.
            readEvery (r, readers);
        }
    }
    readEvery (0, readers);
    for (auto& other : others)
        other.join();

    const auto firstUnread = std::find (done.begin(), done.end(), 0);
    read.erase (read.begin() + (firstUnread - done.begin()), read.end());
    return read;
}
} // namespace

ReceiptMap scanFolders (const juce::Array<juce::File>& folders,
                        const juce::Array<juce::File>& allowedRoots,
                        bool needsTrustedOwner,
                        const StopCheck& shouldStop)
{
    ReceiptMap found;

    for (const auto& folder : folders)
    {
        // Name order, so that a tie between equal versions is decided the same way every time.
        const auto listing = listReceiptFolder (folder);
        auto read = readCandidates (listing, folder.getFullPathName() + "/", allowedRoots, needsTrustedOwner, shouldStop);
        const auto stopped = read.size() < (size_t) listing.names.size();

        for (auto& receipt : read)
        {
            if (! receipt)
                continue;

            const auto existing = found.find (receipt->product);
            if (existing == found.end())
                found.emplace (receipt->product, std::move (*receipt));
            else if (compareVersions (receipt->version, existing->second.version) == 1)
                existing->second = std::move (*receipt);
        }

        if (stopped)
            return found;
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
