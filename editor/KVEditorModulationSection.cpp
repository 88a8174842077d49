// The trigger effects (FLAM, and REPEAT, BURST and ECHO, which are built but never
// shown), the two sample-and-hold sources with their LEDs and the scope, the eight
// rhythm generators (built and hidden) and the eight patch cables. Each control is
// built with its set-up and its value from the processor, without notification, and
// sends its edits through KVParameterBinding.

#include "editor/KVEditorControlSetup.h"
#include "editor/KVModulationTexts.h"
#include "editor/KVParameterBinding.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"

using namespace KVEditorControlSetup;
using namespace KVModulationTexts;
using KVParameterBinding::bindSwitch;
using KVParameterBinding::onOff;
using KVParameterBinding::storeAndSet;

namespace
{
using Snapshot = KVParameterSnapshot;

void styleTriggerButton (juce::TextButton& button, bool clickingToggles, bool state)
{
    button.setClickingTogglesState (clickingToggles);
    styleTextButton (button);
    button.setToggleState (state, juce::dontSendNotification);
}

// A control the window never shows: bound and refreshed, but without a parent.
void keepOffPanel (juce::Component& control)
{
    control.setVisible (false);
}

template<std::size_t N>
void addItemTexts (juce::ComboBox& box, const char* const (&texts)[N])
{
    for (const auto* text : texts)
        box.addItem (text, box.getNumItems() + 1);
}

// A knob whose value goes as it is: the setter clamps it for the snapshot, the parameter's
// own range for the host.
void bindKnob (KVQuorbelAudioProcessor& processor, juce::Slider& knob, void (Snapshot::*setter) (float),
               const juce::String& id)
{
    knob.onValueChange = [&processor, &knob, setter, id]
    {
        const auto value = (float)knob.getValue();
        storeAndSet (
            processor, [=] (Snapshot& s) { (s.*setter) (value); }, id, value);
    };
}

// A box of rate or time choices: the clamped choice index both ways.
void bindChoiceBox (KVQuorbelAudioProcessor& processor, juce::ComboBox& box, int lastIndex,
                    void (Snapshot::*setter) (int), const juce::String& id)
{
    box.onChange = [&processor, &box, lastIndex, setter, id]
    {
        const auto index = choiceIndexFromItemId (box.getSelectedId(), lastIndex);
        storeAndSet (
            processor, [=] (Snapshot& s) { (s.*setter) (index); }, id, (float)index);
    };
}

// A cable's source or destination box, filled and showing selectedId. The box sends
// id - 1 as it is; store puts what the item stands for into the snapshot, with the
// held-off entries as off.
template<typename Items, typename Store>
void bindPatchBox (KVQuorbelAudioProcessor& processor, juce::ComboBox& box, const Items& items, const char* tooltip,
                   int selectedId, Store store, const juce::String& id)
{
    for (const auto& [itemId, text] : items)
        box.addItem (text, itemId);
    box.setTooltip (tooltip);
    box.setSelectedId (selectedId, juce::dontSendNotification);
    box.onChange = [&processor, &box, store, id]
    {
        const auto itemId = box.getSelectedId();
        storeAndSet (
            processor, [&] (Snapshot& s) { store (s, itemId); }, id, (float)(itemId - 1));
    };
}

void showAsPercent (juce::Slider& knob)
{
    knob.textFromValueFunction = [] (double value) { return percentText (value); };
}
} // namespace

