/*
 * Shows the settings page: a viewport that scrolls one content component, which holds the controls
 * and paints the texts around them. The controls' handlers write into the Hub's settings and save
 * them, and update copies the settings back into the controls, so the Hub stays the one source of
 * truth. update sets labels and visibility before it calls resized, whose layout stores the row
 * and card positions that Content::paint reads. Questions to the disk run as jobs on folderChecks
 * and hand their answers back to the message thread, where a SafePointer guards against a page
 * that has gone.
 */
#include "ui/SettingsView.h"

#include "config/Config.h"
#include "hub/Format.h"
#include "hub/SupportReport.h"
#include "hub/Texts.h"
#include "platform/Platform.h"
#include "ui/CardActions.h"
#include "ui/PageTitles.h"

namespace hub::ui
{
using namespace vandrell::ui;

namespace
{
// resized takes this off the content's width whether or not the bar shows, so the page does not
// reflow when the bar comes or goes.
constexpr int scrollbarThickness = 10;
const char* const productName = "Vandrell Audio Manager";
// The name and version fonts are shared by layout, which measures the texts to decide on stacking,
// and by paint, which draws them.
juce::Font nameFont() { return font (17.0f, 600); }
juce::Font versionFont() { return font (13.5f, 500); }
const char* const audioUnitFolder = "/Library/Audio/Plug-Ins/Components";
const char* const makerFolderName = "Vandrell Audio";
// Stacking moves the buttons down and the texts up by this much. In the card of 132 the texts then
// span 18 to 64 and the tallest buttons 72 to 108, so the two rows stay apart.
constexpr int stackedShift = 24;
constexpr float versionTextX = 106.0f; // from the version card's left edge, right of the icon

// The language control offers "Automatic" first, then every language in the list's order.
int languageIndex (const juce::String& code)
{
    // The list position is shifted by one because entry 0 is "Automatic": the language at i = 2
    // has index 3.
    for (size_t i = 0; i < texts::languageCount; ++i)
        if (code == texts::languages[i]->code)
            return (int) i + 1;
    // "auto" and a code that is not in the list both end here and show as "Automatic".
    return 0;
}

juce::String languageCodeAt (int index)
{
    // The reverse of languageIndex. Index 3 reads languages[2], and an index outside the list
    // gives "auto" instead of reading past the table.
    return index >= 1 && index <= (int) texts::languageCount ? juce::String (texts::languages[index - 1]->code) : juce::String ("auto");
}

juce::StringArray languageChoices()
{
    // The order must match languageIndex and languageCodeAt, which work by position. The language
    // names come straight from the table, while "Automatic" is translated and so changes with the
    // language.
    juce::StringArray choices { tr ("Automatic") };
    for (size_t i = 0; i < texts::languageCount; ++i)
        choices.add (juce::String::fromUTF8 (texts::languages[i]->name));
    return choices;
}

/** A row's title and, under it, a description of at most two lines. */
void paintRow (juce::Graphics& g, const juce::String& title, const juce::String& description, float x, float y, float width)
{
    g.setColour (colour::text);
    g.setFont (font (15.0f, 600));
    g.drawText (title, juce::Rectangle<float> (x, y, width, 22.0f), juce::Justification::centredLeft, true);

    if (description.isEmpty())
        return;

    g.setColour (colour::text3);
    g.setFont (font (13.5f, 500));
    // The minimum scale of 1 stops JUCE from squeezing the letters to make a long translation fit;
    // what does not fit in two lines is cut short.
    g.drawFittedText (description, juce::Rectangle<float> (x, y + 22.0f, width, 36.0f).toNearestInt(), juce::Justification::topLeft, 2, 1.0f);
}
} // namespace

SettingsView::SettingsView (hub::Hub& h)
    : hub (h)
{
    // The false keeps ownership here: content is a member, and the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    // The page's controls take the focus; a focused viewport shows nothing where the keyboard is.
    viewport.setWantsKeyboardFocus (false);
    viewport.setScrollBarThickness (scrollbarThickness);
    addAndMakeVisible (viewport);

    // With this on, a switch flips before its onClick runs, so the handlers below read the new
    // state.
    launchSwitch.setClickingTogglesState (true);
    keepSwitch.setClickingTogglesState (true);

    for (auto* b : { &folderChange, &folderDefault, &vst3Change, &vst3Standard, &checkButton, &updateButton, &supportButton, &logButton, &reportButton })
        b->compact = true;

    for (auto* c : std::initializer_list<juce::Component*> { &languageChoice, &launchSwitch, &keepSwitch, &folderChange, &folderDefault, &vst3Change, &vst3Standard, &checkButton, &updateButton, &supportButton, &logButton, &reportButton })
        content.addAndMakeVisible (c);

    // Beyond saving, a language change also asks the Hub to refresh, which the other settings here
    // do not do.
    languageChoice.onChange = [this] (int index)
    {
        hub.settings.language = languageCodeAt (index);
        hub.saveSettings();
        hub.refresh();
    };
    launchSwitch.onClick = [this]
    {
        hub.settings.launchAtLogin = launchSwitch.getToggleState();
        hub.saveSettings();
    };
    keepSwitch.onClick = [this]
    {
        hub.settings.keepInstallers = keepSwitch.getToggleState();
        hub.saveSettings();
    };
    folderChange.onClick = [this]
    { chooseFolder (false); };
    vst3Change.onClick = [this]
    { chooseFolder (true); };
    // An empty path stands for the default folder, so resetting means clearing the stored value,
    // not writing the default path into it. The VST3 reset works the same way.
    folderDefault.onClick = [this]
    {
        hub.settings.vandrellFolder.clear();
        hub.saveSettings();
    };
    vst3Standard.onClick = [this]
    {
        hub.settings.vst3Folder.clear();
        hub.saveSettings();
    };
    checkButton.onClick = [this]
    { hub.refresh(); };
    updateButton.onClick = [this]
    { hub.updateHub(); };
    supportButton.onClick = [this]
    {
        // The link held by the Hub goes first; the address built from the configured host serves
        // when there is none.
        hub::Hub::openSite (hub.supportLink.isNotEmpty() ? hub.supportLink
                                                         : "https://" + juce::String (config::siteHost) + "/support");
    };

    logButton.onClick = [this]
    { hub.showLog(); };
    reportButton.onClick = [this]
    { chooseReportFile(); };

    // Gives the buttons their labels and the switches their state; until then there is nothing for
    // layout to measure.
    update();
}

void SettingsView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A transfer's progress moves only the update button's fill; its label stays, so the
    // page keeps its layout.
    if (source == &hub.progressChanges)
        return showHubUpdate (updateButton, hub, tr ("Update to {0}", { hub.hubUpdateVersion() }));

