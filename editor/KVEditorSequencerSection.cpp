// The clock block (DAW sync, host status, play, reset, tempo) and the sequencer block
// (octave range, pitch route, pitch and velocity ranges with their randomizers, the
// assign switches, length and direction, and the eight step columns). Each control is
// built with its set-up and its value from the processor, without notification.
//
// TODO(bindings): the handlers (store into the snapshot, then set the parameter by id),
// RANDOM, RESET ALL, SEQ NEXT and the step knobs' texts go where each control is built.

#include "editor/KVEditorControlSetup.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "editor/KVValueTexts.h"

using namespace KVEditorControlSetup;

namespace
{
juce::String signedNumber (int value)
{
    return (value > 0 ? "+" : "") + juce::String (value);
}

void setupRangeSlider (juce::Slider& slider, double minimum, double maximum)
{
    slider.setSliderStyle (juce::Slider::TwoValueVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (minimum, maximum, 1.0);
    slider.setColour (juce::Slider::trackColourId, KVThemeColours::accent);
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffe0dfd8));
}
} // namespace

void KVQuorbelAudioProcessorEditor::buildClockAndSequencerSection()
{
    const auto& snapshot = audioProcessor.getSnapshot();

    // Clock
    dawSyncToggle.setToggleState (snapshot.getDawSync(), juce::dontSendNotification);
    addAndMakeVisible (dawSyncToggle);

    setupSectionLabel (*this, hostStatusLabel, "HOST: --");

    playButton.setClickingTogglesState (true);
    playButton.setToggleState (snapshot.getManualPlay(), juce::dontSendNotification);
    addAndMakeVisible (playButton);

    resetAllButton.setTooltip (
        "Reset every ORNEX control to clean INIT, including SEQ/Trigger FX, HARD SYNC, PLAY and DAW Sync.");
    addAndMakeVisible (resetAllButton);
    seq1NextButton.setTooltip ("Manually advance SEQ1 one step");
    addAndMakeVisible (seq1NextButton);
    seq2NextButton.setTooltip ("Manually advance SEQ2 one step");
    addAndMakeVisible (seq2NextButton);

    // The tempo knob keeps the default look: an arc without a knob body.
    tempoKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    tempoKnob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 88, 20);
    for (const auto colourId :
         {juce::Slider::backgroundColourId, juce::Slider::trackColourId, juce::Slider::thumbColourId,
          juce::Slider::textBoxBackgroundColourId, juce::Slider::textBoxOutlineColourId})
        tempoKnob.setColour (colourId, juce::Colours::transparentBlack);
    tempoKnob.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffd3d3d3));
    tempoKnob.setRange (20.0, 3000.0, 1.0);
    tempoKnob.setSkewFactorFromMidPoint (180.0);
    tempoKnob.setTextValueSuffix (" BPM");
    startAt (tempoKnob, snapshot.getManualTempo(), 120.0);
    addAndMakeVisible (tempoKnob);
    setupSectionLabel (*this, tempoLabel, "TEMPO");

    // Sequencer settings
    addItems (seqOctaveBox, {"+/- 1 OCT", "+/- 2 OCT", "+/- 5 OCT"});
    seqOctaveBox.setSelectedId (snapshot.getSeqOctaveRange() + 1, juce::dontSendNotification);
    addAndMakeVisible (seqOctaveBox);
    setupSectionLabel (*this, seqOctaveLabel, "SEQ OCT");

    addItems (pitchRouteBox, {"VCO1&2", "OFF", "VCO2"});
    pitchRouteBox.setTooltip ("Pitch sequence routing: VCO1&2 / OFF / VCO2");
    pitchRouteBox.setSelectedId (snapshot.getSeqPitchMod() + 1, juce::dontSendNotification);
    addAndMakeVisible (pitchRouteBox);
    setupSectionLabel (*this, pitchRouteLabel, "PITCH ROUTE");

    setupRangeSlider (pitchRangeSlider, -60.0, 60.0);
    showRange (pitchRangeSlider, snapshot.getSeqNoteMin(), snapshot.getSeqNoteMax());
    addAndMakeVisible (pitchRangeSlider);
    setupSectionLabel (*this, pitchRangeLabel, "PITCH RANGE");
    setupSectionLabel (*this, pitchRangeValueLabel, "-12 ... +12 st");
    randomPitchButton.setTooltip ("Randomize all 8 pitch steps inside PITCH RANGE");
    addAndMakeVisible (randomPitchButton);

    setupRangeSlider (velocityRangeSlider, 1.0, 127.0);
    showRange (velocityRangeSlider, snapshot.getSeqVelocityMin(), snapshot.getSeqVelocityMax());
    addAndMakeVisible (velocityRangeSlider);
    setupSectionLabel (*this, velocityRangeLabel, "VELOCITY RANGE");
    setupSectionLabel (*this, velocityRangeValueLabel, "1 ... 127");
    randomVelocityButton.setTooltip ("Randomize all 8 velocity steps inside VELOCITY RANGE");
    addAndMakeVisible (randomVelocityButton);

    updatePitchRangeLabel();
    updateVelocityRangeLabel();

    setupSectionLabel (*this, seq1AssignLabel, "SEQ1 ASSIGN");
    const std::pair<juce::ToggleButton*, bool> assignToggles[] = {
        {&seq1AssignOscToggle, snapshot.getSeq1AssignOsc()},   {&seq1AssignSub1Toggle, snapshot.getSeq1AssignSub1()},
        {&seq1AssignSub2Toggle, snapshot.getSeq1AssignSub2()}, {&seq2AssignOscToggle, snapshot.getSeq2AssignOsc()},
        {&seq2AssignSub1Toggle, snapshot.getSeq2AssignSub1()}, {&seq2AssignSub2Toggle, snapshot.getSeq2AssignSub2()},
    };
    for (int i = 0; i < 6; ++i)
    {
        if (i == 3)
            setupSectionLabel (*this, seq2AssignLabel, "SEQ2 ASSIGN");

        auto [toggle, state] = assignToggles[i];
        toggle->setToggleState (state, juce::dontSendNotification);
        addAndMakeVisible (*toggle);
    }

    for (auto* box : {&seq1LengthBox, &seq2LengthBox})
        addItems (*box, {"1", "2", "3", "4", "5", "6", "7", "8"});
    seq1LengthBox.setSelectedId (snapshot.getSeq1Length(), juce::dontSendNotification);
    addAndMakeVisible (seq1LengthBox);
    setupSectionLabel (*this, seq1LengthLabel, "LENGTH");
    seq2LengthBox.setSelectedId (snapshot.getSeq2Length(), juce::dontSendNotification);
    addAndMakeVisible (seq2LengthBox);
    setupSectionLabel (*this, seq2LengthLabel, "LENGTH");

    for (auto* box : {&seq1DirectionBox, &seq2DirectionBox})
        addItems (*box, {"FORWARD", "REVERSE", "PENDULUM", "RANDOM"});
    seq1DirectionBox.setSelectedId (snapshot.getSeq1Direction() + 1, juce::dontSendNotification);
    addAndMakeVisible (seq1DirectionBox);
    setupSectionLabel (*this, seq1DirectionLabel, "DIR");
    seq2DirectionBox.setSelectedId (snapshot.getSeq2Direction() + 1, juce::dontSendNotification);
    addAndMakeVisible (seq2DirectionBox);
    setupSectionLabel (*this, seq2DirectionLabel, "DIR");

    // Step columns
    for (int i = 0; i < 8; ++i)
    {
        const auto step = (size_t)i;
        const auto number = juce::String (i + 1);

        setupStepKnob (*this, pitchStepKnobs[step]);
        showValueAs (pitchStepKnobs[step], KVValueTexts::pitchStep);
        startAt (pitchStepKnobs[step], snapshot.getSeq1Step (i), 0.0);
        setupSectionLabel (*this, pitchStepLabels[step], number);

        setupStepKnob (*this, velocityStepKnobs[step]);
        velocityStepKnobs[step].setRange (1.0, 127.0, 1.0);
        showValueAs (velocityStepKnobs[step], KVValueTexts::velocityStep);
        startAt (velocityStepKnobs[step], snapshot.getSeq2StepVelocity (i), 100.0);
        setupSectionLabel (*this, velocityStepLabels[step], number);

        addAndMakeVisible (seq1StepLeds[step]);
        addAndMakeVisible (seq2StepLeds[step]);

        auto& probability = stepProbabilityKnobs[step];
        setupRotaryKnob (probability, 54, 16);
        probability.setRange (0.0, 100.0, 1.0);
        probability.setNumDecimalPlacesToDisplay (0);
        probability.setTextValueSuffix ("%");
        applyKnobStyle (*this, probability);
        probability.setMouseDragSensitivity (220);
        startAt (probability, snapshot.getSeqProbability (i), 100.0);
        addAndMakeVisible (probability);

        addItems (stepRatchetBoxes[step], {"1x", "2x", "3x", "4x"});
        stepRatchetBoxes[step].setSelectedId (snapshot.getSeqRatchet (i), juce::dontSendNotification);
        addAndMakeVisible (stepRatchetBoxes[step]);

        auto& slide = stepSlideButtons[step];
        slide.setButtonText ("SLIDE");
        slide.setClickingTogglesState (true);
        styleTextButton (slide);
        slide.setTooltip ("Glide pitch from this step into the following played step");
        slide.setToggleState (snapshot.getSeqSlide (i), juce::dontSendNotification);
        addAndMakeVisible (slide);
    }

    setupSectionLabel (*this, probabilityLabel, "PROBABILITY");
    setupSectionLabel (*this, ratchetLabel, "RATCHET");
    setupSectionLabel (*this, slideLabel, "SLIDE");
}

void KVQuorbelAudioProcessorEditor::buildStepCounters()
{
    setupSectionLabel (*this, seq1ActiveLabel, "SEQ 1 ACTIVE: 1");
    setupSectionLabel (*this, seq2ActiveLabel, "SEQ 2 ACTIVE: 1");
}

void KVQuorbelAudioProcessorEditor::updatePitchRangeLabel()
{
    const auto& snapshot = audioProcessor.getSnapshot();
    pitchRangeValueLabel.setText (signedNumber (snapshot.getSeqNoteMin()) + " ... " +
                                      signedNumber (snapshot.getSeqNoteMax()) + " st",
                                  juce::dontSendNotification);
}

void KVQuorbelAudioProcessorEditor::updateVelocityRangeLabel()
{
    const auto& snapshot = audioProcessor.getSnapshot();
    velocityRangeValueLabel.setText (juce::String (snapshot.getSeqVelocityMin()) + " ... " +
                                         juce::String (snapshot.getSeqVelocityMax()),
                                     juce::dontSendNotification);
}
