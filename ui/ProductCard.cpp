#include "ui/ProductCard.h"

#include "hub/Texts.h"
#include "toolkit/Theme.h"
#include "ui/CardActions.h"
#include "ui/CatalogText.h"
#include "ui/ImageCache.h"
#include "ui/ProductArt.h"

namespace hub::ui
{
namespace
{
namespace colour = vandrell::ui::colour;

/** Takes rows off the top of a column, each no taller than what remains. */
struct Column
{
    juce::Rectangle<float> take (float height)
    {
        const auto h = juce::jmin (height, juce::jmax (0.0f, bottom - y));
        const juce::Rectangle<float> row (x, y, width, h);
        y += h;
        return row;
    }

    float x, y, width, bottom;
};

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
    pictures.changes.addChangeListener (this);
}

ProductCard::~ProductCard()
{
    pictures.changes.removeChangeListener (this);
}

juce::String ProductCard::headState() const
{
    const auto pill = product.updateAvailable() && hub.tasks.count (product.code) == 0;
    const juce::StringArray parts { product.name, product.kind, categoryOf (product), juce::String ((int) product.status), product.image,
                                    product.accent.toString(), juce::String ((int) pill) };
    return parts.joinIntoString ("\n");
}

bool ProductCard::unchanged (const Product& p) const
{
    const auto sameRelease = p.release.has_value() == product.release.has_value()
                             && (! p.release.has_value()
                                 || (p.release->version == product.release->version && p.release->size == product.release->size
                                     && p.release->sha256 == product.release->sha256));
    const auto sameReceipt = p.receipt.has_value() == product.receipt.has_value()
                             && (! p.receipt.has_value()
                                 || (p.receipt->version == product.receipt->version && p.receipt->file == product.receipt->file
                                     && p.receipt->components == product.receipt->components));
    if (! shownOnce || ! sameRelease || ! sameReceipt || p.code != product.code || p.name != product.name
        || p.kind != product.kind || p.categoryName != product.categoryName || p.type != product.type
        || p.status != product.status || p.image != product.image || p.url != product.url
        || p.accent != product.accent || p.hubSha256 != product.hubSha256)
        return false;

    const auto it = hub.tasks.find (p.code);
    if ((it != hub.tasks.end()) != lastTask.has_value())
        return false;
    if (it == hub.tasks.end())
        return true;

    const auto& t = it->second;
    return t.state == lastTask->state && t.received == lastTask->received && t.size == lastTask->size
           && t.message == lastTask->message && t.uninstall == lastTask->uninstall;
}

juce::Rectangle<int> ProductCard::statusArea() const
{
    // The status line's row (see paint), widened by a pixel for the text's antialiasing.
    const auto iw = juce::jmax (0.0f, (float) getWidth() - 16.0f), ih = juce::jmax (0.0f, (float) getHeight() - 16.0f);
    const auto artH = juce::jmin (ih - 180.0f, 0.54f * iw);
    const auto top = 8.0f + artH + 4.0f + 18.0f + 26.0f + 20.0f + 12.0f + 30.0f;
    return juce::Rectangle<float> (8.0f + 18.0f, top, juce::jmax (0.0f, iw - 36.0f), 20.0f).getSmallestIntegerContainer().expanded (1);
}

juce::Rectangle<float> ProductCard::artArea() const
{
    const auto iw = juce::jmax (0.0f, (float) getWidth() - 16.0f), ih = juce::jmax (0.0f, (float) getHeight() - 16.0f);
    const auto artH = juce::jmin (ih - 180.0f, 0.54f * iw);
    return { 9.0f, 9.0f, juce::jmax (0.0f, iw - 2.0f), juce::jmax (0.0f, artH - 2.0f) + 1.0f };
}

void ProductCard::setProduct (const Product& p)
{
    // Every change of any product reaches every card: a card whose product and task are as
    // they were does nothing at all.
    if (unchanged (p))
        return;

    product = p;
    shownOnce = true;
    const auto found = hub.tasks.find (product.code);
    lastTask = found != hub.tasks.end() ? std::optional<Task> (found->second) : std::nullopt;

    const auto code = product.code;
    auto a = actionsFor (hub, product, [this, code]
                         {
                             if (onOpen)
                                 onOpen (code);
                         });

    primaryButton.setButtonText (a.primaryLabel);
    primaryButton.setProgress (a.progress);
    primaryButton.setBusy (a.busy);
    primaryButton.setEnabled (a.onPrimary != nullptr && a.primaryEnabled);
    primaryButton.onClick = a.onPrimary;
    secondaryButton.setVisible (a.secondaryLabel.isNotEmpty());
    secondaryButton.setButtonText (a.secondaryLabel);
    secondaryButton.onClick = a.onSecondary;

    const juce::StringArray buttonParts { juce::String ((int) a.primaryStyle), juce::String ((int) a.primaryIcon),
                                          juce::String ((int) a.secondaryStyle), juce::String ((int) a.secondaryIcon),
                                          a.primaryLabel, a.secondaryLabel };
    const auto buttons = buttonParts.joinIntoString ("\n");
    if (buttons != lastButtons)
    {
        lastButtons = buttons;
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
    bool isError = false;
    const auto task = lastTask.has_value() ? &*lastTask : nullptr;
    const auto status = statusLine (product, task, isError) + (isError ? "!" : "");
    auto head = headState();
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
    setProduct (Product (product));
}

void ProductCard::resized()
{
    auto content = getLocalBounds().reduced (8).reduced (18, 16);
    auto row = content.removeFromBottom (juce::jmin (36, content.getHeight()));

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

    vandrell::ui::drawCard (g, inner, 14.0f, hovered);

    const auto artH = juce::jmin (ih - 180.0f, 0.54f * iw);
    const auto art = artArea();
    drawProductArt (g, product, pictures.get (product.image, picturePlace (g, art)), art, 13.0f, false);

    if (product.status == Product::Status::hidden)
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
    const auto task = hub.task (product.code);
    if (product.updateAvailable() && ! task.has_value())
    {
        const auto label = tr ("Update");
        const auto pill = column.take (22.0f);
        vandrell::ui::drawPill (g, pill.withWidth (vandrell::ui::pillWidth (label)).withHeight (juce::jmin (22.0f, pill.getHeight())),
                                label, colour::copper, true);
    }

    column.y = juce::jmin (pillTop + 30.0f, column.bottom);
    bool isError = false;
    const auto line = statusLine (product, task ? &*task : nullptr, isError);
    text (line, column.take (20.0f), vandrell::ui::font (13.0f, 500), isError ? colour::red.brighter (0.2f) : colour::text3, true);
}

void ProductCard::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mouseWasDraggedSinceMouseDown() && onOpen)
        onOpen (product.code);
}

void ProductCard::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ProductCard::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ProductCard::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Each arriving picture (or a larger decode of one) is announced to every card: only
    // the card it belongs to repaints.
    const auto size = sizeOf (pictures.get (product.image));
    if (size != pictureSize)
    {
        pictureSize = size;
        repaint();
    }
}
} // namespace hub::ui
