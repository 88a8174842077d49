#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A combo box that follows the processor's value on each refresh, but keeps a
// pick the user has just made until the processor reports the same value or the
// hold time has passed, so a late or stale host echo never snaps it back. While
// its pop-up is open or the mouse is held on it, the processor cannot change it.
// A sync selects without notification, so it never writes back to the processor.
// It does not smooth or debounce anything else about the box.
class KVSingleClickComboBox : public juce::ComboBox
{
public:
    // Milliseconds on a monotonic clock; the default is JUCE's hi-res counter.
    using Clock = std::function<double()>;

    static constexpr double holdTimeMs = 1500.0;

    KVSingleClickComboBox();
    ~KVSingleClickComboBox() override;

    void mouseDown (const juce::MouseEvent& event) override;

    // Applies the processor's value, as a 1-based item id, by the single-click rule.
    void syncFromParameter (int id);

    // Tests drive the hold time with their own clock instead of waiting.
    void setClock (Clock newClock);

private:
    double now() const;

    bool userClicked = false;
    bool wasBusy = false;
    double clickTimeMs = 0.0;
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSingleClickComboBox)
};