    update();
}

// Can be called at any time and as often as needed: it reads the Hub and sets each control from
// it, without writing a setting.
void SettingsView::update()
{
    const auto& s = hub.settings;
    // Rebuilt each time because the entry for "Automatic" follows the language just chosen.
    languageChoice.items = languageChoices();
    languageChoice.selected = languageIndex (s.language);
    languageChoice.repaint();

    // Set without a notification; otherwise showing a setting would run the switch's onClick and
    // save it again.
    launchSwitch.setToggleState (s.launchAtLogin, juce::dontSendNotification);
    keepSwitch.setToggleState (s.keepInstallers, juce::dontSendNotification);

    folderChange.setButtonText (tr ("Change..."));
    vst3Change.setButtonText (tr ("Change..."));
    folderDefault.setButtonText (tr ("Default"));
    vst3Standard.setButtonText (tr ("Standard"));
    checkButton.setButtonText (tr ("Check for updates"));
    showHubUpdate (updateButton, hub, tr ("Update to {0}", { hub.hubUpdateVersion() }));
    supportButton.setButtonText (tr ("Help and support"));
    logButton.setButtonText (tr ("Show the log"));
    reportButton.setButtonText (tr ("Save a support report..."));

    // The reset button is of use only when a folder of the user's own is stored; an empty path is
    // the default already.
    folderDefault.setVisible (s.vandrellFolder.isNotEmpty());
    updateButton.setVisible (hub.hubUpdateVersion().isNotEmpty());
    // macOS hosts look for VST3 plug-ins in fixed places: the row only informs.
    vst3Change.setVisible (false);
    vst3Standard.setVisible (false);

    // Called directly, since the page's size may be unchanged while labels and visible buttons are
    // not, and JUCE would then not call it.
    resized();
    repaint();
    // The row texts are painted by content, which is a component of its own and is repainted
    // explicitly.
    content.repaint();

    // A hidden page does not bother the drives; visibilityChanged catches up when it is shown.
    if (isShowing())
        refreshFreeSpace();
}

