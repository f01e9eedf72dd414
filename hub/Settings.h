#pragma once

#include <juce_core/juce_core.h>

namespace hub
{
/** The user's choices that survive restarts, kept in "settings.json" in the data folder.

    Every save also republishes the folders in use in the shared locations file, so the
    maker's plug-ins always find the chosen folders.
*/
struct Settings
{
    /** "auto" (follow the system) or the code of a language the manager speaks ("en", "pl"). */
    juce::String language { "auto" };

    /** Start hidden in the menu bar at login; also what the window's close button does. */
    bool launchAtLogin = true;

    /** Keep downloaded installers after a successful installation. */
    bool keepInstallers = false;

    /** The maker's data folder chosen by the user, or empty for the default one. */
    juce::String vandrellFolder;

    /** The VST3 folder chosen by the user, or empty for the standard one. */
    juce::String vst3Folder;

    /** The address of the last successful code request or sign-in. */
    juce::String lastEmail;

    /** Set once the user has seen that the manager keeps running in the menu bar. */
    bool welcomed = false;

    /** The settings file: the data folder's "settings.json". */
    static juce::File file();

    /** The settings in the file; a missing, unreadable or malformed file gives the defaults,
        and a value of the wrong type is converted. */
    static Settings load();

    /** The settings read from JSON text, with the same conversions as load(). */
    static Settings fromJson (const juce::String& text);

    /** The file's text for these settings: the seven keys in order, multi-line, CRLF. */
    juce::String toJson() const;

    /** Replaces the settings file and then rewrites the locations file, whether or not the
        settings could be written; true when the settings file was written. */
    bool save() const;

    /** The chosen data folder when it is an absolute path, else the default one. */
    juce::File vandrellFolderOrDefault() const;

    /** The chosen VST3 folder when it is an absolute path, else the standard one. */
    juce::File vst3FolderOrDefault() const;

    /** True when the VST3 folder in use is the standard one, chosen or not. */
    bool usesStandardVst3Folder() const;

    /** Where downloaded installers are stored; the same whatever the settings say. */
    juce::File installersFolder() const;
};
} // namespace hub