void KVQuorbelAudioProcessorEditor::buildTriggerAndSampleHoldSection()
{
    auto& processor = audioProcessor;
    const auto& snapshot = processor.getSnapshot();

    // Trigger effects
    styleTriggerButton (repeatButton, false, false);
    repeatButton.setTooltip ("Hold for tempo-synced performance repeat");
    keepOffPanel (repeatButton);
    // On while held: every state change (over and normal too) is sent, lit only when down.
    repeatButton.onStateChange = [this]
    {
        const auto down = repeatButton.getState() == juce::Button::buttonDown;
        repeatButton.setColour (juce::TextButton::buttonColourId,
                                down ? KVThemeColours::accent : KVThemeColours::button);
        repeatButton.setColour (juce::TextButton::textColourOffId,
                                down ? KVThemeColours::textOnAccent : KVThemeColours::text);
        storeAndSet (
            audioProcessor, [down] (Snapshot& s) { s.setTrigRepeat (down); }, "trig_repeat", onOff (down));
    };

    addItemTexts (repeatRateBox, triggerRateItems);
    repeatRateBox.setSelectedId (snapshot.getTrigRepeatRate() + 1, juce::dontSendNotification);
    keepOffPanel (repeatRateBox);
    bindChoiceBox (processor, repeatRateBox, 3, &Snapshot::setTrigRepeatRate, "trig_repeat_rate");

    styleTriggerButton (burstButton, true, snapshot.getTrigBurst());
    keepOffPanel (burstButton);
    bindSwitch (processor, burstButton, &Snapshot::setTrigBurst, "trig_burst");

    setupRotaryKnob (burstCountKnob, 64, 17);
    burstCountKnob.setRange (2.0, 8.0, 1.0);
    applyKnobStyle (*this, burstCountKnob);
    startAt (burstCountKnob, snapshot.getTrigBurstCount(), 3.0);
    keepOffPanel (burstCountKnob);
    burstCountKnob.onValueChange = [this]
    {
        const auto count = juce::roundToInt (burstCountKnob.getValue());
        storeAndSet (
            audioProcessor, [count] (Snapshot& s) { s.setTrigBurstCount (count); }, "trig_burst_count", (float)count);
    };

    addItemTexts (burstRateBox, triggerRateItems);
    burstRateBox.setSelectedId (snapshot.getTrigBurstRate() + 1, juce::dontSendNotification);
    keepOffPanel (burstRateBox);
    bindChoiceBox (processor, burstRateBox, 3, &Snapshot::setTrigBurstRate, "trig_burst_rate");

    styleTriggerButton (flamButton, true, snapshot.getTrigFlam());
    addAndMakeVisible (flamButton);
    bindSwitch (processor, flamButton, &Snapshot::setTrigFlam, "trig_flam");

    setupRotaryKnob (flamTimeKnob, 70, 17);
    flamTimeKnob.setRange (3.0, 80.0, 0.1);
    flamTimeKnob.setNumDecimalPlacesToDisplay (1);
    flamTimeKnob.setTextValueSuffix (" ms");
    applyKnobStyle (*this, flamTimeKnob);
    startAt (flamTimeKnob, snapshot.getTrigFlamTime(), 18.0);
    addAndMakeVisible (flamTimeKnob);
    setupSectionLabel (*this, flamTimeLabel, "TIME");
    bindKnob (processor, flamTimeKnob, &Snapshot::setTrigFlamTime, "trig_flam_time");

    setupRotaryKnob (flamLevelKnob, 64, 17);
    showAsPercent (flamLevelKnob);
    flamLevelKnob.setRange (0.1, 1.0, 0.01);
    applyKnobStyle (*this, flamLevelKnob);
    startAt (flamLevelKnob, snapshot.getTrigFlamLevel(), 0.7);
    addAndMakeVisible (flamLevelKnob);
    setupSectionLabel (*this, flamLevelLabel, "LEVEL");
    bindKnob (processor, flamLevelKnob, &Snapshot::setTrigFlamLevel, "trig_flam_level");

    styleTriggerButton (echoButton, true, snapshot.getTrigEcho());
    keepOffPanel (echoButton);
    bindSwitch (processor, echoButton, &Snapshot::setTrigEcho, "trig_echo");

    addItemTexts (echoTimeBox, echoTimeItems);
    echoTimeBox.setSelectedId (snapshot.getTrigEchoTime() + 1, juce::dontSendNotification);
    keepOffPanel (echoTimeBox);
    bindChoiceBox (processor, echoTimeBox, 4, &Snapshot::setTrigEchoTime, "trig_echo_time");

    setupRotaryKnob (echoFeedbackKnob, 66, 17);
    showAsPercent (echoFeedbackKnob);
    echoFeedbackKnob.setRange (0.0, 0.9, 0.01);
    applyKnobStyle (*this, echoFeedbackKnob);
    startAt (echoFeedbackKnob, snapshot.getTrigEchoFeedback(), 0.45);
    keepOffPanel (echoFeedbackKnob);
    bindKnob (processor, echoFeedbackKnob, &Snapshot::setTrigEchoFeedback, "trig_echo_feedback");

    for (auto* label : {&repeatRateLabel, &burstCountLabel, &burstRateLabel, &echoTimeLabel, &echoFeedbackLabel})
        keepOffPanel (*label);

    // Sample-and-hold sources
    struct SampleHoldControls
    {
        juce::Slider& rate;
        juce::Label& rateLabel;
        juce::TextButton& sync;
        juce::TextButton& loop;
        KVSingleClickComboBox& loopLength;
        juce::Slider& slew;
        juce::Label& slewLabel;
        KVStatusLed& led;
        int textBoxWidth;
        double rateDoubleClick, slewDoubleClick;
        const char* loopLengthTooltip;
        float (Snapshot::*getRate)() const;
        bool (Snapshot::*getSync)() const;
        bool (Snapshot::*getLoop)() const;
        int (Snapshot::*getLoopLength)() const;
        float (Snapshot::*getSlew)() const;
        void (Snapshot::*setRate) (float);
        void (Snapshot::*setSync) (bool);
        void (Snapshot::*setLoop) (bool);
        void (Snapshot::*setLoopLength) (int);
        void (Snapshot::*setSlew) (float);
        const char* rateId;
        const char* syncId;
        const char* loopId;
        const char* loopLengthId;
        const char* slewId;
    };

    const SampleHoldControls sources[] = {
        {sh1RateKnob,
         sh1RateLabel,
         sh1SyncButton,
         sh1LoopButton,
         sh1LoopLengthBox,
         sh1SlewKnob,
         sh1SlewLabel,
         sh1Led,
         78,
         0.48,
         0.08,
         "S&H loop length: 8 / 4 / 3 / 2 values",
         &Snapshot::getShRate,
         &Snapshot::getShSync,
         &Snapshot::getShLoop,
         &Snapshot::getShLoopLength,
         &Snapshot::getShSlew,
         &Snapshot::setShRate,
         &Snapshot::setShSync,
         &Snapshot::setShLoop,
         &Snapshot::setShLoopLength,
         &Snapshot::setShSlew,
         "sh_rate",
         "sh_sync",
         "sh_loop",
         "sh_loop_length",
         "sh_slew"},
        {sh2RateKnob,
         sh2RateLabel,
         sh2SyncButton,
         sh2LoopButton,
         sh2LoopLengthBox,
         sh2SlewKnob,
         sh2SlewLabel,
         sh2Led,
         70,
         0.64,
         0.18,
         "S&H 2 loop length: 8 / 4 / 3 / 2 values",
         &Snapshot::getSh2Rate,
         &Snapshot::getSh2Sync,
         &Snapshot::getSh2Loop,
         &Snapshot::getSh2LoopLength,
         &Snapshot::getSh2Slew,
         &Snapshot::setSh2Rate,
         &Snapshot::setSh2Sync,
         &Snapshot::setSh2Loop,
         &Snapshot::setSh2LoopLength,
         &Snapshot::setSh2Slew,
         "sh2_rate",
         "sh2_sync",
         "sh2_loop",
         "sh2_loop_length",
         "sh2_slew"},
    };

    for (const auto& source : sources)
    {
        const auto synced = (snapshot.*source.getSync)();

        setupRotaryKnob (source.rate, source.textBoxWidth, 17);
        // The text follows the processor's sync flag, not the button, so host automation of
        // the flag shows at the next refresh. Typed text keeps the default reading (0..1).
        source.rate.textFromValueFunction = [&processor, getSync = source.getSync] (double value)
        { return sampleHoldRateText (value, (processor.getSnapshot().*getSync)()); };
        source.rate.setRange (0.0, 1.0, 0.001);
        applyKnobStyle (*this, source.rate);
        source.rate.setMouseDragSensitivity (320);
        startAt (source.rate, (snapshot.*source.getRate)(), source.rateDoubleClick);
        addAndMakeVisible (source.rate);
        setupSectionLabel (*this, source.rateLabel, "RATE");
        bindKnob (processor, source.rate, source.setRate, source.rateId);

        source.sync.setButtonText (synced ? "SYNC" : "FREE");
        source.sync.setClickingTogglesState (true);
        styleTextButton (source.sync);
        source.sync.setToggleState (synced, juce::dontSendNotification);
        addAndMakeVisible (source.sync);
        source.sync.onClick =
            [&processor, &sync = source.sync, &rate = source.rate, setSync = source.setSync, id = source.syncId]
        {
            const auto on = sync.getToggleState();
            sync.setButtonText (on ? "SYNC" : "FREE");
            storeAndSet (
                processor, [=] (Snapshot& s) { (s.*setSync) (on); }, id, onOff (on));
            // Division names or hertz at once, without waiting for the refresh.
            rate.updateText();
        };

        source.loop.setClickingTogglesState (true);
        styleTextButton (source.loop);
        source.loop.setToggleState ((snapshot.*source.getLoop)(), juce::dontSendNotification);
        addAndMakeVisible (source.loop);
        // The setter's exchange raises the capture request on off to on only, so a loop
        // captures once; the pull that follows sees the switch already on.
        bindSwitch (processor, source.loop, source.setLoop, source.loopId);

        addItemTexts (source.loopLength, loopLengthItems);
        source.loopLength.setTooltip (source.loopLengthTooltip);
        source.loopLength.setLookAndFeel (&compactComboLookAndFeel);
        source.loopLength.setSelectedId (loopLengthToItemId ((snapshot.*source.getLoopLength)()),
                                         juce::dontSendNotification);
        addAndMakeVisible (source.loopLength);
        // Steps into the snapshot, the choice index to the host; the setter's exchange
        // restarts the loop only when the step count changes.
        source.loopLength.onChange =
            [&processor, &box = source.loopLength, setLoopLength = source.setLoopLength, id = source.loopLengthId]
        {
            const auto steps = loopLengthFromItemId (box.getSelectedId());
            storeAndSet (
                processor, [=] (Snapshot& s) { (s.*setLoopLength) (steps); }, id,
                (float)Snapshot::loopLengthToChoiceIndex (steps));
        };

        setupRotaryKnob (source.slew, source.textBoxWidth, 17);
        showAsPercent (source.slew);
        source.slew.setRange (0.0, 1.0, 0.001);
        applyKnobStyle (*this, source.slew);
        source.slew.setMouseDragSensitivity (320);
        startAt (source.slew, (snapshot.*source.getSlew)(), source.slewDoubleClick);
        addAndMakeVisible (source.slew);
        setupSectionLabel (*this, source.slewLabel, "SLEW");
        bindKnob (processor, source.slew, source.setSlew, source.slewId);

        addAndMakeVisible (source.led);
    }

    addAndMakeVisible (sampleHoldScope);
}

