/*
 * Shows one product inside the drawer: real button components on top of texts and a banner that
 * are painted directly. setProduct copies the product, asks the Hub for its state, turns that into
 * button labels and handlers, then runs layout and takes the height it answers. layout stores
 * rectangles and finished text layouts in members, and paint draws from those, so a layout must
 * come before a paint that is to show new data. A change of width reaches layout through resized,
 * while an arriving picture leads to a repaint alone.
 */
#include "ui/ProductPanelContent.h"

#include "hub/Format.h"
#include "hub/SupportReport.h"
#include "hub/Texts.h"
#include "toolkit/Theme.h"
#include "ui/CardActions.h"
#include "ui/CatalogText.h"
#include "ui/ImageCache.h"
#include "ui/ProductArt.h"

namespace hub::ui
{
namespace colour = vandrell::ui::colour;
using vandrell::ui::font;
using vandrell::ui::HubButton;
using vandrell::ui::Icon;

namespace
{
// Left and right inset of the page's texts. The Installation card adds 20 of its own on each side,
// which is where the 108 in layoutInstallation comes from.
constexpr float margin = 34.0f;
// Top of the action row. The title block painted above it has fixed positions and ends at 410 (386
// + 24), so the row leaves 26 free; moving one means moving the other.
constexpr float actionRowY = 436.0f;

/** One label-value line of the Installation card. Values can be long (paths, catalog
    texts): they are cut where they would not fit beside their label. */
void addLine (juce::AttributedString& text, const juce::String& label, const juce::String& value, juce::Colour colour, float width)
{
    // The room is measured with the same fonts the text is appended in. For a width of 400 and a
    // label of 120 the value gets 400 - 120 - 4 = 276; for a label of 250 it gets half the width,
    // 200, instead of 146, so a long label cannot squeeze its value to a sliver.
    const auto labelFont = font (14.0f, 500);
    const auto valueFont = font (14.0f, 600);
    const auto prefix = label + "  ";
    const auto room = juce::jmax (width / 2.0f, width - vandrell::ui::glyphWidth (labelFont, prefix) - 4.0f);

    // The lines share one AttributedString: each call appends its label and value, and the newline
    // after the value starts the next line.
    text.append (prefix, labelFont, colour::text3);
    text.append (breakLongWords (oneLine (value), valueFont, room) + "\n", valueFont, colour);
}

// Does the costly shaping once, so paint can draw the result again and again. The width is held at
// 1 or more because a column may come out as zero or negative.
juce::TextLayout layoutOf (const juce::AttributedString& text, float width)
{
    juce::TextLayout layout;
    layout.createLayout (text, juce::jmax (1.0f, width));
    return layout;
}

/** Below this a column cannot hold a word of any length; lay nothing out rather than
    cutting every character onto its own line (the drawer has no width before its first
    layout). */
constexpr float narrowestColumn = 40.0f;
} // namespace

// The buttons start without labels, since setProduct fills them in for the product and the current
// language.
ProductPanelContent::ProductPanelContent (Hub& h, ImageCache& p, AskFunction askFunction)
    : primaryButton ({}, HubButton::Style::secondary, Icon::none)
    , secondaryButton ({}, HubButton::Style::secondary, Icon::none)
    , uninstallButton ({}, HubButton::Style::ghost, Icon::trash)
    , pageButton ({}, HubButton::Style::link, Icon::external)
    , copyButton ({}, HubButton::Style::ghost, Icon::document)
    , hub (h)
    , pictures (p)
    , ask (std::move (askFunction))
{
    uninstallButton.compact = true;
    pageButton.compact = true;

    for (auto* button : { &primaryButton, &secondaryButton, &copyButton, &uninstallButton, &pageButton })
    {
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (*button);
    }

    // These two handlers look up the shown product when clicked, so they are set once. The
    // primary, secondary and page handlers depend on the product and are replaced in setProduct.
    uninstallButton.onClick = [this] { confirmUninstall(); };
    copyButton.onClick = [this] { copyDetails(); };

}

// Runs for a new product and again when the Hub reports a change to the shown one, so it sets each
// button property anew instead of relying on the last values. State comes first, then the actions,
// then visibility, and layout last, because layout skips hidden buttons and measures labels.
void ProductPanelContent::setProduct (const Product& newProduct)
{
    // Keeps a copy: paint and the click handlers use it long after the caller's object may be
    // gone.
    product = newProduct;
    state = hub.stateOf (product);
    const auto actions = actionsFor (hub, product, state, {});

    primaryButton.setButtonText (actions.primaryLabel);
    // A ghost style is swapped for the secondary one here; other styles pass through unchanged.
    primaryButton.style = actions.primaryStyle == HubButton::Style::ghost ? HubButton::Style::secondary : actions.primaryStyle;
    primaryButton.icon = actions.primaryIcon;
    primaryButton.setProgress (actions.progress);
    primaryButton.setBusy (actions.busy);
    primaryButton.setEnabled (actions.onPrimary != nullptr && actions.primaryEnabled);
    primaryButton.onClick = actions.onPrimary;
    // A button without a handler still shows while work runs. With no onPrimary and a progress of
    // 0.4 it is visible but disabled, and displays the progress.
    primaryButton.setVisible (actions.onPrimary != nullptr || actions.busy || actions.progress >= 0.0);
    primaryButton.repaint();

    secondaryButton.setButtonText (actions.secondaryLabel);
    secondaryButton.style = HubButton::Style::secondary;
    secondaryButton.icon = actions.secondaryIcon;
    secondaryButton.onClick = actions.onSecondary;
    // The label is compared with the translated word, so this holds only as long as actionsFor
    // takes its label from the same text in the same language.
    secondaryButton.setVisible (actions.secondaryLabel.isNotEmpty() && actions.secondaryLabel != tr ("Details"));
    secondaryButton.repaint();

    copyButton.setButtonText (tr ("Copy details"));
    copyButton.setVisible (state.activity == ProductState::Activity::failed);

    uninstallButton.setButtonText (tr ("Uninstall"));
    // An installed product loses this button while a task runs on it, so an uninstall cannot be
    // started here in the middle of an update.
    uninstallButton.setVisible (state.installed && ! state.isBusy());

    pageButton.setButtonText (tr ("Product page"));
    // A product still to come already offers its page as the action; once is enough.
    pageButton.setVisible (product.url.isNotEmpty() && actions.primaryIcon != Icon::external);
    // Captures the Hub and a copy of the code, not this object, so the handler stays bound to the
    // product it was made for.
    pageButton.onClick = [&model = hub, code = product.code] { model.openProductPage (code); };

    // The texts are painted; give screen readers the name and the description.
    setTitle (oneLine (product.fullName.isNotEmpty() ? product.fullName : product.name));
    setDescription (plainText (product.summary.isNotEmpty() ? product.summary : product.kind));

    // layout is called explicitly because setSize calls resized only when the size really changes,
    // and a new product can need new texts at an unchanged height. If the height does change,
    // layout runs a second time, which the description and notes keys keep cheap.
    setSize (getWidth(), layout (getWidth()));
    repaint();
}

void ProductPanelContent::copyDetails()
{
    // The task is read afresh at the click: it may have been retried or cleared since the button
    // was shown, and then nothing is copied and no message appears.
    if (const auto task = hub.task (product.code); task.has_value() && task->state == Task::failed)
    {
        juce::SystemClipboard::copyTextToClipboard (failureDetails (product, *task));
        hub.notify (tr ("The details are on the clipboard."), false);
    }
}

void ProductPanelContent::confirmUninstall()
{
    // The code is copied and the closure avoids this object, because the dialog may be answered
    // after the drawer has moved to another product. The product removed is the one the question
    // named.
    const auto code = product.code;
    auto& model = hub;
    auto remove = [&model, code] { model.uninstall (code); };

    // Without a dialog function there is no question, and the product is removed straight away.
    if (ask == nullptr)
    {
        remove();
        return;
    }

    // The question needs something to call the product, so an empty name falls back to the code.
    const auto name = oneLine (product.name.isNotEmpty() ? product.name : product.code);
    ask (tr ("Uninstall {0}?", { name }),
         tr (texts::uninstallNote, { name }),
         { DialogOption { tr ("Uninstall"), HubButton::Style::danger, remove } });
}

// Works from top to bottom, each block starting where the last one ended, and answers the total
// height. It leaves the component's own size alone, which lets resized call it without looping.
int ProductPanelContent::layout (int widthInPixels)
{
    const auto width = (float) widthInPixels;

    // Action row.
    auto x = margin;
    if (primaryButton.isVisible())
    {
        // The row is filled from the left and hidden buttons take no room. A primary button 180
        // wide spans 34 to 214, and the next one starts at 224.
        const auto w = juce::jmax (primaryButton.idealWidth(), 150);
        primaryButton.setBounds ((int) x, (int) actionRowY, w, 44);
        x += (float) w + 10.0f;
    }
    if (secondaryButton.isVisible())
    {
        const auto w = juce::jmax (secondaryButton.idealWidth(), 120);
        secondaryButton.setBounds ((int) x, (int) actionRowY, w, 44);
        x += (float) w + 10.0f;
    }
    if (copyButton.isVisible())
        copyButton.setBounds ((int) x, (int) actionRowY, copyButton.idealWidth(), 44);

    const auto buttonsShown = primaryButton.isVisible() || secondaryButton.isVisible();
    // A value of -1 tells paint to leave the note out; otherwise the note takes the place of the
    // action row.
    noteY = buttonsShown ? -1.0f : actionRowY;

    // Installation card with its own buttons at the bottom.
    layoutInstallation (width);
    const auto cardButtons = uninstallButton.isVisible() || pageButton.isVisible();
    const auto cardTop = buttonsShown ? 506.0f : 492.0f;
    // The text starts 48 below the card's top, and 58 leaves 10 under it. Buttons add 44: a text
    // 60 high makes a card of 162, the buttons start at 112 (162 - 50), and the text has ended at
    // 108.
    installationArea = { margin, cardTop, juce::jmax (0.0f, width - 2.0f * margin), installationText.getHeight() + 58.0f + (cardButtons ? 44.0f : 0.0f) };

    const auto buttonY = (int) (installationArea.getBottom() - 50.0f);
    const auto uninstallWidth = uninstallButton.idealWidth();
    uninstallButton.setBounds (44, buttonY, uninstallWidth, 34);
    // Alone, the page button starts at 54, the left edge of the card's text (34 + 20). Beside an
    // uninstall button 100 wide it starts at 44 + 100 + 14 = 158.
    pageButton.setBounds (uninstallButton.isVisible() ? 44 + uninstallWidth + 14 : 54, buttonY, pageButton.idealWidth(), 34);

    // Description, then the release notes.
    layoutDescription (width);
    const auto descriptionTop = installationArea.getBottom() + 26.0f;
    descriptionArea = { margin, descriptionTop, juce::jmax (0.0f, width - 2.0f * margin), descriptionText.getHeight() };
    auto y = descriptionArea.getBottom() + 26.0f;

    layoutNotes (width);
    if (! notesText.empty())
    {
        // The 30 above the notes holds their heading, which paint places 32 above this area. When
        // there are no notes the area is reset, or the heading of the product shown before would
        // stay.
        notesArea = { margin, y + 30.0f, juce::jmax (0.0f, width - 2.0f * margin), notesHeight };
        y = notesArea.getBottom() + 24.0f;
    }
    else
        notesArea = {};

    return (int) y + 20;
}

// Has no cache key, unlike the description and the notes: the task's status line can change with
// each progress broadcast, so the card is built again each time.
void ProductPanelContent::layoutInstallation (float width)
{
    // Takes off two margins of 34 and two card insets of 20; paint draws the text into the same
    // width.
    const auto textWidth = juce::jmax (1.0f, width - 108.0f);
    juce::AttributedString text;
    text.setLineSpacing (6.0f);
    text.setWordWrap (juce::AttributedString::byWord);

    const auto line = [&] (const juce::String& label, const juce::String& value, juce::Colour c)
    {
        addLine (text, label, value, c, textWidth);
    };

    if (state.installed)
        line (tr ("Installed version"), state.installedVersion, colour::text);

    if (product.release.has_value())
    {
        auto version = product.release->version;
        if (product.release->date.isNotEmpty())
            version << vandrell::ui::dotSeparator() << formatIsoDate (product.release->date);

        line (state.installed ? tr ("Newest") : tr ("Version"), version, state.updateAvailable ? colour::copperLight : colour::text);
        line (tr ("Download"), formatSize (product.release->size), colour::text);
        if (! product.release->published)
            line (tr ("Release"), tr ("not published yet (staff only)"), colour::amber);
    }
    else
        line (tr ("Version"), state.standing == ProductState::Standing::comingSoon ? tr ("coming soon") : tr ("not available for this system yet"), colour::text3);

    if (product.receipt.has_value())
    {
        // An empty File means the receipt names no such file, and the line is then left out.
        if (const auto vst3 = product.receipt->vst3File(); vst3 != juce::File())
            line ("VST3", vst3.getFullPathName(), colour::text2);
        if (const auto app = product.receipt->appFile(); app != juce::File())
            line (tr ("App"), app.getFullPathName(), colour::text2);
    }

    if (state.hasTask())
    {
        auto isError = false;
        // The status has to be fetched first, as the call also settles isError, which picks the
        // line's colour.
        const auto status = statusLine (state, isError);
        line (tr ("Now"), status, isError ? colour::red : colour::copperLight);
    }

    // The lines are stored even when the column is too narrow to lay out, so installationLines()
    // answers at any width.
    installationString = text;
    installationText = textWidth < narrowestColumn ? juce::TextLayout() : layoutOf (text, textWidth);
}

void ProductPanelContent::layoutDescription (float width)
{
    const auto textWidth = juce::jmax (1.0f, width - 2.0f * margin);
    const auto source = product.summary.isNotEmpty() ? product.summary : product.kind;
    // Width and text together decide the layout, so an equal key means the stored one still fits
    // and the work can be skipped.
    const auto key = juce::String (textWidth) + "\n" + source;
    if (key == descriptionKey)
        return;

    // Stored before the narrow-column exit, so a drawer without width keeps an empty layout
    // cheaply. Once it has a real width the key differs and the text is laid out.
    descriptionKey = key;
    descriptionText = {};
    if (textWidth < narrowestColumn)
        return;

    const auto f = font (15.5f, 500);
    juce::AttributedString text;
    text.setLineSpacing (5.0f);
    text.append (breakLongWords (plainText (source), f, textWidth), f, colour::text2);
    descriptionText = layoutOf (text, textWidth);
}

void ProductPanelContent::layoutNotes (float width)
{
    const auto textWidth = juce::jmax (1.0f, width - 2.0f * margin);
    const auto notes = product.release.has_value() ? product.release->notes : juce::StringArray();
    const auto key = juce::String (textWidth) + "\n" + notes.joinIntoString ("\n");
    if (key == notesKey)
        return;

    notesKey = key;
    // Cleared before the early exit, so a product without notes leaves the vector empty; layout
    // takes that as the sign to drop the whole section.
    notesText.clear();
    notesHeight = 0.0f;
    if (notes.isEmpty() || textWidth < narrowestColumn)
        return;

    // Each note hangs beside its bullet, so a note that wraps stays clear of it.
    const auto lineFont = font (14.5f, 500);
    // The indent has to be the one paint uses, or the notes would wrap at a different width than
    // they are drawn in.
    const auto lineWidth = textWidth - noteIndent();

    for (const auto& note : notes)
    {
        juce::AttributedString text;
        text.setLineSpacing (noteSpacing);
        text.append (breakLongWords (plainText (note), lineFont, lineWidth), lineFont, colour::text2);
        notesText.push_back (layoutOf (text, lineWidth));
        notesHeight += notesText.back().getHeight();
    }
    // Gaps lie between notes, not after the last: three notes of 20 give 60 + 2 * 6 = 72. The
    // early exit above guarantees at least one note, so the unsigned size() - 1 cannot wrap
    // around.
    notesHeight += noteSpacing * (float) (notesText.size() - 1);
}

float ProductPanelContent::noteIndent()
{
    // Rounded up to a whole pixel so the text cannot touch the bullet. The two spaces in bullet()
    // count in the measured width and form the gap.
    return std::ceil (bulletFont().getStringWidthFloat (bullet()));
}

juce::String ProductPanelContent::bullet()
{
    return juce::String::fromUTF8 ("\xe2\x80\xa2") + "  ";
}

juce::Font ProductPanelContent::bulletFont()
{
    // Shared by the measuring in noteIndent and the drawing in paint, which must agree.
    return font (14.5f, 700);
}

void ProductPanelContent::resized()
{
    layout (getWidth());
}

void ProductPanelContent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A picture fills a banner of fixed size, so its arrival moves nothing and needs no new
    // layout.
    repaint();
}

