// The trigger effects (FLAM, and REPEAT, BURST and ECHO, which are built but never
// shown), the two sample-and-hold sources with their LEDs and the scope, the eight
// rhythm generators (built and hidden) and the eight patch cables. Each control is
// built with its set-up and its value from the processor, without notification.
//
// TODO(bindings): the handlers (store into the snapshot, then set the parameter by id)
// and the rate, percent and patch-amount texts and readers go where each control is built.

#include "editor/KVEditorControlSetup.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "editor/KVValueTexts.h"

using namespace KVEditorControlSetup;

namespace
{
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

const char* const triggerRates[] = {"1/8", "1/16", "1/32", "1/64"};

// Item id - 1 is the source or destination number; the LFO sources and destinations,
// and the master-volume destination, are not offered.
const std::pair<int, const char*> patchSourceItems[] = {
    {1, "OFF"},           {2, "PITCH SEQ"},     {3, "VELOCITY"},   {4, "VCF EG"},     {5, "VCA EG"},
    {6, "VCO1 PITCH EG"}, {7, "VCO2 PITCH EG"}, {8, "VCO1 AUDIO"}, {9, "VCO2 AUDIO"}, {10, "NOISE"},
    {11, "GATE"},         {12, "KEYTRACK"},     {17, "MOD WHEEL"}, {18, "S&H 1"},     {19, "S&H 2"},
};

const std::pair<int, const char*> patchDestinationItems[] = {
    {1, "OFF"},
    {2, "VCO1 PITCH"},
    {3, "VCO2 PITCH"},
    {4, "VCO1 PITCH EG AMT"},
    {5, "VCO2 PITCH EG AMT"},
    {6, "VCO1 EG DECAY"},
    {7, "VCO2 EG DECAY"},
    {8, "VCO1 -> VCO2 FM"},
    {9, "NOISE LEVEL"},
    {10, "FILTER CUTOFF"},
    {11, "FILTER RESONANCE"},
    {12, "FILTER DRIVE"},
    {13, "VCF EG AMOUNT"},
    {14, "VCF DECAY"},
    {15, "DECAY / RING"},
    {16, "VCO1 LEVEL"},
    {17, "VCO2 LEVEL"},
    {19, "TUBE GAIN"},
    {20, "HARD SYNC"},
};
constexpr int firstPitchStepDestinationId = 25;
constexpr int firstVelocityStepDestinationId = 33;
constexpr int flamTimeDestinationId = 41;

void addPatchDestinationItems (juce::ComboBox& box)
{
    for (const auto& [id, text] : patchDestinationItems)
        box.addItem (text, id);
    for (int step = 0; step < 8; ++step)
        box.addItem ("PITCH STEP " + juce::String (step + 1), firstPitchStepDestinationId + step);
    for (int step = 0; step < 8; ++step)
        box.addItem ("VELOCITY STEP " + juce::String (step + 1), firstVelocityStepDestinationId + step);
    box.addItem ("FLAM TIME", flamTimeDestinationId);
}
} // namespace

