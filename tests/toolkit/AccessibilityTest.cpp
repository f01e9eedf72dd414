#include "tests/support/Pump.h"
#include "toolkit/CodeEntry.h"
#include "toolkit/HubButton.h"
#include "toolkit/IconButton.h"
#include "toolkit/Segmented.h"
#include "toolkit/Switch.h"

#include <gtest/gtest.h>

namespace ui = vandrell::ui;
using Role = juce::AccessibilityRole;

namespace
{
juce::String valueOf (juce::AccessibilityHandler& handler)
{
    auto* value = handler.getValueInterface();
    return value == nullptr ? juce::String ("<none>") : value->getCurrentValueAsString();
}
} // namespace

TEST (Accessibility, ButtonsHaveTheirRoleTitleAndValue)
{
    ui::HubButton install ("Install", ui::HubButton::Style::primary, ui::Icon::download);
    // Without a window the framework hands out no handlers, so the tests make their own.
    const auto handler = install.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), Role::button);
    EXPECT_EQ (handler->getTitle(), "Install");
    EXPECT_EQ (valueOf (*handler), "");
    install.setProgress (0.42);
    EXPECT_EQ (valueOf (*handler), "42 %");
    auto clicks = 0;
    install.onClick = [&]
    { ++clicks; };
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (vandrell::test::pumpUntil ([&]
                                            { return clicks == 1; },
                                            2000));

    ui::IconButton refresh (ui::Icon::refresh, "Refresh");
    EXPECT_EQ (refresh.createAccessibilityHandler()->getRole(), Role::button);
    EXPECT_EQ (refresh.createAccessibilityHandler()->getTitle(), "Refresh");
}

TEST (Accessibility, ASwitchIsAToggleNamedByItsTitle)
{
    ui::Switch toggle;
    toggle.setTitle ("Start with the system");
    const auto handler = toggle.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), Role::toggleButton);
    EXPECT_EQ (handler->getTitle(), "Start with the system");
    EXPECT_TRUE (handler->getCurrentState().isCheckable());
    EXPECT_FALSE (handler->getCurrentState().isChecked());
    EXPECT_EQ (valueOf (*handler), "Off");

    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::toggle));
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_TRUE (handler->getCurrentState().isChecked());
    EXPECT_EQ (valueOf (*handler), "On");
}

TEST (Accessibility, SegmentedIsAGroupOfRadioItems)
{
    ui::Segmented language;
    language.setTitle ("Language");
    language.items = { "System", "English", "Polski" };
    language.selected = 1;
    language.setSize (300, 38);
    auto changes = juce::Array<int>();
    language.onChange = [&] (int i)
    { changes.add (i); };

    const auto handler = language.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), Role::group);
    EXPECT_EQ (handler->getTitle(), "Language");
    EXPECT_EQ (valueOf (*handler), "English");

    std::vector<std::unique_ptr<juce::AccessibilityHandler>> items;
    for (auto* child : language.getChildren())
        if (auto* segment = dynamic_cast<ui::Segmented::Segment*> (child))
            items.push_back (segment->createAccessibilityHandler());
    ASSERT_EQ (items.size(), 3u);
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i]->getRole(), Role::radioButton);
        EXPECT_EQ (items[i]->getTitle(), language.items[(int) i]);
        EXPECT_EQ (items[i]->getCurrentState().isChecked(), i == 1);
    }

    EXPECT_TRUE (items[2]->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (language.selected, 2);
    EXPECT_EQ (changes, juce::Array<int> ({ 2 }));
    EXPECT_TRUE (items[2]->getCurrentState().isChecked());
    EXPECT_EQ (valueOf (*handler), "Polski");

    // Items the owner sets later get their own entries once laid out.
    items.clear();
    language.items = { "A", "B" };
    language.resized();
    EXPECT_EQ (language.getNumChildComponents(), 2);
}

TEST (Accessibility, TheCodeEntryIsATextFieldWithTheDigitsAsItsValue)
{
    ui::CodeEntry entry;
    entry.setTitle ("Code");
    entry.setSize (350, 58);
    auto completes = 0;
    entry.onComplete = [&]
    { ++completes; };

    EXPECT_TRUE (entry.createAccessibilityHandler()->isIgnored());

    const auto field = entry.editor.createAccessibilityHandler();
    EXPECT_EQ (field->getRole(), Role::editableText);
    EXPECT_EQ (field->getTitle(), "Code");
    EXPECT_EQ (valueOf (*field), "");

    entry.editor.setText ("428", false);
    EXPECT_EQ (valueOf (*field), "428");

    // A value set by the screen reader is typed, so only its digits count.
    field->getValueInterface()->setValueAsString ("12 34-56");
    EXPECT_EQ (entry.editor.getText(), "123456");
}
