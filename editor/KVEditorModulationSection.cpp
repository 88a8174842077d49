// The trigger effects (FLAM, and REPEAT, BURST and ECHO, which are built but never
// shown), the two sample-and-hold sources with their LEDs and the scope, the eight
// rhythm generators (built and hidden) and the eight patch cables, and where the shown
// ones sit on the panel. Each control is built with its set-up, then bound where it is
// set up: its value from the processor, without notification, and its edits sent
// through KVParameterBinding. Captions are named where they are set up.

#include "editor/KVEditorBindings.h"
#include "editor/KVEditorControlSetup.h"
#include "editor/KVEditorPlacements.h"
#include "editor/KVModulationTexts.h"
#include "editor/KVParameterBinding.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"

using namespace KVEditorBindings;
using namespace KVEditorControlSetup;
using namespace KVModulationTexts;
using KVParameterBinding::onOff;
using KVParameterBinding::storeAndSet;

namespace
{
using P = KVParam;
using Snapshot = KVParameterSnapshot;

constexpr int sampleHold2Offset = 1204;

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
void addPatchItems (juce::ComboBox& box, const std::vector<Item>& items, const char* tooltip)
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

    // Trigger effects; REPEAT is on only while held, so it binds by hand.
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

    KV_BIND (repeatRateBox, {P::trigRepeatRate});
    keepOffPanel (repeatRateBox);

    styleTriggerButton (burstButton, true);
    keepOffPanel (burstButton);
    KV_BIND (burstButton, {P::trigBurst}, through (burstSwitch));

    setupRotaryKnob (burstCountKnob, 64, 17);
    applyKnobStyle (*this, burstCountKnob);
    KV_BIND (burstCountKnob, {P::trigBurstCount}, returnsToInit());
    keepOffPanel (burstCountKnob);

    KV_BIND (burstRateBox, {P::trigBurstRate});
    keepOffPanel (burstRateBox);

    styleTriggerButton (flamButton, true);
    addAndMakeVisible (flamButton);
    KV_BIND (flamButton, {P::trigFlam});

    setupRotaryKnob (flamTimeKnob, 70, 17);
    flamTimeKnob.setNumDecimalPlacesToDisplay (1);
    flamTimeKnob.setTextValueSuffix (" ms");
    applyKnobStyle (*this, flamTimeKnob);
    KV_BIND (flamTimeKnob, {P::trigFlamTime}, returnsToInit (Refresh::unlessPressed));
    addAndMakeVisible (flamTimeKnob);
    KV_LABEL (flamTimeLabel, "TIME");

    setupRotaryKnob (flamLevelKnob, 64, 17);
    showAsPercent (flamLevelKnob);
    applyKnobStyle (*this, flamLevelKnob);
    KV_BIND (flamLevelKnob, {P::trigFlamLevel}, returnsToInit (Refresh::unlessPressed));
    addAndMakeVisible (flamLevelKnob);
    KV_LABEL (flamLevelLabel, "LEVEL");

    styleTriggerButton (echoButton, true);
    keepOffPanel (echoButton);
    KV_BIND (echoButton, {P::trigEcho}, through (echoSwitch));

    KV_BIND (echoTimeBox, {P::trigEchoTime});
    keepOffPanel (echoTimeBox);

    setupRotaryKnob (echoFeedbackKnob, 66, 17);
    showAsPercent (echoFeedbackKnob);
    applyKnobStyle (*this, echoFeedbackKnob);
    KV_BIND (echoFeedbackKnob, {P::trigEchoFeedback}, returnsToInit());
    keepOffPanel (echoFeedbackKnob);

    for (auto* label : {&repeatRateLabel, &burstCountLabel, &burstRateLabel, &echoTimeLabel, &echoFeedbackLabel})
        keepOffPanel (*label);

    // Sample-and-hold sources, set up alike; each binds its own after them.
    struct SampleHoldControls
    {
        juce::Slider& rate;
        KVNamedLabel rateLabel;
        juce::TextButton& sync;
        juce::TextButton& loop;
        KVSingleClickComboBox& loopLength;
        juce::Slider& slew;
        KVNamedLabel slewLabel;
        KVStatusLed& led;
        int textBoxWidth;
        const char* loopLengthTooltip;
        bool (Snapshot::*getSync)() const;
    };

