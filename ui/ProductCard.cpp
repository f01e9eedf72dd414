#include "ui/ProductCard.h"

#include "hub/Texts.h"
#include "toolkit/Theme.h"
#include "toolkit/TooltipWindow.h"
#include "ui/CardActions.h"
#include "ui/CatalogText.h"
#include "ui/ImageCache.h"
#include "ui/PaintLayers.h"
#include "ui/ProductArt.h"

namespace hub::ui
{
namespace
{
namespace colour = vandrell::ui::colour;

/** Takes rows off the top of a column, each no taller than what remains. */
struct Column
{
    // The row shrinks to what is left and y moves by that amount, never past bottom: with y at 90
    // and bottom at 100, taking 20 gives a row of 10, and the next row has height 0.
    juce::Rectangle<float> take (float height)
    {
        const auto h = juce::jmin (height, juce::jmax (0.0f, bottom - y));
        const juce::Rectangle<float> row (x, y, width, h);
        y += h;
        return row;
    }

    // paint fills these by position in braces, so their order matters.
    float x, y, width, bottom;
};

constexpr float pillRowHeight = 30.0f;
constexpr float statusRowHeight = 20.0f;
constexpr float messageLineHeight = 16.5f;

juce::Font statusFont()
{
    return vandrell::ui::font (13.0f, 500);
}

// A picture that is not there yet counts as 0 by 0, so its arrival shows up as a change of size.
juce::Point<int> sizeOf (const juce::Image& image)
{
    return image.isValid() ? juce::Point<int> (image.getWidth(), image.getHeight()) : juce::Point<int>();
}

juce::String categoryOf (const Product& product)
{
    if (product.categoryName.isNotEmpty())
        return oneLine (product.categoryName);
    return product.type == "app" ? tr ("App") : tr ("Plug-in");
}

/** What the artwork and the texts above the status line show, as one text. */
juce::String headOf (const Product& product, const ProductState& state)
{
    const juce::StringArray parts { product.code, product.name, product.kind, categoryOf (product), product.image, product.accent.toString(),
                                    state.offersUpdate() ? tr ("Update") : juce::String(), state.staffOnly ? tr ("Staff only") : juce::String() };
    return parts.joinIntoString ("\n");
}

/** How the buttons look: what changes their sizes. */
juce::String looksOf (const CardActions& a)
{
    const juce::StringArray parts { juce::String ((int) a.primaryStyle), juce::String ((int) a.primaryIcon),
                                    juce::String ((int) a.secondaryStyle), juce::String ((int) a.secondaryIcon),
                                    a.primaryLabel, a.secondaryLabel };
    return parts.joinIntoString ("\n");
}

/** Everything the buttons show. */
juce::String buttonsOf (const CardActions& a)
{
    const juce::StringArray parts { looksOf (a), juce::String (a.progress), juce::String ((int) a.busy),
                                    juce::String ((int) (a.onPrimary != nullptr && a.primaryEnabled)) };
    return parts.joinIntoString ("\n");
}
} // namespace

ProductCard::ProductCard (Hub& h, ImageCache& p, std::function<void (const juce::String&)> open)
    : hub (h), pictures (p), onOpen (std::move (open))
{
    for (auto* button : { &primaryButton, &secondaryButton })
    {
        button->compact = true;
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (button);
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Rectangle<float> ProductCard::statusRow() const
{
    // The status line's row (see paint).
    const auto iw = juce::jmax (0.0f, (float) getWidth() - 16.0f), ih = juce::jmax (0.0f, (float) getHeight() - 16.0f);
    const auto artH = juce::jmin (ih - 180.0f, 0.54f * iw);
    const auto top = 8.0f + artH + 4.0f + 18.0f + 26.0f + 20.0f + 12.0f + pillRowHeight;
    return { 8.0f + 18.0f, top, juce::jmax (0.0f, iw - 36.0f), statusRowHeight };
}

juce::Rectangle<int> ProductCard::statusArea() const
{
    // With the rows above it that a message may take, widened by a pixel for the text's
    // antialiasing: a message that shrinks to one line must leave nothing behind.
    const auto row = statusRow();
    const auto top = row.getBottom() - (float) maxMessageLines * messageLineHeight;
    return row.withTop (top).getSmallestIntegerContainer().expanded (1);
}

juce::StringArray ProductCard::messageLines (bool& whole) const
{
    whole = true;
    bool isError = false;
    const auto message = statusLine (state, isError);
    juce::StringArray lines;

    if (! isError)
        return lines;

    // Word by word, as many as fit on each line; what the last line cannot hold is cut
    // with an ellipsis when it is drawn.
    const auto f = statusFont();
    const auto width = statusRow().getWidth();
    // Rows below the kind that the buttons leave free, one of them the status line's own.
    const auto rows = juce::jlimit (1, maxMessageLines, (int) ((pillRowHeight + statusRowHeight) / messageLineHeight));
    auto words = juce::StringArray::fromTokens (oneLine (message), " ", {});
    words.removeEmptyStrings();

    // A size stays on one line with its unit ("66 MB").
    for (int i = words.size(); --i > 0;)
        if (juce::CharacterFunctions::isDigit (words[i - 1].getLastCharacter()) && words[i].length() <= 3
            && juce::CharacterFunctions::isLetter (words[i][0]))
        {
            words.set (i - 1, words[i - 1] + " " + words[i]);
            words.remove (i);
        }
    juce::String current;

    for (int i = 0; i < words.size(); ++i)
    {
        const auto candidate = current.isEmpty() ? words[i] : current + " " + words[i];

        if (current.isEmpty() || f.getStringWidthFloat (candidate) <= width)
        {
            current = candidate;
            continue;
        }

        if (lines.size() == rows - 1)
        {
            // The last line takes the rest.
            current = candidate;
            for (int j = i + 1; j < words.size(); ++j)
                current << " " << words[j];
            break;
        }

        lines.add (current);
        current = words[i];
    }

    if (current.isNotEmpty())
        lines.add (current);

    if (! lines.isEmpty() && f.getStringWidthFloat (lines[lines.size() - 1]) > width)
        whole = false;

    return lines;
}

juce::String ProductCard::getTooltip()
{
    bool whole = true;
    messageLines (whole);
    bool isError = false;
    return whole ? juce::String() : statusLine (state, isError);
}

juce::Rectangle<float> ProductCard::artArea() const
{
    const auto iw = juce::jmax (0.0f, (float) getWidth() - 16.0f), ih = juce::jmax (0.0f, (float) getHeight() - 16.0f);
    const auto artH = juce::jmin (ih - 180.0f, 0.54f * iw);
    // One pixel of the card stays visible at the left, top and right, while the bottom edge meets
    // the start of the text column: 9 + 161 = 170 = 8 + 162 for a card of 316 by 400.
    return { 9.0f, 9.0f, juce::jmax (0.0f, iw - 2.0f), juce::jmax (0.0f, artH - 2.0f) + 1.0f };
}

void ProductCard::setProduct (const Product& p)
{
    // Every change of any product reaches every card: a card whose product is in the state it
    // was in, and whose texts (in the language of the moment) are the ones it shows, does
    // nothing at all.
    const auto next = hub.stateOf (p);
    const auto code = p.code;
    auto a = actionsFor (hub, p, next, [this, code]
                         {
                             if (onOpen)
                                 onOpen (code);
                         });
    auto head = headOf (p, next);
    bool isError = false;
    const auto status = statusLine (next, isError) + (isError ? "!" : "");
    auto buttons = buttonsOf (a);

    if (shownOnce && next == state && head == lastHead && status == lastStatus && buttons == lastButtons)
        return;

    product = p;
    state = next;
    shownOnce = true;
    lastButtons = std::move (buttons);

    primaryButton.setButtonText (a.primaryLabel);
    primaryButton.setProgress (a.progress);
    primaryButton.setBusy (a.busy);
    primaryButton.setEnabled (a.onPrimary != nullptr && a.primaryEnabled);
    primaryButton.onClick = a.onPrimary;
    secondaryButton.setVisible (a.secondaryLabel.isNotEmpty());
    secondaryButton.setButtonText (a.secondaryLabel);
    secondaryButton.onClick = a.onSecondary;

    if (auto looks = looksOf (a); looks != lastLooks)
    {
        lastLooks = std::move (looks);
        primaryButton.style = a.primaryStyle;
        primaryButton.icon = a.primaryIcon;
        secondaryButton.style = a.secondaryStyle;
        secondaryButton.icon = a.secondaryIcon;
        resized();
        primaryButton.repaint();
        secondaryButton.repaint();
    }

    // A download's progress changes the status line and the button only: the artwork and the
    // names are not painted again for it.
    if (head != lastHead)
    {
        lastHead = std::move (head);
        lastStatus = status;
        pictureSize = sizeOf (pictures.get (product.image));
        repaint();
    }
    else if (status != lastStatus)
    {
        lastStatus = status;
        repaint (statusArea());
    }
}

void ProductCard::showTask()
{
    // The product equals itself, so once the card has been filled only a difference in the task
    // gets past unchanged. The copy keeps the argument apart from the member that setProduct
    // assigns to.
    setProduct (Product (product));
}

void ProductCard::resized()
{
    // The insets add up to 26 at the sides, in line with the text column, and 24 at the bottom: at
    // 316 by 400 the row is 264 wide and runs from 340 to 376.
    auto content = getLocalBounds().reduced (8).reduced (18, 16);
    auto row = content.removeFromBottom (juce::jmin (36, content.getHeight()));

    // The primary button is served first, at least 110 wide if the row allows; in a row of 264
    // that leaves up to 146 for the secondary one after the gap of 8.
    const auto primaryWidth = juce::jmin (juce::jmax (primaryButton.idealWidth(), 110), row.getWidth());
    primaryButton.setBounds (row.removeFromLeft (primaryWidth));

    if (secondaryButton.isVisible())
    {
        row.removeFromLeft (juce::jmin (8, row.getWidth()));
        secondaryButton.setBounds (row.removeFromLeft (juce::jmin (secondaryButton.idealWidth(), row.getWidth())));
    }
}

void ProductCard::paint (juce::Graphics& g)
{
    ++paints;

    const auto bounds = getLocalBounds().toFloat();
    const juce::Rectangle<float> inner (bounds.getX() + 8.0f, bounds.getY() + 8.0f,
                                        juce::jmax (0.0f, bounds.getWidth() - 16.0f), juce::jmax (0.0f, bounds.getHeight() - 16.0f));
    const auto ix = inner.getX(), iy = inner.getY(), iw = inner.getWidth(), ih = inner.getHeight();

    if (hovered)
    {
        juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 22, { 0, 8 }).drawForRectangle (g, inner.toNearestInt());
        vandrell::ui::drawGlow (g, { ix + iw / 2.0f, iy }, 0.55f * iw, product.accent, 0.07f);
    }

    // The card's background is the same for every card of a size: drawn once, then copied.
    // One card at a time is hovered: its background is not worth the memory.
    if (hovered)
    {
        vandrell::ui::drawCard (g, inner, 14.0f, true);
    }
    else
    {
        const auto place = LayerPlace::of (g, inner);
        // Its columns are alike but at the rounded ends (and the top line's ends one pixel in).
        constexpr auto ends = 14.0f + 1.0f;
        place.blitEnds (g, layers->get ("card/" + place.key() + "/" + juce::String (iw, 3) + "x" + juce::String (ih, 3), [&]
                                        {
                                            return place.drawEnds (ends, [&] (juce::Graphics& lg)
                                                                   { vandrell::ui::drawCard (lg, inner, 14.0f, false); });
                                        }),
                        ends);
    }

    const auto artH = juce::jmin (ih - 180.0f, 0.54f * iw);
    const auto art = artArea();
    // The card holds the picture it draws: the cache may let it go while the card is on the
    // screen, and it is drawn from here until the cache has it again.
    auto picture = pictures.get (product.image, picturePlace (g, art));
    if (picture.isValid())
        heldPicture = { product.image, picture };
    else if (heldPicture.first == product.image)
        picture = heldPicture.second;
    drawProductArt (g, product, picture, art, 13.0f, false);

    if (state.staffOnly)
    {
        const auto label = tr ("Staff only");
        const auto w = vandrell::ui::pillWidth (label);
        vandrell::ui::drawPill (g, { art.getRight() - 12.0f - w, art.getY() + 12.0f, w, 22.0f }, label, colour::amber, false);
    }

    Column column { ix + 18.0f, iy + artH, juce::jmax (0.0f, iw - 36.0f), iy + ih };
    const auto text = [&g] (const juce::String& s, juce::Rectangle<float> r, const juce::Font& f, juce::Colour c, bool ellipsis)
    {
        g.setColour (c);
        g.setFont (f);
        g.drawText (s, r, juce::Justification::centredLeft, ellipsis);
    };

    column.take (4.0f);
    text (vandrell::ui::upper (categoryOf (product)), column.take (18.0f), vandrell::ui::labelFont (12.0f, 600),
          product.accent.interpolatedWith (colour::copper, 0.5f).brighter (0.1f), false);
    text (oneLine (product.name), column.take (26.0f), vandrell::ui::font (18.0f, 600), colour::text, true);
    text (oneLine (product.kind), column.take (20.0f), vandrell::ui::font (13.5f, 500), colour::text3, true);
    column.take (12.0f);

    const auto pillTop = column.y;
    if (state.offersUpdate())
    {
        const auto label = tr ("Update");
        const auto pill = column.take (22.0f);
        vandrell::ui::drawPill (g, pill.withWidth (vandrell::ui::pillWidth (label)).withHeight (juce::jmin (22.0f, pill.getHeight())),
                                label, colour::copper, true);
    }

    column.y = juce::jmin (pillTop + pillRowHeight, column.bottom);
    bool isError = false;
    const auto line = statusLine (state, isError);
    const auto row = column.take (statusRowHeight);

    if (! isError)
        return text (line, row, statusFont(), colour::text3, true);

    // A failure says what to do about it: its message takes up to three lines, growing
    // upwards from the status row into the pill's, which a product with a task never shows.
    bool whole = true;
    const auto lines = messageLines (whole);
    const auto shown = juce::jmin (lines.size(), (int) ((row.getBottom() - pillTop) / messageLineHeight));
    auto y = row.getBottom() - (float) shown * messageLineHeight;

    if (shown <= 1)
        return text (line, row, statusFont(), colour::red.brighter (0.2f), true);

    for (int i = 0; i < shown; ++i, y += messageLineHeight)
        text (lines[i], { row.getX(), y, row.getWidth(), messageLineHeight }, statusFont(), colour::red.brighter (0.2f), true);
}

void ProductCard::mouseUp (const juce::MouseEvent& event)
{
    // Releasing after a drag is not a click. Clicks on the buttons go to those child components
    // and do not arrive here.
    if (! event.mouseWasDraggedSinceMouseDown() && onOpen)
        onOpen (product.code);
}

void ProductCard::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();

    if (getTooltip().isNotEmpty() && tipWindow == nullptr)
        tipWindow = std::make_unique<vandrell::ui::TooltipWindow> (nullptr, 500);
}

void ProductCard::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    tipWindow.reset();
    repaint();
}

void ProductCard::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Each arriving picture (or a larger decode of one) is announced to every card: only
    // the card it belongs to repaints.
    // A picture the cache let go is still drawn from the card's own; only one that arrived,
    // or grew, is worth a repaint.
    const auto size = sizeOf (pictures.find (product.image));
    if (size != pictureSize && size != juce::Point<int>())
    {
        pictureSize = size;
        repaint();
    }
}
} // namespace hub::ui