void SettingsView::visibilityChanged()
{
    if (isShowing())
    {
        // Zero counts as never read, so opening the page gets round the three-second limit below
        // and asks for fresh figures.
        lastFreeSpaceRead = 0.0;
        refreshFreeSpace();
    }
}

void SettingsView::refreshFreeSpace()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    // update may run many times in a row, and this keeps it from queueing a disk job each time.
    // After a read at 10000 ms, a call at 12000 is dropped and one at 13000 reads again.
    if (lastFreeSpaceRead > 0.0 && now - lastFreeSpaceRead < 3000.0)
        return;

    // Marked when the job is queued, not when it answers, so a slow drive does not collect further
    // jobs within the three seconds.
    lastFreeSpaceRead = now;
    // The paths are collected here, on the message thread, so the job works on copies and leaves
    // the settings alone. paintFolderRow looks the results up by the same full path, so both must
    // build it the same way.
    const juce::StringArray folders { hub.settings.vandrellFolderOrDefault().getFullPathName(), hub.settings.vst3FolderOrDefault().getFullPathName(),
                                      audioUnitFolder, hub::platform::programsFolder().getFullPathName() };

    // A volume may be a slow or sleeping drive: it is asked off the message thread.
    folderChecks.add ([safe = juce::Component::SafePointer<SettingsView> (this), folders, read = hub.volumeOf]
                      {
                          // Runs off the message thread: it uses the captured folders and read
                          // function, and passes the SafePointer on without looking inside it.
                          std::map<juce::String, hub::platform::Volume> volumes;
                          for (const auto& folder : folders)
                              volumes[folder] = read (juce::File (folder));

                          juce::MessageManager::callAsync ([safe, volumes]
                                                           {
                                                               // The page may have been closed while the drive
                                                               // answered; the result is then dropped.
                                                               if (safe == nullptr)
                                                                   return;
                                                               // Replaces the whole map, so figures for a folder
                                                               // that is no longer in use do not linger.
                                                               safe->freeSpace = volumes;
                                                               safe->content.repaint();
                                                           }); });
}

juce::File SettingsView::dataFolderTarget (const juce::File& chosen)
{
    // Picking "/Volumes/Disk" gives "/Volumes/Disk/Vandrell Audio", while picking a folder that
    // already has that name, in any mix of capitals, gives the folder itself. Without this check a
    // second choice would nest one inside the other.
    if (chosen.getFileName().equalsIgnoreCase (makerFolderName))
        return chosen;
    return chosen.getChildFile (makerFolderName);
}

void SettingsView::chooseFolder (bool vst3)
{
    // A folder that has not been created yet cannot be opened in the dialog, so it starts one
    // level up.
    auto start = vst3 ? hub.settings.vst3FolderOrDefault() : hub.settings.vandrellFolderOrDefault();
    if (! start.isDirectory())
        start = start.getParentDirectory();

    // Kept in a member because launchAsync returns at once: the chooser must live until the dialog
    // answers, and a local one would be destroyed here.
    chooser = std::make_unique<juce::FileChooser> (vst3 ? tr ("VST3 plug-in folder") : tr ("Vandrell Audio folder"), start, juce::String(), true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [safe = juce::Component::SafePointer<SettingsView> (this), vst3] (const juce::FileChooser& dialog)
                          {
                              // The dialog can outlast the page, hence the check before the answer
                              // is used.
                              if (safe != nullptr)
                                  safe->folderChosen (vst3, dialog.getResult());
                          });
}

