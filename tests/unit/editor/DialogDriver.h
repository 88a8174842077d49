#pragma once

// The editor's dialogs as a test reaches them: the modal one open now, its buttons, and a
// message loop run until the clicks and closes they post have been handled.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace editor_test
{
// Runs the message loop until what was posted so far, and what that posts in turn, is handled.
inline void settle()
{
    for (int round = 0; round < 4; ++round)
    {
        auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        for (int i = 0; i < 1000 && !*reached; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
}

inline juce::AlertWindow* modalDialog()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

inline juce::TextButton* buttonOf (juce::AlertWindow& dialog, const juce::String& text)
{
    for (auto* child : dialog.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}
} // namespace editor_test
