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
using KVParameterBinding::onOff;
using KVParameterBinding::storeAndSet;

namespace
{
using Snapshot = KVParameterSnapshot;

void styleTriggerButton (juce::TextButton& button, bool clickingToggles)
{
    button.setClickingTogglesState (clickingToggles);
    styleTextButton (button);
}

// A control the window never shows: bound and refreshed, but without a parent.
void keepOffPanel (juce::Component& control)
{
    control.setVisible (false);
}

// A cable's source or destination box lists only the entries the panel offers.
template<typename Items>
void addPatchItems (juce::ComboBox& box, const Items& items, const char* tooltip)
{
    for (const auto& [itemId, text] : items)
        box.addItem (text, itemId);
    box.setTooltip (tooltip);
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
    styleTriggerButton (repeatButton, false);
    repeatButton.setTooltip ("Hold for tempo-synced performance repeat");
    keepOffPanel (repeatButton);
    // On while held: every state change (over and normal too) is sent, lit only when down.
    repeatButton.onStateChange = [this]
    {
        const auto down = repeatButton.getState() == juce::Button::buttonDown;
        repeatButton.setColour (juce::TextButton::buttonColourId, down ? KVPalette::accent : KVPalette::button);
        repeatButton.setColour (juce::TextButton::textColourOffId, down ? KVPalette::textOnAccent : KVPalette::text);
        storeAndSet (
            audioProcessor, [down] (Snapshot& s) { s.setTrigRepeat (down); },
            KVQuorbelAudioProcessor::parameterId ({KVParam::trigRepeat}), onOff (down));
    };

    bindControl (repeatRateBox);
    keepOffPanel (repeatRateBox);

    styleTriggerButton (burstButton, true);
    keepOffPanel (burstButton);
    bindControl (burstButton);

    setupRotaryKnob (burstCountKnob, 64, 17);
    applyKnobStyle (*this, burstCountKnob);
    bindControl (burstCountKnob);
    keepOffPanel (burstCountKnob);

    bindControl (burstRateBox);
    keepOffPanel (burstRateBox);

    styleTriggerButton (flamButton, true);
    addAndMakeVisible (flamButton);
    bindControl (flamButton);

    setupRotaryKnob (flamTimeKnob, 70, 17);
    flamTimeKnob.setNumDecimalPlacesToDisplay (1);
    flamTimeKnob.setTextValueSuffix (" ms");
    applyKnobStyle (*this, flamTimeKnob);
    bindControl (flamTimeKnob);
    addAndMakeVisible (flamTimeKnob);
    setupSectionLabel (*this, flamTimeLabel, "TIME");

    setupRotaryKnob (flamLevelKnob, 64, 17);
    showAsPercent (flamLevelKnob);
    applyKnobStyle (*this, flamLevelKnob);
    bindControl (flamLevelKnob);
    addAndMakeVisible (flamLevelKnob);
    setupSectionLabel (*this, flamLevelLabel, "LEVEL");

    styleTriggerButton (echoButton, true);
    keepOffPanel (echoButton);
    bindControl (echoButton);

    bindControl (echoTimeBox);
    keepOffPanel (echoTimeBox);

    setupRotaryKnob (echoFeedbackKnob, 66, 17);
    showAsPercent (echoFeedbackKnob);
    applyKnobStyle (*this, echoFeedbackKnob);
    bindControl (echoFeedbackKnob);
    keepOffPanel (echoFeedbackKnob);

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
        const char* loopLengthTooltip;
        bool (Snapshot::*getSync)() const;
    };

    const SampleHoldControls sources[] = {
        {sh1RateKnob, sh1RateLabel, sh1SyncButton, sh1LoopButton, sh1LoopLengthBox, sh1SlewKnob, sh1SlewLabel, sh1Led,
         78, "S&H loop length: 8 / 4 / 3 / 2 values", &Snapshot::getShSync},
        {sh2RateKnob, sh2RateLabel, sh2SyncButton, sh2LoopButton, sh2LoopLengthBox, sh2SlewKnob, sh2SlewLabel, sh2Led,
         70, "S&H 2 loop length: 8 / 4 / 3 / 2 values", &Snapshot::getSh2Sync},
    };

