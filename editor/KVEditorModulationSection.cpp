// The trigger effects (FLAM, and REPEAT, BURST and ECHO, which are built but never
// shown), the two sample-and-hold sources with their LEDs and the scope, the eight
// rhythm generators (built and hidden) and the eight patch cables. Each control is
// built with its set-up, its text form and its value from the processor, without
// notification; its handler stores what the user does into the snapshot and sets the
// parameter. The processor holds REPEAT, BURST and ECHO off whatever is stored.

#include "editor/KVEditorControlSetup.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "editor/KVValueTexts.h"

#include <cmath>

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
// The LFO sources and LFO-rate destinations are held off: a pick of one stores "off".
constexpr int firstLfoSource = 12, lastLfoSource = 15;
constexpr int firstLfoRateDestination = 20, lastLfoRateDestination = 23;

int storedPatchChoice (int choice, int last, int firstHeldOff, int lastHeldOff)
{
    const auto limited = std::min (choice, last);
    return choice < 0 || (limited >= firstHeldOff && limited <= lastHeldOff) ? 0 : limited;
}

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
    // On while held: the handler follows every state change of the button.
    repeatButton.onStateChange = [this]
    {
        const auto down = repeatButton.getState() == juce::Button::buttonDown;
        repeatButton.setColour (juce::TextButton::buttonColourId,
                                down ? KVThemeColours::accent : KVThemeColours::button);
        repeatButton.setColour (juce::TextButton::textColourOffId,
                                down ? KVThemeColours::textOnAccent : KVThemeColours::text);
        audioProcessor.getSnapshot().setTrigRepeat (down);
        sendToHost (KVParam::trigRepeat, 0, down ? 1.0f : 0.0f);
    };
    keepOffPanel (repeatButton);

    for (const auto* text : triggerRates)
        repeatRateBox.addItem (text, repeatRateBox.getNumItems() + 1);
    repeatRateBox.setSelectedId (snapshot.getTrigRepeatRate() + 1, juce::dontSendNotification);
    bindChoiceBox (repeatRateBox, KVParam::trigRepeatRate, &KVParameterSnapshot::setTrigRepeatRate, 3);
    keepOffPanel (repeatRateBox);

    styleTriggerButton (burstButton, true, snapshot.getTrigBurst());
    bindToggle (burstButton, KVParam::trigBurst, &KVParameterSnapshot::setTrigBurst);
    keepOffPanel (burstButton);

    setupRotaryKnob (burstCountKnob, 64, 17);
    burstCountKnob.setRange (2.0, 8.0, 1.0);
    applyKnobStyle (*this, burstCountKnob);
    startAt (burstCountKnob, snapshot.getTrigBurstCount(), 3.0);
    burstCountKnob.onValueChange = [this]
    {
        const auto count = juce::roundToInt (burstCountKnob.getValue());
        audioProcessor.getSnapshot().setTrigBurstCount (count);
        sendToHost (KVParam::trigBurstCount, 0, (float)count);
    };
    keepOffPanel (burstCountKnob);

    for (const auto* text : triggerRates)
        burstRateBox.addItem (text, burstRateBox.getNumItems() + 1);
    burstRateBox.setSelectedId (snapshot.getTrigBurstRate() + 1, juce::dontSendNotification);
    bindChoiceBox (burstRateBox, KVParam::trigBurstRate, &KVParameterSnapshot::setTrigBurstRate, 3);
    keepOffPanel (burstRateBox);

    styleTriggerButton (flamButton, true, snapshot.getTrigFlam());
    bindToggle (flamButton, KVParam::trigFlam, &KVParameterSnapshot::setTrigFlam);
    addAndMakeVisible (flamButton);

    setupRotaryKnob (flamTimeKnob, 70, 17);
    flamTimeKnob.setRange (3.0, 80.0, 0.1);
    flamTimeKnob.setNumDecimalPlacesToDisplay (1);
    flamTimeKnob.setTextValueSuffix (" ms");
    applyKnobStyle (*this, flamTimeKnob);
    startAt (flamTimeKnob, snapshot.getTrigFlamTime(), 18.0);
    bindKnob (flamTimeKnob, KVParam::trigFlamTime, &KVParameterSnapshot::setTrigFlamTime);
    addAndMakeVisible (flamTimeKnob);
    setupSectionLabel (*this, flamTimeLabel, "TIME");

    setupRotaryKnob (flamLevelKnob, 64, 17);
    flamLevelKnob.setRange (0.1, 1.0, 0.01);
    showValueAs (flamLevelKnob, KVValueTexts::percent);
    applyKnobStyle (*this, flamLevelKnob);
    startAt (flamLevelKnob, snapshot.getTrigFlamLevel(), 0.7);
    bindKnob (flamLevelKnob, KVParam::trigFlamLevel, &KVParameterSnapshot::setTrigFlamLevel);
    addAndMakeVisible (flamLevelKnob);
    setupSectionLabel (*this, flamLevelLabel, "LEVEL");

    styleTriggerButton (echoButton, true, snapshot.getTrigEcho());
    bindToggle (echoButton, KVParam::trigEcho, &KVParameterSnapshot::setTrigEcho);
    keepOffPanel (echoButton);

    addItems (echoTimeBox, {"1/8", "1/8T", "1/16", "1/16T", "1/32"});
    echoTimeBox.setSelectedId (snapshot.getTrigEchoTime() + 1, juce::dontSendNotification);
    bindChoiceBox (echoTimeBox, KVParam::trigEchoTime, &KVParameterSnapshot::setTrigEchoTime, 4);
    keepOffPanel (echoTimeBox);

    setupRotaryKnob (echoFeedbackKnob, 66, 17);
    echoFeedbackKnob.setRange (0.0, 0.9, 0.01);
    showValueAs (echoFeedbackKnob, KVValueTexts::percent);
    applyKnobStyle (*this, echoFeedbackKnob);
    startAt (echoFeedbackKnob, snapshot.getTrigEchoFeedback(), 0.45);
    bindKnob (echoFeedbackKnob, KVParam::trigEchoFeedback, &KVParameterSnapshot::setTrigEchoFeedback);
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
        KVParam rateRow, syncRow, loopRow, loopLengthRow, slewRow;
        void (KVParameterSnapshot::*storeRate) (float);
        void (KVParameterSnapshot::*storeSync) (bool);
        void (KVParameterSnapshot::*storeLoop) (bool);
        void (KVParameterSnapshot::*storeLoopLength) (int);
        void (KVParameterSnapshot::*storeSlew) (float);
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
         snapshot.getShRate(),
         snapshot.getShSlew(),
         snapshot.getShSync(),
         snapshot.getShLoop(),
         snapshot.getShLoopLength(),
         "S&H loop length: 8 / 4 / 3 / 2 values",
         &KVParameterSnapshot::getShSync,
         KVParam::shRate,
         KVParam::shSync,
         KVParam::shLoop,
         KVParam::shLoopLength,
         KVParam::shSlew,
         &KVParameterSnapshot::setShRate,
         &KVParameterSnapshot::setShSync,
         &KVParameterSnapshot::setShLoop,
         &KVParameterSnapshot::setShLoopLength,
         &KVParameterSnapshot::setShSlew},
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
         snapshot.getSh2Rate(),
         snapshot.getSh2Slew(),
         snapshot.getSh2Sync(),
         snapshot.getSh2Loop(),
         snapshot.getSh2LoopLength(),
         "S&H 2 loop length: 8 / 4 / 3 / 2 values",
         &KVParameterSnapshot::getSh2Sync,
         KVParam::sh2Rate,
         KVParam::sh2Sync,
         KVParam::sh2Loop,
         KVParam::sh2LoopLength,
         KVParam::sh2Slew,
         &KVParameterSnapshot::setSh2Rate,
         &KVParameterSnapshot::setSh2Sync,
         &KVParameterSnapshot::setSh2Loop,
         &KVParameterSnapshot::setSh2LoopLength,
         &KVParameterSnapshot::setSh2Slew},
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
        bindKnob (source.rate, source.rateRow, source.storeRate);
        addAndMakeVisible (source.rate);
        setupSectionLabel (*this, source.rateLabel, "RATE");

        source.sync.setButtonText (source.synced ? "SYNC" : "FREE");
        source.sync.setClickingTogglesState (true);
        styleTextButton (source.sync);
        source.sync.setToggleState (source.synced, juce::dontSendNotification);
        // The rate's text switches between divisions and hertz at once, not at the next tick.
        source.sync.onClick =
            [this, &sync = source.sync, &rate = source.rate, row = source.syncRow, store = source.storeSync]
        {
            const auto on = sync.getToggleState();
            sync.setButtonText (on ? "SYNC" : "FREE");
            (audioProcessor.getSnapshot().*store) (on);
            sendToHost (row, 0, on ? 1.0f : 0.0f);
            rate.updateText();
        };
        addAndMakeVisible (source.sync);

        source.loop.setClickingTogglesState (true);
        styleTextButton (source.loop);
        source.loop.setToggleState (source.looped, juce::dontSendNotification);
        // Turning the loop on captures the recent values (the snapshot raises the request).
        bindToggle (source.loop, source.loopRow, source.storeLoop);
        addAndMakeVisible (source.loop);

        addItems (source.loopLength, {"8", "4", "3", "2"});
        source.loopLength.setTooltip (source.loopLengthTooltip);
        source.loopLength.setLookAndFeel (&compactComboLookAndFeel);
        source.loopLength.setSelectedId (loopLengthToItemId (source.loopSteps), juce::dontSendNotification);
        // A length other than the stored one restarts the loop (the snapshot raises the request);
        // the host gets the choice index.
        source.loopLength.onChange =
            [this, &box = source.loopLength, row = source.loopLengthRow, store = source.storeLoopLength]
        {
            const auto steps = loopLengthFromItemId (box.getSelectedId());
            (audioProcessor.getSnapshot().*store) (steps);
            sendToHost (row, 0, (float)KVParameterSnapshot::loopLengthToChoiceIndex (steps));
        };
        addAndMakeVisible (source.loopLength);

        setupRotaryKnob (source.slew, source.textBoxWidth, 17);
        source.slew.setRange (0.0, 1.0, 0.001);
        applyKnobStyle (*this, source.slew);
        source.slew.setMouseDragSensitivity (320);
        showValueAs (source.slew, KVValueTexts::percent);
        startAt (source.slew, source.slewValue, source.slewDoubleClick);
        bindKnob (source.slew, source.slewRow, source.storeSlew);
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
        // Rounded with halves away from zero, unlike the other knobs here.
        rhythmDivisionKnobs[i].onValueChange = [this, j]
        {
            const auto division = (int)std::round (rhythmDivisionKnobs[(size_t)j].getValue());
            audioProcessor.getSnapshot().setRhythmDivision (j, division);
            sendToHost (KVParam::rhythmDivision, j, (float)division);
        };
        setupSectionLabel (*this, rhythmLabels[i], "RHYTHM " + juce::String (j + 1));
        addAndMakeVisible (rhythmLeds[i]);

        rhythmToSeq1Buttons[i].setButtonText ("SEQ 1");
        rhythmToSeq1Buttons[i].setToggleState (snapshot.getRhythmToSeq1 (j), juce::dontSendNotification);
        bindToggle (rhythmToSeq1Buttons[i], KVParam::rhythmToSeq1, j, &KVParameterSnapshot::setRhythmToSeq1);
        addAndMakeVisible (rhythmToSeq1Buttons[i]);
        rhythmToSeq2Buttons[i].setButtonText ("SEQ 2");
        rhythmToSeq2Buttons[i].setToggleState (snapshot.getRhythmToSeq2 (j), juce::dontSendNotification);
        bindToggle (rhythmToSeq2Buttons[i], KVParam::rhythmToSeq2, j, &KVParameterSnapshot::setRhythmToSeq2);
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
        source.onChange = [this, k]
        {
            const auto choice = patchSourceBoxes[(size_t)k].getSelectedId() - 1;
            audioProcessor.getSnapshot().setPatchSource (k,
                                                         storedPatchChoice (choice, 18, firstLfoSource, lastLfoSource));
            sendToHost (KVParam::patchSource, k, (float)choice);
        };
        addAndMakeVisible (source);

        auto& destination = patchDestinationBoxes[i];
        addPatchDestinationItems (destination);
        destination.setTooltip ("Patch destination");
        destination.setSelectedId (snapshot.getPatchDestination (k) + 1, juce::dontSendNotification);
        destination.onChange = [this, k]
        {
            const auto choice = patchDestinationBoxes[(size_t)k].getSelectedId() - 1;
            audioProcessor.getSnapshot().setPatchDestination (
                k, storedPatchChoice (choice, 40, firstLfoRateDestination, lastLfoRateDestination));
            sendToHost (KVParam::patchDestination, k, (float)choice);
        };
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
        bindKnob (amount, KVParam::patchAmount, k, &KVParameterSnapshot::setPatchAmount);
        addAndMakeVisible (amount);
    }
}
