/*
 * Subscribes to every parameter of one processor when built and unsubscribes when destroyed,
 * appending each listener callback to the public events vector. Value changes carry the normalised
 * value, while gesture starts and ends carry 0. Event equality compares all three fields exactly,
 * so a test can compare the whole recorded sequence with an expected list. The processor is held
 * by reference and must outlive the recorder.
 */
#pragma once

// Records what a host learns from a processor's parameters: gesture starts and ends
// and notified value changes, in the order they arrive.

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class ParameterGestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    enum class Kind
    {
        begin,
        value,
        end
    };

    struct Event
    {
        Kind kind;
        int parameterIndex;
        float value; // normalised; 0 for gestures

        bool operator== (const Event& other) const
        {
            return kind == other.kind && parameterIndex == other.parameterIndex && value == other.value;
        }
    };

    explicit ParameterGestureRecorder (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ParameterGestureRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    std::vector<Event> events;

private:
    void parameterValueChanged (int index, float newValue) override
    {
        events.push_back ({Kind::value, index, newValue});
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ({starting ? Kind::begin : Kind::end, index, 0.0f});
    }

    juce::AudioProcessor& processor;
};