    for (const auto& source : sources)
    {
        const auto synced = (snapshot.*source.getSync)();

        setupRotaryKnob (source.rate, source.textBoxWidth, 17);
        // The text follows the processor's sync flag, not the button, so host automation of
        // the flag shows at the next refresh. Typed text keeps the default reading (0..1).
        source.rate.textFromValueFunction = [&processor, getSync = source.getSync] (double value)
        { return sampleHoldRateText (value, (processor.getSnapshot().*getSync)()); };
        applyKnobStyle (*this, source.rate);
        source.rate.setMouseDragSensitivity (320);
        bindControl (source.rate);
        addAndMakeVisible (source.rate);
        setupSectionLabel (*this, source.rateLabel, "RATE");

        source.sync.setButtonText (synced ? "SYNC" : "FREE");
        source.sync.setClickingTogglesState (true);
        styleTextButton (source.sync);
        bindControl (source.sync);
        addAndMakeVisible (source.sync);
        source.sync.onClick = [&sync = source.sync, &rate = source.rate, edit = source.sync.onClick]
        {
            sync.setButtonText (sync.getToggleState() ? "SYNC" : "FREE");
            edit();
            // Division names or hertz at once, without waiting for the refresh.
            rate.updateText();
        };

        source.loop.setClickingTogglesState (true);
        styleTextButton (source.loop);
        // The setter's exchange raises the capture request on off to on only, so a loop
        // captures once; the pull that follows sees the switch already on.
        bindControl (source.loop);
        addAndMakeVisible (source.loop);

        source.loopLength.setTooltip (source.loopLengthTooltip);
        source.loopLength.setLookAndFeel (&compactComboLookAndFeel);
        // The choice index goes to the host, the steps it stands for into the snapshot; the
        // setter's exchange restarts the loop only when the step count changes.
        bindControl (source.loopLength);
        addAndMakeVisible (source.loopLength);

        setupRotaryKnob (source.slew, source.textBoxWidth, 17);
        showAsPercent (source.slew);
        applyKnobStyle (*this, source.slew);
        source.slew.setMouseDragSensitivity (320);
        bindControl (source.slew);
        addAndMakeVisible (source.slew);
        setupSectionLabel (*this, source.slewLabel, "SLEW");

        addAndMakeVisible (source.led);
    }

    addAndMakeVisible (sampleHoldScope);
}

void KVQuorbelAudioProcessorEditor::buildRhythmAndPatchBaySection()
{
    for (size_t i = 0; i < 8; ++i)
    {
        auto& division = rhythmDivisionKnobs[i];
        setupDivisionKnob (*this, division);
        bindControl (division);
        setupSectionLabel (*this, rhythmLabels[i], "RHYTHM " + juce::String ((int)i + 1));
        addAndMakeVisible (rhythmLeds[i]);

        rhythmToSeq1Buttons[i].setButtonText ("SEQ 1");
        bindControl (rhythmToSeq1Buttons[i]);
        addAndMakeVisible (rhythmToSeq1Buttons[i]);

        rhythmToSeq2Buttons[i].setButtonText ("SEQ 2");
        bindControl (rhythmToSeq2Buttons[i]);
        addAndMakeVisible (rhythmToSeq2Buttons[i]);
    }

    setupSectionLabel (*this, patchBayCaption, "8 VIRTUAL PATCH CABLES   |   SOURCE -> DESTINATION   |   AMOUNT");

    const auto destinationItems = patchDestinationItems();

    for (size_t i = 0; i < 8; ++i)
    {
        setupSectionLabel (*this, patchLabels[i], "P" + juce::String ((int)i + 1));

        // The box sends id - 1; the store keeps the held-off entries as off.
        auto& source = patchSourceBoxes[i];
        addPatchItems (source, patchSourceItems, "Patch source");
        bindControl (source);
        addAndMakeVisible (source);

        auto& destination = patchDestinationBoxes[i];
        addPatchItems (destination, destinationItems, "Patch destination");
        bindControl (destination);
        addAndMakeVisible (destination);

        auto& amount = patchAmountKnobs[i];
        amount.setSliderStyle (juce::Slider::LinearHorizontal);
        amount.setTextBoxStyle (juce::Slider::TextBoxRight, false, 58, 20);
        amount.textFromValueFunction = [] (double value) { return patchAmountText (value); };
        amount.valueFromTextFunction = [] (const juce::String& text) { return patchAmountFromText (text); };
        amount.setColour (juce::Slider::trackColourId, KVPalette::accent.withAlpha (0.42f));
        amount.setColour (juce::Slider::thumbColourId, KVPalette::accent);
        amount.setColour (juce::Slider::textBoxHighlightColourId, KVPalette::accent.withAlpha (0.45f));
        amount.setTooltip ("Bipolar patch depth. Negative values invert the modulation. Audio sources can be used "
                           "for audio-rate modulation.");
        bindControl (amount);
        addAndMakeVisible (amount);
    }
}