// Tests by really writing a small file, since a folder can exist and still refuse writes. It
// creates the folder and any missing parents on the way, so a successful test leaves the folder
// ready. It touches no member, which lets it run on a background job.
bool SettingsView::canWriteInto (const juce::File& folder)
{
    if (! folder.createDirectory().wasOk() || ! folder.isDirectory())
        return false;

    const auto probe = folder.getChildFile (".hub-write-test");
    if (! probe.replaceWithText ("ok"))
        return false;

    probe.deleteFile();
    return true;
}

void SettingsView::folderChosen (bool vst3, const juce::File& chosen)
{
    // A cancelled dialog gives an empty File, and the setting stays as it was.
    if (chosen == juce::File())
        return;

    if (vst3)
    {
        // The standard folder is stored as an empty path, the same form the reset button leaves,
        // so choosing it by hand and resetting to it mean the same.
        hub.settings.vst3Folder = chosen == hub::platform::standardVst3Folder() ? juce::String() : chosen.getFullPathName();
        hub.saveSettings();
        return;
    }

    // The folder may sit on a slow or sleeping drive: create and test it off the message thread.
    const auto target = dataFolderTarget (chosen);
    // Only the target path goes into the job. The setting changes after the test has passed, back
    // on the message thread, so the old folder stays in force until then.
    folderChecks.add ([safe = juce::Component::SafePointer<SettingsView> (this), target]
                         {
                             const auto ok = canWriteInto (target);
                             juce::MessageManager::callAsync ([safe, target, ok]
                                                              {
                                                                  if (safe == nullptr)
                                                                      return;
                                                                  auto& h = safe->hub;
                                                                  if (! ok)
                                                                  {
                                                                      // On failure the user is told and the stored folder
                                                                      // is left as it was.
                                                                      h.notify (tr ("Cannot write to {0}. Choose another folder.", { target.getFullPathName() }), true);
                                                                      return;
                                                                  }
                                                                  h.settings.vandrellFolder = target == hub::platform::defaultVandrellFolder() ? juce::String() : target.getFullPathName();
                                                                  h.saveSettings();
                                                              }); });
}

// Places the pair from the right edge inwards. With right = 800, a reset button 80 wide goes to
// 720, and a change button 100 wide to 612 after the gap of 8; with the reset hidden the change
// button moves up to the edge. The 34-high buttons start 2 above the 30-high path box, so both
// share one centre line.
void SettingsView::placeFolderButtons (float rowY, HubButton& change, HubButton& reset, int right)
{
    const auto y = (int) (rowY + 22.0f);
    auto x = right;

    if (reset.isVisible())
    {
        x -= reset.idealWidth();
        reset.setBounds (x, y, reset.idealWidth(), 34);
        x -= 8;
    }

    change.setBounds (x - change.idealWidth(), y, change.idealWidth(), 34);
}

