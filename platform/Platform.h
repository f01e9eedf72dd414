#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
class Component;
}

/** Where things live on this computer and the few system services the manager touches.

    Every function is free of state and may be called from any thread: they only compute
    paths or touch the file system.
*/
namespace hub::platform
{
//==============================================================================
// Folders and files

/** The platform name sent with download requests and signed into every release: "mac". */
juce::String name();

/** The user's Library folder: the home folder's "Library". */
juce::File userLibraryFolder();

/** The manager's own data: settings, the library cache, the installed-by-hub record. */
juce::File dataFolder();

/** The manager's cache: downloaded installers, updates, pictures. */
juce::File cacheFolder();

/** The maker's shared data folder when the user chose none. */
juce::File defaultVandrellFolder();

/** Where applications are installed. */
juce::File programsFolder();

/** The system's VST3 folder, the one every host scans. */
juce::File standardVst3Folder();

/** The file that tells the maker's plug-ins where their data lives; shared by all of the
    maker's software, so it sits one level above dataFolder(). */
juce::File locationsFile();

/** The folders that hold installation receipts: the machine folder first, then the user's. */
juce::Array<juce::File> receiptFolders();

/** The manager's log file, "manager.log" in the user's Logs folder. */
juce::File logFile();

/** The per-user launch agent that starts the manager at login. */
juce::File launchAgentFile();

//==============================================================================
// Writing files

/** Replaces a file's content with UTF-8 text (CRLF line ends unless told otherwise, no
    byte-order mark).

    The text goes to a hidden file beside the target, reaches the disk, and is then renamed
    over the target, so a crash leaves either the old file or the new one, never a truncated
    one. Creates the parent folder if needed. True when the new content is in place.
*/
bool replaceFileText (const juce::File& file, const juce::String& text, const char* lineEnd = "\r\n");

/** Replaces a file's content with size bytes from data, as replaceFileText does: through a
    hidden file beside it, renamed over it only once every byte is on the disk. */
bool replaceFileData (const juce::File& file, const void* data, size_t size);

/** Hands the pages the allocator holds free back to the system. A refresh frees a few MB
    at once (the answer's text, its parsed tree, the TLS state of the connection) in the
    middle of heaps that would otherwise keep them resident for as long as the manager runs. */
void giveBackFreeMemory();

/** Publishes the two folders in use for the maker's other software; the file is rewritten
    only when its text changes. A failed write is ignored (the next save tries again). */
void writeLocations (const juce::File& vandrellFolder, const juce::File& vst3Folder);

/** Writes the login agent for the running executable, or deletes it. launchd reads it at
    the next login; nothing is loaded at once. */
void setLaunchAtLogin (bool on);

/** The agent property list that starts this executable hidden at login. */
juce::String launchAgentText (const juce::String& label, const juce::File& executable);

/** Moves the data folder of an earlier version ("Hub" beside "Manager") into place when
    there is no data folder yet. Failures are ignored. */
void moveEarlierData();

//==============================================================================
// System services

/** This computer's name as the server should show it: the host name without ".local". */
juce::String computerName();

/** The host name rule of computerName(): a trailing ".local" goes; an empty name becomes
    "Computer". */
juce::String computerNameFromHostName (const juce::String& hostName);

/** "macOS" and the system's product version, e.g. "macOS 14.5". */
juce::String systemName();

/** Registers the link scheme with the system; the application's packaging does it here. */
void registerLinkHandler();

/** Gives the window a dark title bar where the system needs asking; nothing here. */
void useDarkTitleBar (juce::Component& window);

//==============================================================================
// Questions whose answer is fixed on this system (callers still ask them)

/** Whether another program holds the file open; this system never locks them. */
bool isFileInUse (const juce::File& file);

/** Whether the file belongs to an account that only administrators control. */
bool isOwnedByTrustedAccount (const juce::File& file);

/** Whether receipts in this folder are only believed when a trusted account owns them. */
bool receiptFolderNeedsTrustedOwner (const juce::File& folder);

/** The folders in which an uninstaller may live; none here (receipts name no uninstaller). */
juce::Array<juce::File> programFolders();
} // namespace hub::platform