void KVQuorbelAudioProcessorEditor::buildTriggerAndSampleHoldSection()
{
    const auto& snapshot = audioProcessor.getSnapshot();

    // Trigger effects
    styleTriggerButton (repeatButton, false, false);
    repeatButton.setTooltip ("Hold for tempo-synced performance repeat");
    keepOffPanel (repeatButton);

    for (const auto* text : triggerRates)
        repeatRateBox.addItem (text, repeatRateBox.getNumItems() + 1);
    repeatRateBox.setSelectedId (snapshot.getTrigRepeatRate() + 1, juce::dontSendNotification);
    keepOffPanel (repeatRateBox);

    styleTriggerButton (burstButton, true, snapshot.getTrigBurst());
    keepOffPanel (burstButton);

    setupRotaryKnob (burstCountKnob, 64, 17);
    burstCountKnob.setRange (2.0, 8.0, 1.0);
    applyKnobStyle (*this, burstCountKnob);
    startAt (burstCountKnob, snapshot.getTrigBurstCount(), 3.0);
    keepOffPanel (burstCountKnob);

    for (const auto* text : triggerRates)
        burstRateBox.addItem (text, burstRateBox.getNumItems() + 1);
    burstRateBox.setSelectedId (snapshot.getTrigBurstRate() + 1, juce::dontSendNotification);
    keepOffPanel (burstRateBox);

    styleTriggerButton (flamButton, true, snapshot.getTrigFlam());
    addAndMakeVisible (flamButton);

    setupRotaryKnob (flamTimeKnob, 70, 17);
    flamTimeKnob.setRange (3.0, 80.0, 0.1);
    flamTimeKnob.setNumDecimalPlacesToDisplay (1);
    flamTimeKnob.setTextValueSuffix (" ms");
    applyKnobStyle (*this, flamTimeKnob);
    startAt (flamTimeKnob, snapshot.getTrigFlamTime(), 18.0);
    addAndMakeVisible (flamTimeKnob);
    setupSectionLabel (*this, flamTimeLabel, "TIME");

    setupRotaryKnob (flamLevelKnob, 64, 17);
    flamLevelKnob.setRange (0.1, 1.0, 0.01);
    showValueAs (flamLevelKnob, KVValueTexts::percent);
    applyKnobStyle (*this, flamLevelKnob);
    startAt (flamLevelKnob, snapshot.getTrigFlamLevel(), 0.7);
    addAndMakeVisible (flamLevelKnob);
    setupSectionLabel (*this, flamLevelLabel, "LEVEL");

    styleTriggerButton (echoButton, true, snapshot.getTrigEcho());
    keepOffPanel (echoButton);

    addItems (echoTimeBox, {"1/8", "1/8T", "1/16", "1/16T", "1/32"});
    echoTimeBox.setSelectedId (snapshot.getTrigEchoTime() + 1, juce::dontSendNotification);
    keepOffPanel (echoTimeBox);

    setupRotaryKnob (echoFeedbackKnob, 66, 17);
    echoFeedbackKnob.setRange (0.0, 0.9, 0.01);
    showValueAs (echoFeedbackKnob, KVValueTexts::percent);
    applyKnobStyle (*this, echoFeedbackKnob);
    startAt (echoFeedbackKnob, snapshot.getTrigEchoFeedback(), 0.45);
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
        double rateDoubleClick, slewDoubleClick;
        float rateValue, slewValue;
        bool synced, looped;
        int loopSteps;
        const char* loopLengthTooltip;
        bool (KVParameterSnapshot::*syncFlag)() const;
    };

    const SampleHoldControls sources[] = {
        {sh1RateKnob, sh1RateLabel, sh1SyncButton, sh1LoopButton, sh1LoopLengthBox, sh1SlewKnob, sh1SlewLabel, sh1Led,
         78, 0.48, 0.08, snapshot.getShRate(), snapshot.getShSlew(), snapshot.getShSync(), snapshot.getShLoop(),
         snapshot.getShLoopLength(), "S&H loop length: 8 / 4 / 3 / 2 values", &KVParameterSnapshot::getShSync},
        {sh2RateKnob, sh2RateLabel, sh2SyncButton, sh2LoopButton, sh2LoopLengthBox, sh2SlewKnob, sh2SlewLabel, sh2Led,
         70, 0.64, 0.18, snapshot.getSh2Rate(), snapshot.getSh2Slew(), snapshot.getSh2Sync(), snapshot.getSh2Loop(),
         snapshot.getSh2LoopLength(), "S&H 2 loop length: 8 / 4 / 3 / 2 values", &KVParameterSnapshot::getSh2Sync},
    };

    for (const auto& source : sources)
    {
        setupRotaryKnob (source.rate, source.textBoxWidth, 17);
        source.rate.setRange (0.0, 1.0, 0.001);
        applyKnobStyle (*this, source.rate);
        source.rate.setMouseDragSensitivity (320);
        // The text follows the processor's sync flag, not the button, so host changes show too.
        showValueAs (source.rate, [this, syncFlag = source.syncFlag] (double value)
                     { return KVValueTexts::sampleHoldRate (value, (audioProcessor.getSnapshot().*syncFlag)()); });
        startAt (source.rate, source.rateValue, source.rateDoubleClick);
        addAndMakeVisible (source.rate);
        setupSectionLabel (*this, source.rateLabel, "RATE");

        source.sync.setButtonText (source.synced ? "SYNC" : "FREE");
        source.sync.setClickingTogglesState (true);
        styleTextButton (source.sync);
        source.sync.setToggleState (source.synced, juce::dontSendNotification);
        addAndMakeVisible (source.sync);

        source.loop.setClickingTogglesState (true);
        styleTextButton (source.loop);
        source.loop.setToggleState (source.looped, juce::dontSendNotification);
        addAndMakeVisible (source.loop);

        addItems (source.loopLength, {"8", "4", "3", "2"});
        source.loopLength.setTooltip (source.loopLengthTooltip);
        source.loopLength.setLookAndFeel (&compactComboLookAndFeel);
        source.loopLength.setSelectedId (loopLengthToItemId (source.loopSteps), juce::dontSendNotification);
        addAndMakeVisible (source.loopLength);

        setupRotaryKnob (source.slew, source.textBoxWidth, 17);
        source.slew.setRange (0.0, 1.0, 0.001);
        applyKnobStyle (*this, source.slew);
        source.slew.setMouseDragSensitivity (320);
        showValueAs (source.slew, KVValueTexts::percent);
        startAt (source.slew, source.slewValue, source.slewDoubleClick);
        addAndMakeVisible (source.slew);
        setupSectionLabel (*this, source.slewLabel, "SLEW");

        addAndMakeVisible (source.led);
    }

    addAndMakeVisible (sampleHoldScope);
}