// Places the controls and stores the positions Content::paint draws at, then answers the height
// the page needs. Labels and visibility must be settled before it runs, because widths come from
// idealWidth().
int SettingsView::layout (int width)
{
    // Cards keep 40 on each side and stop growing at 880. At a width of 1000, cw is 880 and c, the
    // right edge for controls inside a card, is 40 + 880 - 24 = 896.
    const auto cw = (float) juce::jmin (width - 80, 880);
    const auto c = (int) (40.0f + cw - 24.0f);

    generalArea = { 40.0f, 118.0f, cw, 196.0f };
    languageY = 202.0f;
    startY = 256.0f;
    languageChoice.setBounds (c - 330, 198, 330, 40);
    launchSwitch.setBounds (c - 44, (int) startY + 2, 44, 28);

    const auto locationsTop = generalArea.getBottom() + 18.0f;
    folderY = locationsTop + 84.0f;
    // Rows with a note under the path are 96 apart, as the note ends 80 below the row's y. The
    // programs row has no note, so the next row follows after 74.
    vst3Y = folderY + 96.0f;
    auY = vst3Y + 96.0f;
    programsY = auY + 96.0f;
    keepY = programsY + 74.0f;
    placeFolderButtons (folderY, folderChange, folderDefault, c);
    placeFolderButtons (vst3Y, vst3Change, vst3Standard, c);
    keepSwitch.setBounds (c - 44, (int) keepY + 6, 44, 28);
    // The height follows from the last row, so a new row lengthens the card by itself: 84 + 3 * 96
    // + 74 + 70 = 516.
    locationsArea = { 40.0f, locationsTop, cw, keepY + 70.0f - locationsTop };

    versionArea = { 40.0f, locationsArea.getBottom() + 18.0f, cw, 132.0f };
    const auto cy = versionArea.getCentreY();
    const auto supportW = supportButton.idealWidth();
    // The version card's buttons are placed from right to left: support, then update if visible,
    // then check. That makes checkButton the leftmost, and both the stacking test and
    // versionTextArea rely on it.
    supportButton.setBounds (c - supportW, (int) (cy - 17.0f), supportW, 34);
    auto left = supportButton.getX();

    if (updateButton.isVisible())
    {
        const auto w = updateButton.idealWidth();
        updateButton.setBounds (left - 12 - w, (int) (cy - 18.0f), w, 36);
        left = updateButton.getX() - 10;
    }
    else
    {
        left -= 12;
    }

    const auto checkW = checkButton.idealWidth();
    checkButton.setBounds (left - checkW, (int) (cy - 18.0f), checkW, 36);

    // A narrow window in a language with long labels leaves the name and version no room
    // beside the buttons: the buttons then take a row of their own under the texts.
    const auto textWidth = juce::jmax (nameFont().getStringWidthFloat (productName), versionFont().getStringWidthFloat (versionLine()));
    // Compares the end of the wider text with the first button, less a gap of 16. With the card at
    // 40 and a text 200 wide, the text ends at 40 + 106 + 200 = 346: a button at 350 leaves 334
    // and stacks, one at 362 leaves 346 and does not.
    versionStacked = (float) checkButton.getX() - 16.0f < versionArea.getX() + versionTextX + textWidth;
    if (versionStacked)
        for (auto* b : { &checkButton, &updateButton, &supportButton })
            b->setTopLeftPosition (b->getX(), b->getY() + stackedShift);

    helpArea = { 40.0f, versionArea.getBottom() + 18.0f, cw, 136.0f };
    const auto helpX = (int) helpArea.getX() + 56;
    const auto helpY = (int) helpArea.getY() + 78;
    // The help card's buttons start 56 in from its edge, the same inset the rows of the other
    // cards use.
    logButton.setBounds (helpX, helpY, logButton.idealWidth(), 36);
    reportButton.setBounds (logButton.getRight() + 10, helpY, reportButton.idealWidth(), 36);

    return (int) helpArea.getBottom() + 40;
}

void SettingsView::chooseReportFile()
{
    // Puts the day into the suggested name, year first, so reports from different days get
    // different names and sort in order.
    const auto name = "Vandrell Audio Manager report " + juce::Time::getCurrentTime().formatted ("%Y-%m-%d") + ".txt";
    const auto start = juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile (name);
    // Held apart from the folder chooser, so opening one dialog does not destroy the other; like
    // that one, it must outlive this call.
    reportChooser = std::make_unique<juce::FileChooser> (tr ("Save a support report"), start, "*.txt", true);
    reportChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting,
                                [safe = juce::Component::SafePointer<SettingsView> (this)] (const juce::FileChooser& dialog)
                                {
                                    if (safe != nullptr)
                                        safe->reportChosen (dialog.getResult());
                                });
}

void SettingsView::reportChosen (const juce::File& chosen)
{
    // Empty when the dialog was cancelled: no report is written and no message shown.
    if (chosen == juce::File())
        return;

    if (hub::saveSupportReport (hub, chosen))
        hub.notify (tr ("The support report is saved as {0}.", { chosen.getFullPathName() }), false);
    else
        hub.notify (tr ("The support report could not be saved as {0}.", { chosen.getFullPathName() }), true);
}

// Takes the first text that applies: a note on the Hub's own update, then a newer version on
// offer, then "up to date". layout measures this line and paint draws it, so both go through here.
juce::String SettingsView::versionLine() const
{
    const auto newer = hub.hubUpdateVersion();
    const juce::String version (config::version);

    if (const auto note = hubUpdateNote (hub); note.isNotEmpty())
        return tr (juce::String::fromUTF8 ("Version {0} \xc2\xb7 {1}"), { version, note });

    return newer.isNotEmpty() ? tr (juce::String::fromUTF8 ("Version {0} \xc2\xb7 {1} is available"), { version, newer })
                              : tr (juce::String::fromUTF8 ("Version {0} \xc2\xb7 up to date"), { version });
}