    const SampleHoldControls sources[] = {
        {sh1RateKnob, KV_NAMED_LABEL (sh1RateLabel), sh1SyncButton, sh1LoopButton, sh1LoopLengthBox, sh1SlewKnob,
         KV_NAMED_LABEL (sh1SlewLabel), sh1Led, 78, "S&H loop length: 8 / 4 / 3 / 2 values", &Snapshot::getShSync},
        {sh2RateKnob, KV_NAMED_LABEL (sh2RateLabel), sh2SyncButton, sh2LoopButton, sh2LoopLengthBox, sh2SlewKnob,
         KV_NAMED_LABEL (sh2SlewLabel), sh2Led, 70, "S&H 2 loop length: 8 / 4 / 3 / 2 values", &Snapshot::getSh2Sync},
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
        addAndMakeVisible (source.rate);
        setupSectionLabel (*this, source.rateLabel, "RATE");

        source.sync.setButtonText (synced ? "SYNC" : "FREE");
        source.sync.setClickingTogglesState (true);
        styleTextButton (source.sync);
        addAndMakeVisible (source.sync);

        source.loop.setClickingTogglesState (true);
        styleTextButton (source.loop);
        addAndMakeVisible (source.loop);

        source.loopLength.setTooltip (source.loopLengthTooltip);
        source.loopLength.setLookAndFeel (&compactComboLookAndFeel);
        addAndMakeVisible (source.loopLength);

        setupRotaryKnob (source.slew, source.textBoxWidth, 17);
        showAsPercent (source.slew);
        applyKnobStyle (*this, source.slew);
        source.slew.setMouseDragSensitivity (320);
        addAndMakeVisible (source.slew);
        setupSectionLabel (*this, source.slewLabel, "SLEW");

        addAndMakeVisible (source.led);
    }

    // LOOP: the setter's exchange raises the capture request on off to on only, so a loop
    // captures once; the pull that follows sees the switch already on. The loop-length box
    // always shows the processor's value: the choice index goes to the host, the steps it
    // stands for into the snapshot, and the setter's exchange restarts the loop only when
    // the step count changes.
    KV_BIND (sh1RateKnob, {P::shRate}, returnsToInit (Refresh::unlessPressed));
    KV_BIND (sh1SyncButton, {P::shSync});
    KV_BIND (sh1LoopButton, {P::shLoop});
    KV_BIND (sh1LoopLengthBox, {P::shLoopLength}, refreshed (Refresh::direct));
    KV_BIND (sh1SlewKnob, {P::shSlew}, returnsToInit (Refresh::unlessPressed));
    KV_BIND (sh2RateKnob, {P::sh2Rate}, returnsToInit (Refresh::unlessPressed));
    KV_BIND (sh2SyncButton, {P::sh2Sync});
    KV_BIND (sh2LoopButton, {P::sh2Loop});
    KV_BIND (sh2LoopLengthBox, {P::sh2LoopLength}, refreshed (Refresh::direct));
    KV_BIND (sh2SlewKnob, {P::sh2Slew}, returnsToInit (Refresh::unlessPressed));

    // After the binding, whose edit the sync switch wraps.
    for (const auto& source : sources)
        source.sync.onClick = [&sync = source.sync, &rate = source.rate, edit = source.sync.onClick]
        {
            sync.setButtonText (sync.getToggleState() ? "SYNC" : "FREE");
            edit();
            // Division names or hertz at once, without waiting for the refresh.
            rate.updateText();
        };

    addAndMakeVisible (sampleHoldScope);
}

