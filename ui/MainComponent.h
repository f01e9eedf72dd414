#pragma once

#include "hub/Hub.h"
#include "toolkit/FocusGroup.h"
#include "toolkit/HubButton.h"
#include "toolkit/ReadingOrder.h"
#include "toolkit/ScopedListener.h"
#include "ui/AccountView.h"
#include "ui/Dialog.h"
#include "ui/LibraryView.h"
#include "ui/ProductPanel.h"
#include "ui/SettingsView.h"
#include "ui/SignInView.h"
#include "ui/Toasts.h"

#include <memory>
#include <utility>
#include <vector>

namespace hub::ui
{
/** The window's one content component: the sign-in screen while nobody is signed in,
    otherwise a 248-pixel sidebar with four pages beside it, the product panel over the pages,
    and the dialog and toasts over everything. It re-reads the Hub on every change broadcast. */
class MainComponent final : public juce::Component,
                            public juce::ChangeListener
{
public:
    /** The pages beside the sidebar, in the order of its items. */
    enum class Page
    {
        library = 0,
        updates = 1,
        account = 2,
        settings = 3
    };

    /** The views for this Hub, listening to its changes. */
    explicit MainComponent (hub::Hub& hub);

    /** Re-reads the Hub. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Applies the Hub's state: which views show, the update button and a product a link asked for. */
    void refreshFromHub();

    /** Shows a page beside the sidebar, closing the product panel. */
    void setPage (Page newPage);

    /** The page shown beside the sidebar (while signed in). */
    Page currentPage() const noexcept { return page; }

    /** Told by the window when it goes off the screen into the menu bar and when it comes
        back: the views let go of what would keep waking the manager meanwhile. */
    void setOnScreen (bool onScreen);

    /** Opens the product panel on a product, under the toasts. */
    void showProduct (const juce::String& productCode);

    /** Asks a question in the dialog; dismissing it without choosing only closes it. */
    void ask (const juce::String& title, const juce::String& text, std::vector<DialogOption> options);

    /** The sidebar's width at the current size. */
    float sidebarWidth() const noexcept;

    /** The hit areas of the sidebar items from the last paint. */
    const std::vector<std::pair<Page, juce::Rectangle<float>>>& navigationRects() const noexcept { return navRects; }

    /** The sign-in screen, while nobody is signed in; else there is none (its text fields
        would keep the framework polling the mouse while the manager sits in the menu bar). */
    SignInView* getSignIn() noexcept { return signIn.get(); }

    /** The views, the overlays and the sidebar's update button, for the window and tests. */
    LibraryView& getLibrary() noexcept { return library; }
    LibraryView& getUpdates() noexcept { return updates; }
    AccountView& getAccount() noexcept { return account; }
    SettingsView& getSettings() noexcept { return settings; }
    ProductPanel& getPanel() noexcept { return panel; }
    Dialog& getDialog() noexcept { return dialog; }
    Toasts& getToasts() noexcept { return toasts; }
    vandrell::ui::HubButton& getUpdateButton() noexcept { return updateButton; }

    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void mouseMove (const juce::MouseEvent& event) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent& event) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent& event) override;
    /** @internal */
    bool keyPressed (const juce::KeyPress& key) override;
    /** @internal */
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /** The sidebar's items as one Tab stop: the arrow keys move among them, Space or Return
        opens the page. */
    vandrell::ui::FocusGroup& getNavigation() noexcept { return navigation; }

    /** Gives the keyboard focus to the first control of what shows, when nothing inside has
        it: the window calls it when it becomes active. */
    void focusFirstControl();

    /** Where the running downloads' line and bar go: above the account chip, or above the
        update card when there is one. */
    juce::Rectangle<float> downloadsArea() const;

private:
    bool signedIn() const noexcept { return hub.phase == hub::Hub::Phase::signedIn; }
    /** What the sidebar shows, as one text: it is painted again only when this changes. */
    juce::String sidebarState() const;
    /** The updates the user can still start: the Updates item's badge. */
    int updateCount() const;
    void setHovered (int index);
    void paintSidebar (juce::Graphics& g);
    void paintNavigation (juce::Graphics& g, juce::Rectangle<float> strip);
    void paintUpdateCard (juce::Graphics& g, juce::Rectangle<float> strip);
    void paintAccountChip (juce::Graphics& g, juce::Rectangle<float> strip);
    void paintDownloads (juce::Graphics& g);
    /** What the downloads' line shows, down to the bar's pixel: it repaints only on a change. */
    juce::String downloadsState() const;

    hub::Hub& hub;
    // Before the views that draw its pictures, so it outlives them; it ends with the window,
    // before the framework shuts down.
    ImageCache pictures;
    Page page = Page::library;
    std::unique_ptr<SignInView> signIn;
    LibraryView library;
    LibraryView updates;
    AccountView account;
    SettingsView settings;
    ProductPanel panel;
    Dialog dialog;
    Toasts toasts;
    vandrell::ui::HubButton updateButton;
    std::vector<std::pair<Page, juce::Rectangle<float>>> navRects;
    int hoveredNav = -1;
    vandrell::ui::FocusGroup navigation;
    vandrell::ui::ScrollFocusIntoView scrollFocus { *this };
    juce::Image logo;
    juce::String lastSidebar;
    juce::String lastDownloads;

    // Last, so the broadcasts stop reaching this view before anything it reads goes.
    vandrell::ui::ScopedChangeListener hubChanges { hub, *this };
    vandrell::ui::ScopedChangeListener progressChanges { hub.progressChanges, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
} // namespace hub::ui