// Valid once layout has run, as it reads the card, the stacking flag and the check button's
// position. Side by side, the text stops 16 before that button; stacked, it may run to 24 from the
// card's edge. The width does not go below zero.
juce::Rectangle<float> SettingsView::versionTextArea() const
{
    const auto x = versionArea.getX() + versionTextX;
    const auto y = versionArea.getCentreY() - 24.0f - (versionStacked ? (float) stackedShift : 0.0f);
    const auto right = versionStacked ? versionArea.getRight() - 24.0f : (float) checkButton.getX() - 16.0f;
    return { x, y, juce::jmax (0.0f, right - x), 46.0f };
}

void SettingsView::resized()
{
    viewport.setBounds (getLocalBounds());
    const auto w = juce::jmax (0, getWidth() - scrollbarThickness);
    // The content is at least as tall as the page, so its background covers the whole view even
    // when the cards need less.
    content.setSize (w, juce::jmax (layout (w), getHeight()));
}

void SettingsView::paint (juce::Graphics& g)
{
    // Seen in the strip beside the content that resized leaves for the scroll bar.
    g.fillAll (colour::bg);
}

// Paints one folder: title and free space on the first line, the path in a box under it, then the
// note. The path also serves as the key for the free space, so it must be the full path name that
// refreshFreeSpace used.
void SettingsView::Content::paintFolderRow (juce::Graphics& g, float y, const juce::String& title, const juce::String& path, bool warns, const juce::String& note, juce::Colour noteColour, const juce::Component* leftmostButton)
{
    const auto card = view.locationsArea;
    const auto x = card.getX() + 56.0f;
    const auto right = card.getRight() - 24.0f;

    paintRow (g, title, {}, x, y - 6.0f, right - x);

    // Nothing is drawn until the background read has answered, nor when the volume reports a
    // negative number of free bytes.
    if (const auto space = view.freeSpace.find (path); space != view.freeSpace.end() && space->second.freeBytes >= 0)
    {
        g.setColour (colour::text3);
        g.setFont (font (12.5f, 500));
        g.drawText (tr ("{0} free on {1}", { formatSize (space->second.freeBytes), space->second.name }), juce::Rectangle<float> (x, y - 6.0f, right - x, 22.0f), juce::Justification::centredRight, true);
    }

    // The path box gives way to the row's buttons, ending 10 before the leftmost; a row without
    // buttons uses the full width.
    const auto boxRight = leftmostButton != nullptr ? (float) leftmostButton->getX() - 10.0f : right;
    const juce::Rectangle<float> box (x, y + 24.0f, juce::jmax (0.0f, boxRight - x), 30.0f);
    g.setColour (colour::well);
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (warns ? colour::amber.withAlpha (0.5f) : colour::line);
    g.drawRoundedRectangle (halfPixelInset (box), 8.0f, 1.0f);
    drawIcon (g, Icon::folder, { x + 10.0f, box.getY() + 7.0f, 16.0f, 16.0f }, warns ? colour::amber : colour::text3, 1.5f);
    g.setColour (colour::text2);
    g.setFont (font (13.5f, 500));
    g.drawText (path, juce::Rectangle<float> (x + 34.0f, box.getY(), juce::jmax (0.0f, juce::jmax (box.getWidth() - 34.0f, 0.0f) - 10.0f), 30.0f), juce::Justification::centredLeft, true);

    if (note.isEmpty())
        return;

    g.setColour (noteColour);
    g.setFont (font (13.0f, 500));
    g.drawText (note, juce::Rectangle<float> (x, y + 60.0f, right - x, 20.0f), juce::Justification::centredLeft, true);
}