void KVQuorbelAudioProcessorEditor::placeTriggerAndSampleHoldSection (KVEditorPlacements& place)
{
    // Flam block of the patch bay panel
    place.add (flamButton, {1406, 974, 96, 36});
    place.add (flamTimeLabel, {1548, 950, 92, 18});
    place.add (flamTimeKnob, {1548, 966, 92, 92});

    place.add (sampleHoldScope, {650, 1256, 460, 82});

    struct SampleHoldCell
    {
        juce::Component& control;
        KVEditorPlacements::Rect sampleHold1Bounds;
    };
    const SampleHoldCell sampleHold1[] = {
        {sh1RateLabel, {122, 1236, 82, 17}},     {sh1RateKnob, {116, 1250, 92, 92}},
        {sh1SyncButton, {238, 1264, 82, 28}},    {sh1LoopButton, {232, 1302, 50, 28}},
        {sh1LoopLengthBox, {286, 1302, 40, 28}}, {sh1SlewLabel, {354, 1236, 82, 17}},
        {sh1SlewKnob, {348, 1250, 92, 92}},      {sh1Led, {488, 1242, 14, 14}},
    };
    juce::Component* const sampleHold2[] = {&sh2RateLabel,     &sh2RateKnob,  &sh2SyncButton, &sh2LoopButton,
                                            &sh2LoopLengthBox, &sh2SlewLabel, &sh2SlewKnob,   &sh2Led};
    for (size_t i = 0; i < std::size (sampleHold1); ++i)
    {
        place.add (sampleHold1[i].control, sampleHold1[i].sampleHold1Bounds);
        place.add (*sampleHold2[i], sampleHold1[i].sampleHold1Bounds.translated (sampleHold2Offset, 0));
    }
}

void KVQuorbelAudioProcessorEditor::buildRhythmAndPatchBaySection()
{
    for (size_t i = 0; i < 8; ++i)
    {
        auto& division = rhythmDivisionKnobs[i];
        setupDivisionKnob (*this, division);
        KV_ROW_LABEL (rhythmLabels, i, "RHYTHM " + juce::String ((int)i + 1));
        addAndMakeVisible (rhythmLeds[i]);

        rhythmToSeq1Buttons[i].setButtonText ("SEQ 1");
        addAndMakeVisible (rhythmToSeq1Buttons[i]);

        rhythmToSeq2Buttons[i].setButtonText ("SEQ 2");
        addAndMakeVisible (rhythmToSeq2Buttons[i]);
    }

    KV_BIND_ROW (rhythmDivisionKnobs, P::rhythmDivision);
    KV_BIND_ROW (rhythmToSeq1Buttons, P::rhythmToSeq1);
    KV_BIND_ROW (rhythmToSeq2Buttons, P::rhythmToSeq2);

    KV_LABEL (patchBayCaption, "8 VIRTUAL PATCH CABLES   |   SOURCE -> DESTINATION   |   AMOUNT");

    const auto sourceItems = patchSourceItems();
    const auto destinationItems = patchDestinationItems();

    for (size_t i = 0; i < 8; ++i)
    {
        KV_ROW_LABEL (patchLabels, i, "P" + juce::String ((int)i + 1));

        // The box sends id - 1; the store keeps the held-off entries as off.
        auto& source = patchSourceBoxes[i];
        addPatchItems (source, sourceItems, "Patch source");
        addAndMakeVisible (source);

        auto& destination = patchDestinationBoxes[i];
        addPatchItems (destination, destinationItems, "Patch destination");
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
        addAndMakeVisible (amount);
    }

    KV_BIND_ROW (patchSourceBoxes, P::patchSource);
    KV_BIND_ROW (patchDestinationBoxes, P::patchDestination);
    KV_BIND_ROW (patchAmountKnobs, P::patchAmount, returnsToInit());
}

void KVQuorbelAudioProcessorEditor::placeRhythmAndPatchBaySection (KVEditorPlacements& place)
{
    // The rhythm generators stay hidden; the patch cables fill the panel.
    for (int k = 0; k < 8; ++k)
    {
        const auto cable = (size_t)k;
        const auto r = KVEditorPlacements::patchRowSpacing * k;
        place.add (patchLabels[cable], {1363, 143 + r, 30, 24});
        place.add (patchSourceBoxes[cable], {1396, 140 + r, 145, 28});
        place.add (patchDestinationBoxes[cable], {1546, 140 + r, 184, 28});
        place.add (patchAmountKnobs[cable], {1396, 178 + r, 334, 32});
    }
}