void ProductPanelContent::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto textWidth = juce::jmax (0.0f, width - 2.0f * margin);

    const juce::Rectangle<float> banner (0.0f, 0.0f, width, 300.0f);
    // The cache is asked on each paint; when a picture arrives later, changeListenerCallback
    // repaints and this line picks it up.
    drawProductArt (g, product, pictures.get (product.image, picturePlace (g, banner)), banner, 0.0f, true);

    const auto category = product.categoryName.isNotEmpty() ? oneLine (product.categoryName)
                          : product.type == "app"           ? tr ("App")
                                                            : tr ("Plug-in");
    g.setColour (colour::copper);
    g.setFont (vandrell::ui::labelFont (13.0f, 600));
    g.drawText (vandrell::ui::upper (category), juce::Rectangle<float> (margin, 322.0f, textWidth, 20.0f), juce::Justification::centredLeft, false);

    g.setColour (colour::text);
    g.setFont (font (30.0f, 700));
    g.drawText (oneLine (product.fullName.isNotEmpty() ? product.fullName : product.name), juce::Rectangle<float> (margin, 346.0f, textWidth, 40.0f), juce::Justification::centredLeft, true);

    g.setColour (colour::text3);
    g.setFont (font (16.0f, 500));
    g.drawText (oneLine (product.kind), juce::Rectangle<float> (margin, 386.0f, textWidth, 24.0f), juce::Justification::centredLeft, true);

    if (noteY >= 0.0f)
    {
        const auto installed = state.installed;
        const auto note = ! installed              ? tr ("Nothing to do here right now.")
                          : product.type == "app" ? tr (texts::appInstalledNote)
                                                  : tr (texts::pluginInstalledNote);
        vandrell::ui::drawIcon (g, installed ? Icon::check : Icon::info, { margin, noteY + 4.0f, 20.0f, 20.0f }, installed ? colour::green : colour::text3, 1.8f);
        g.setColour (installed ? colour::text2 : colour::text3);
        g.setFont (font (15.0f, 600));
        // The note may take a second line in a narrow drawer; the card starts below it.
        g.drawFittedText (note, juce::Rectangle<float> (64.0f, noteY - 6.0f, juce::jmax (0.0f, width - 98.0f), 40.0f).toNearestInt(), juce::Justification::centredLeft, 2, 1.0f);
    }

    const auto card = installationArea;
    vandrell::ui::drawCard (g, card, 14.0f, false);
    vandrell::ui::drawIcon (g, Icon::download, { card.getX() + 20.0f, card.getY() + 18.0f, 18.0f, 18.0f }, colour::copper, 1.6f);
    g.setColour (colour::text);
    g.setFont (font (15.0f, 600));
    g.drawText (tr ("Installation"), juce::Rectangle<float> (card.getX() + 48.0f, card.getY() + 15.0f, juce::jmax (0.0f, card.getWidth() - 60.0f), 24.0f), juce::Justification::centredLeft, false);
    // Uses the card's width less 40, which equals the text width the lines were wrapped for.
    installationText.draw (g, { card.getX() + 20.0f, card.getY() + 48.0f, juce::jmax (0.0f, card.getWidth() - 40.0f), installationText.getHeight() });

    descriptionText.draw (g, descriptionArea);

    // The area is empty when there are no notes, and the release is checked as well because the
    // heading reads its version.
    if (notesArea.getWidth() > 0.0f && notesArea.getHeight() > 0.0f && product.release.has_value())
    {
        g.setColour (colour::text);
        g.setFont (font (16.0f, 600));
        g.drawText (tr ("What's new in {0}", { oneLine (product.release->version) }),
                    juce::Rectangle<float> (margin, notesArea.getY() - 32.0f, notesArea.getWidth(), 24.0f),
                    juce::Justification::centredLeft,
                    false);
        auto top = notesArea.getY();
        for (const auto& note : notesText)
        {
            // The bullet sits on the baseline of the note's first line, so the two align whatever
            // the line's height. A note that produced no lines gets no bullet.
            if (note.getNumLines() > 0)
            {
                g.setColour (colour::copper);
                g.setFont (bulletFont());
                g.drawSingleLineText (bullet(), (int) notesArea.getX(), (int) (top + note.getLine (0).lineOrigin.y));
            }
            note.draw (g, { notesArea.getX() + noteIndent(), top, notesArea.getWidth() - noteIndent(), note.getHeight() });
            // Advances exactly as layoutNotes added up the height, so the last note ends at the
            // bottom of notesArea.
            top += note.getHeight() + noteSpacing;
        }
    }
}
} // namespace hub::ui
