#pragma once

#include "toolkit/HubButton.h"

#include <functional>

namespace hub::ui
{
/** One button of a confirmation dialog: its text (already translated), its look and what it
    does when clicked (may be empty: the button then only closes the dialog). */
struct DialogOption
{
    juce::String label;
    vandrell::ui::HubButton::Style style = vandrell::ui::HubButton::Style::secondary;
    std::function<void()> action;
};
} // namespace hub::ui
