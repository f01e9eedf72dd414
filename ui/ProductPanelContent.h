#pragma once

#include "hub/Hub.h"
#include "toolkit/HubButton.h"
#include "toolkit/ScopedListener.h"
#include "ui/DialogOption.h"
#include "ui/ImageCache.h"

#include <functional>
#include <vector>

namespace hub::ui
{
/** Asks the user a question in the window's confirmation dialog: title, text and the
    options offered beside Cancel. */
using AskFunction = std::function<void (const juce::String& title, const juce::String& text, std::vector<DialogOption> options)>;

/** The scrollable inside of the product drawer: the banner, the names, the actions, the
    Installation card, the description and the release notes of one product.

    Catalog texts are drawn as plain text: they wrap, keep their line breaks and never run
    out of the drawer, however long a word is.
*/
class ProductPanelContent final : public juce::Component,
                                  public juce::ChangeListener
{
public:
    /** Creates the buttons and listens for pictures; ask confirms an uninstall (without
        one, the uninstall button removes the product at once). */
    ProductPanelContent (Hub& hub, ImageCache& pictures, AskFunction ask = {});

    /** Shows this product: buttons, texts and height follow it. */
    void setProduct (const Product& product);

    /** Places the buttons and lays the texts out for this width; answers the height. */
    int layout (int width);

    /** The product shown. */
    const Product& shownProduct() const noexcept { return product; }

    /** The Installation card's lines as they were last laid out. */
    const juce::AttributedString& installationLines() const noexcept { return installationString; }

    /** The laid-out description. */
    const juce::TextLayout& descriptionLayout() const noexcept { return descriptionText; }

    /** The laid-out release notes, one per note; each is drawn noteIndent() right of the
        notes area, beside its bullet. */
    const std::vector<juce::TextLayout>& notesLayout() const noexcept { return notesText; }

    /** How far a note's text sits right of its bullet's left edge. */
    static float noteIndent();

    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal (a picture has arrived) */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The first action (install, update, open, progress...); hidden when there is none. */
    vandrell::ui::HubButton primaryButton;
    /** The second action, such as Cancel; never "Details", since this is the details view. */
    vandrell::ui::HubButton secondaryButton;
    /** Removes the installed product after the user confirms it. */
    vandrell::ui::HubButton uninstallButton;
    /** Opens the product's page on the maker's site. */
    vandrell::ui::HubButton pageButton;
    /** Puts a failed task's details on the clipboard, for support; shown only then. */
    vandrell::ui::HubButton copyButton;

    /** Where the Installation card, the release notes and the description were placed. */
    juce::Rectangle<float> installationArea, notesArea, descriptionArea;

    /** Top of the one-line note shown in place of the buttons; -1 while buttons show. */
    float noteY = -1.0f;

private:
    void confirmUninstall();
    void copyDetails();
    void layoutInstallation (float width);
    void layoutDescription (float width);
    void layoutNotes (float width);

    Hub& hub;
    ImageCache& pictures;
    AskFunction ask;
    Product product;
    ProductState state;
    static juce::String bullet();
    static juce::Font bulletFont();
    static constexpr float noteSpacing = 6.0f;

    juce::TextLayout descriptionText, installationText;
    std::vector<juce::TextLayout> notesText;
    float notesHeight = 0.0f;
    juce::AttributedString installationString;

    // The description and notes can be long; lay them out again only when they or the
    // width change, not on every download progress broadcast.
    juce::String descriptionKey, notesKey;

    // Last, so the broadcasts stop reaching this view before anything it reads goes.
    vandrell::ui::ScopedChangeListener pictureChanges { pictures.changes, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductPanelContent)
};
} // namespace hub::ui
