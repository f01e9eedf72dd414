#include "toolkit/ButtonAccessibility.h"

namespace vandrell::ui
{
namespace
{
class ReadOnlyValue final : public juce::AccessibilityTextValueInterface
{
public:
    explicit ReadOnlyValue (std::function<juce::String()> f)
        : value (std::move (f)) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return value(); }
    void setValueAsString (const juce::String&) override {}

private:
    std::function<juce::String()> value;
};

juce::AccessibilityActions actionsFor (juce::Button& button)
{
    auto actions = juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&button]
                                                           { button.triggerClick(); });
    if (button.getClickingTogglesState())
        actions.addAction (juce::AccessibilityActionType::toggle, [&button]
                           { button.setToggleState (! button.getToggleState(), juce::sendNotification); });
    return actions;
}

juce::AccessibilityHandler::Interfaces interfacesFor (std::function<juce::String()> value)
{
    if (! value)
        return {};
    return { std::unique_ptr<juce::AccessibilityValueInterface> (new ReadOnlyValue (std::move (value))) };
}
} // namespace

ButtonAccessibility::ButtonAccessibility (juce::Button& b, juce::AccessibilityRole role, std::function<juce::String()> value)
    : juce::AccessibilityHandler (b,
                                  role,
                                  actionsFor (b),
                                  interfacesFor (std::move (value)))
    , button (b)
{
}

juce::AccessibleState ButtonAccessibility::getCurrentState() const
{
    auto state = juce::AccessibilityHandler::getCurrentState();
    if (button.getClickingTogglesState())
    {
        state = state.withCheckable();
        if (button.getToggleState())
            state = state.withChecked();
    }
    return state;
}

juce::String ButtonAccessibility::getTitle() const
{
    for (const auto& title : { button.getTitle(), button.getButtonText(), button.getName() })
        if (title.isNotEmpty())
            return title;
    return {};
}

juce::String ButtonAccessibility::getHelp() const
{
    return button.getTooltip();
}
} // namespace vandrell::ui