// Draws the texts and cards around the controls, which paint themselves on top. Positions come
// from the last layout, and texts and folders are read at each paint, so a changed language or
// folder shows after a repaint.
void SettingsView::Content::paint (juce::Graphics& g)
{
    const auto& v = view;
    const auto& s = v.hub.settings;
    const auto w = (float) getWidth();

    g.fillAll (colour::bg);
    drawGlow (g, { w - 120.0f, -40.0f }, 420.0f, colour::copper, 0.06f);
    pageTitle (g, w, tr ("Settings"), tr ("Vandrell Audio Manager on this computer"));

    sectionTitle (g, v.generalArea, tr ("General"), {}, Icon::sliders);
    const auto gx = v.generalArea.getX() + 56.0f;
    // The text stops 20 before the control on its right, so a long translation is cut rather than
    // run beneath it.
    paintRow (g, tr ("Language"), tr ("Automatic follows the language of the system."), gx, v.languageY - 6.0f, (float) v.languageChoice.getX() - gx - 20.0f);
    paintRow (g, tr ("Start with the system"), tr (hub::texts::startWithSystemNote), gx, v.startY - 4.0f, (float) v.launchSwitch.getX() - gx - 20.0f);

    sectionTitle (g, v.locationsArea, tr ("Locations"), tr ("Where Vandrell Audio products and their data go on this computer"), Icon::folder);

    const auto leftmost = [] (const juce::Component& change, const juce::Component& reset) -> const juce::Component*
    {
        // The change button comes first because placeFolderButtons puts it left of the reset
        // button. With both hidden the answer is null, which gives the path the whole row.
        if (change.isVisible())
            return &change;
        return reset.isVisible() ? &reset : nullptr;
    };

    paintFolderRow (g, v.folderY, tr ("Vandrell Audio folder"), s.vandrellFolderOrDefault().getFullPathName(), false, tr ("Libraries, presets and AI models. You can move it to another drive."), colour::text3, leftmost (v.folderChange, v.folderDefault));

    const auto standard = s.usesStandardVst3Folder();
    // A folder other than the standard one turns the box and the note amber and swaps the note for
    // the warning.
    paintFolderRow (g, v.vst3Y, tr ("VST3 plug-in folder"), s.vst3FolderOrDefault().getFullPathName(), ! standard, standard ? tr ("The standard folder: every DAW finds the plug-ins here.") : tr ("Not the standard folder: Cubase and Nuendo look for VST3 plug-ins only in the standard one."), standard ? colour::text3 : colour::amber.brighter (0.2f), leftmost (v.vst3Change, v.vst3Standard));
    paintFolderRow (g, v.auY, tr ("Audio Unit folder"), audioUnitFolder, false, tr ("Logic Pro and GarageBand load Audio Units from here."), colour::text3, nullptr);
    paintFolderRow (g, v.programsY, tr ("Programs"), hub::platform::programsFolder().getFullPathName(), false, {}, colour::text3, nullptr);

    const auto lx = v.locationsArea.getX() + 56.0f;
    const auto lright = v.locationsArea.getRight() - 24.0f;
    g.setColour (colour::line);
    g.fillRect (juce::Rectangle<float> (lx, v.keepY - 8.0f, lright - lx, 1.0f));
    paintRow (g, tr ("Keep downloaded installers"), tr ("Keeps them in Library > Caches > Vandrell Audio > Manager > Downloads."), lx, v.keepY + 4.0f, (float) v.keepSwitch.getX() - lx - 20.0f);

    const auto card = v.versionArea;
    const auto cy = card.getCentreY();
    drawCard (g, card, 16.0f, false);
    drawImageFit (g, appIcon(), { card.getX() + 24.0f, cy - 32.0f, 64.0f, 64.0f }, false, 1.0f);
    // The rectangle is 46 high: the name takes the top 24 and the version line the 20 that remain
    // below an offset of 26.
    const auto text = v.versionTextArea();
    g.setColour (colour::text);
    g.setFont (nameFont());
    g.drawText (productName, text.withHeight (24.0f), juce::Justification::centredLeft, true);

    g.setColour (colour::text3);
    g.setFont (versionFont());
    g.drawText (v.versionLine(), text.withTrimmedTop (26.0f), juce::Justification::centredLeft, true);

    sectionTitle (g, v.helpArea, tr ("When something goes wrong"), tr ("Support can help sooner with the log or a report of this computer."), Icon::info);
}
} // namespace hub::ui