void KVQuorbelAudioProcessorEditor::buildRhythmAndPatchBaySection()
{
    const auto& snapshot = audioProcessor.getSnapshot();

    for (int j = 0; j < 8; ++j)
    {
        const auto i = (size_t)j;
        setupDivisionKnob (*this, rhythmDivisionKnobs[i]);
        rhythmDivisionKnobs[i].setValue (snapshot.getRhythmDivision (j), juce::dontSendNotification);
        setupSectionLabel (*this, rhythmLabels[i], "RHYTHM " + juce::String (j + 1));
        addAndMakeVisible (rhythmLeds[i]);

        rhythmToSeq1Buttons[i].setButtonText ("SEQ 1");
        rhythmToSeq1Buttons[i].setToggleState (snapshot.getRhythmToSeq1 (j), juce::dontSendNotification);
        addAndMakeVisible (rhythmToSeq1Buttons[i]);
        rhythmToSeq2Buttons[i].setButtonText ("SEQ 2");
        rhythmToSeq2Buttons[i].setToggleState (snapshot.getRhythmToSeq2 (j), juce::dontSendNotification);
        addAndMakeVisible (rhythmToSeq2Buttons[i]);
    }

    setupSectionLabel (*this, patchBayCaption, "8 VIRTUAL PATCH CABLES   |   SOURCE -> DESTINATION   |   AMOUNT");

    for (int k = 0; k < 8; ++k)
    {
        const auto i = (size_t)k;
        setupSectionLabel (*this, patchLabels[i], "P" + juce::String (k + 1));

        auto& source = patchSourceBoxes[i];
        for (const auto& [id, text] : patchSourceItems)
            source.addItem (text, id);
        source.setTooltip ("Patch source");
        source.setSelectedId (snapshot.getPatchSource (k) + 1, juce::dontSendNotification);
        addAndMakeVisible (source);

        auto& destination = patchDestinationBoxes[i];
        addPatchDestinationItems (destination);
        destination.setTooltip ("Patch destination");
        destination.setSelectedId (snapshot.getPatchDestination (k) + 1, juce::dontSendNotification);
        addAndMakeVisible (destination);

        auto& amount = patchAmountKnobs[i];
        amount.setSliderStyle (juce::Slider::LinearHorizontal);
        amount.setTextBoxStyle (juce::Slider::TextBoxRight, false, 58, 20);
        amount.setRange (-1.0, 1.0, 0.01);
        amount.setColour (juce::Slider::trackColourId, KVThemeColours::accent.withAlpha (0.42f));
        amount.setColour (juce::Slider::thumbColourId, KVThemeColours::accent);
        amount.setColour (juce::Slider::textBoxHighlightColourId, KVThemeColours::accent.withAlpha (0.45f));
        showValueAs (amount, KVValueTexts::patchAmount, KVValueTexts::patchAmountFromText);
        amount.setTooltip ("Bipolar patch depth. Negative values invert the modulation. Audio sources can be used "
                           "for audio-rate modulation.");
        startAt (amount, snapshot.getPatchAmount (k), 0.0);
        addAndMakeVisible (amount);
    }
}