void KVQuorbelAudioProcessorEditor::buildRhythmAndPatchBaySection()
{
    using KVParameterBinding::familyId;

    auto& processor = audioProcessor;
    const auto& snapshot = processor.getSnapshot();

    for (int j = 0; j < 8; ++j)
    {
        const auto i = (size_t)j;
        const auto number = j + 1;

        auto& division = rhythmDivisionKnobs[i];
        setupDivisionKnob (*this, division);
        division.setValue (snapshot.getRhythmDivision (j), juce::dontSendNotification);
        division.onValueChange = [&processor, &division, j, id = familyId ("rhythm", number, "_division")]
        {
            const auto sixteenths = KVParameterBinding::roundHalfAwayFromZero (division.getValue());
            storeAndSet (
                processor, [=] (Snapshot& s) { s.setRhythmDivision (j, sixteenths); }, id, (float)sixteenths);
        };
        setupSectionLabel (*this, rhythmLabels[i], "RHYTHM " + juce::String (number));
        addAndMakeVisible (rhythmLeds[i]);

        const auto bindRouting =
            [&processor, j] (juce::Button& button, void (Snapshot::*setter) (int, bool), const juce::String& id)
        {
            button.onClick = [&processor, &button, j, setter, id]
            {
                const auto on = button.getToggleState();
                storeAndSet (
                    processor, [=] (Snapshot& s) { (s.*setter) (j, on); }, id, onOff (on));
            };
        };

        rhythmToSeq1Buttons[i].setButtonText ("SEQ 1");
        rhythmToSeq1Buttons[i].setToggleState (snapshot.getRhythmToSeq1 (j), juce::dontSendNotification);
        addAndMakeVisible (rhythmToSeq1Buttons[i]);
        bindRouting (rhythmToSeq1Buttons[i], &Snapshot::setRhythmToSeq1, familyId ("rhythm", number, "_to_seq1"));

        rhythmToSeq2Buttons[i].setButtonText ("SEQ 2");
        rhythmToSeq2Buttons[i].setToggleState (snapshot.getRhythmToSeq2 (j), juce::dontSendNotification);
        addAndMakeVisible (rhythmToSeq2Buttons[i]);
        bindRouting (rhythmToSeq2Buttons[i], &Snapshot::setRhythmToSeq2, familyId ("rhythm", number, "_to_seq2"));
    }

    setupSectionLabel (*this, patchBayCaption, "8 VIRTUAL PATCH CABLES   |   SOURCE -> DESTINATION   |   AMOUNT");

    const auto destinationItems = patchDestinationItems();

    for (int k = 0; k < 8; ++k)
    {
        const auto i = (size_t)k;
        const auto number = k + 1;
        setupSectionLabel (*this, patchLabels[i], "P" + juce::String (number));

        auto& source = patchSourceBoxes[i];
        bindPatchBox (
            processor, source, patchSourceItems, "Patch source", snapshot.getPatchSource (k) + 1,
            [k] (Snapshot& s, int itemId) { s.setPatchSource (k, patchSourceFromItemId (itemId)); },
            familyId ("patch", number, "_source"));
        addAndMakeVisible (source);

        auto& destination = patchDestinationBoxes[i];
        bindPatchBox (
            processor, destination, destinationItems, "Patch destination", snapshot.getPatchDestination (k) + 1,
            [k] (Snapshot& s, int itemId) { s.setPatchDestination (k, patchDestinationFromItemId (itemId)); },
            familyId ("patch", number, "_destination"));
        addAndMakeVisible (destination);

        auto& amount = patchAmountKnobs[i];
        amount.setSliderStyle (juce::Slider::LinearHorizontal);
        amount.setTextBoxStyle (juce::Slider::TextBoxRight, false, 58, 20);
        amount.textFromValueFunction = [] (double value) { return patchAmountText (value); };
        amount.valueFromTextFunction = [] (const juce::String& text) { return patchAmountFromText (text); };
        amount.setRange (-1.0, 1.0, 0.01);
        amount.setColour (juce::Slider::trackColourId, KVThemeColours::accent.withAlpha (0.42f));
        amount.setColour (juce::Slider::thumbColourId, KVThemeColours::accent);
        amount.setColour (juce::Slider::textBoxHighlightColourId, KVThemeColours::accent.withAlpha (0.45f));
        amount.setTooltip ("Bipolar patch depth. Negative values invert the modulation. Audio sources can be used "
                           "for audio-rate modulation.");
        startAt (amount, snapshot.getPatchAmount (k), 0.0);
        addAndMakeVisible (amount);
        amount.onValueChange = [&processor, &amount, k, id = familyId ("patch", number, "_amount")]
        {
            const auto value = (float)amount.getValue();
            storeAndSet (
                processor, [=] (Snapshot& s) { s.setPatchAmount (k, value); }, id, value);
        };
    }
}
