#pragma once

// Drives the editor's controls the way a user's actions reach them (a click, a typed
// text, a pick from a box, a double-click) without a real mouse, and spells out what the
// host then hears from the processor's parameters, so tests read as tables of
// (action, expected sends).

#include "support/ParameterGestureRecorder.h"
#include "unit/render/RenderHarness.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sstream>
#include <string>
#include <vector>

namespace editor_test
{
// A change the host makes on its own (automation), in the parameter's plain units.
using render_test::setParameter;

// A click as the button's own click handling does it: a toggling button flips and
// reports the click; any other button only reports it.
inline void click (juce::Button& button)
{
    if (button.getClickingTogglesState())
        button.setToggleState (!button.getToggleState(), juce::sendNotificationSync);
    else if (button.onClick != nullptr)
        button.onClick();
}

// A choice from the box's pop-up (or, with id 0, the selection cleared).
inline void pick (juce::ComboBox& box, int itemId)
{
    box.setSelectedId (itemId, juce::sendNotificationSync);
}

// The slider's editable text box, null for a slider without one.
inline juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

// Text typed into the slider's text box and confirmed, read by the slider's own reader.
inline void type (juce::Slider& slider, const juce::String& text)
{
    if (auto* box = textBoxOf (slider))
        box->setText (text, juce::sendNotificationSync);
}

inline juce::String shownText (juce::Slider& slider)
{
    auto* box = textBoxOf (slider);
    return box != nullptr ? box->getText() : juce::String();
}

inline void doubleClick (juce::Slider& slider)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &slider, &slider, now, {}, now, 2, false);
    slider.mouseDoubleClick (event);
}

// What the host hears from the parameters, as lines such as "begin sh_sync", "sh_sync = 0"
// and "end sh_sync", values in the parameter's plain units.
class SendSpy
{
public:
    explicit SendSpy (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
        , recorder (processorToWatch)
    {
    }

    std::vector<std::string> sends() const
    {
        std::vector<std::string> lines;
        const auto& parameters = processor.getParameters();
        for (const auto& event : recorder.events)
        {
            auto* parameter = parameters[event.parameterIndex];
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto id =
                ranged != nullptr ? ranged->getParameterID().toStdString() : parameter->getName (100).toStdString();
            std::ostringstream line;
            if (event.kind == ParameterGestureRecorder::Kind::begin)
                line << "begin " << id;
            else if (event.kind == ParameterGestureRecorder::Kind::end)
                line << "end " << id;
            else
                line << id << " = " << (ranged != nullptr ? ranged->convertFrom0to1 (event.value) : event.value);
            lines.push_back (line.str());
        }
        return lines;
    }

    bool empty() const { return recorder.events.empty(); }
    void clear() { recorder.events.clear(); }

private:
    juce::AudioProcessor& processor;
    ParameterGestureRecorder recorder;
};

// The three lines of one edit: a value inside its own gesture.
inline std::vector<std::string> gesture (const std::string& id, const std::string& value)
{
    return {"begin " + id, id + " = " + value, "end " + id};
}
} // namespace editor_test
