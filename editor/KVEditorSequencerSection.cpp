// The clock block (DAW sync, host status, play, reset, tempo) and the sequencer block
// (octave range, pitch route, pitch and velocity ranges with their randomizers, the
// assign switches, length and direction, and the eight step columns), with RESET ALL
// and the two randomizers. Each control is built with its set-up and its value from the
// processor, without notification; its handler stores what the user does into the
// snapshot and sets the parameter. SEQ2 always plays with SEQ1's length and direction.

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

juce::String pitchRangeText (int minimum, int maximum)
{
    return signedNumber (minimum) + " ... " + signedNumber (maximum) + " st";
}

juce::String velocityRangeText (int minimum, int maximum)
{
    return juce::String (minimum) + " ... " + juce::String (maximum);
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
    bindToggle (dawSyncToggle, KVParam::dawSync, &KVParameterSnapshot::setDawSync);
    addAndMakeVisible (dawSyncToggle);

    setupSectionLabel (*this, hostStatusLabel, "HOST: --");

    playButton.setClickingTogglesState (true);
    playButton.setToggleState (snapshot.getManualPlay(), juce::dontSendNotification);
    bindToggle (playButton, KVParam::manualPlay, &KVParameterSnapshot::setManualPlay);

    addAndMakeVisible (playButton);

    resetAllButton.setTooltip (
        "Reset every ORNEX control to clean INIT, including SEQ/Trigger FX, HARD SYNC, PLAY and DAW Sync.");
    resetAllButton.onClick = [this] { resetAll(); };
    addAndMakeVisible (resetAllButton);

    // One-shot requests: two presses before the audio thread takes them up advance one step.
    seq1NextButton.setTooltip ("Manually advance SEQ1 one step");
    seq1NextButton.onClick = [this] { audioProcessor.getSnapshot().requestSeq1Advance(); };
    addAndMakeVisible (seq1NextButton);
    seq2NextButton.setTooltip ("Manually advance SEQ2 one step");
    seq2NextButton.onClick = [this] { audioProcessor.getSnapshot().requestSeq2Advance(); };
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
    bindKnob (tempoKnob, KVParam::manualTempo, &KVParameterSnapshot::setManualTempo);

    addAndMakeVisible (tempoKnob);
    setupSectionLabel (*this, tempoLabel, "TEMPO");

    // Sequencer settings
    addItems (seqOctaveBox, {"+/- 1 OCT", "+/- 2 OCT", "+/- 5 OCT"});
    seqOctaveBox.setSelectedId (snapshot.getSeqOctaveRange() + 1, juce::dontSendNotification);
    bindChoiceBox (seqOctaveBox, KVParam::seqOctaveRange, &KVParameterSnapshot::setSeqOctaveRange);

    addAndMakeVisible (seqOctaveBox);
    setupSectionLabel (*this, seqOctaveLabel, "SEQ OCT");

    addItems (pitchRouteBox, {"VCO1&2", "OFF", "VCO2"});
    pitchRouteBox.setTooltip ("Pitch sequence routing: VCO1&2 / OFF / VCO2");
    pitchRouteBox.setSelectedId (snapshot.getSeqPitchMod() + 1, juce::dontSendNotification);
    bindChoiceBox (pitchRouteBox, KVParam::seqPitchMod, &KVParameterSnapshot::setSeqPitchMod, 2);

    addAndMakeVisible (pitchRouteBox);
    setupSectionLabel (*this, pitchRouteLabel, "PITCH ROUTE");

    setupRangeSlider (pitchRangeSlider, -60.0, 60.0);
    showRange (pitchRangeSlider, snapshot.getSeqNoteMin(), snapshot.getSeqNoteMax());
    pitchRangeSlider.onValueChange = [this] { onRangeSliderChanged (pitchRangeSlider, false); };
    pitchRangeSlider.onDragEnd = [this] { onRangeSliderChanged (pitchRangeSlider, true); };

    addAndMakeVisible (pitchRangeSlider);
    setupSectionLabel (*this, pitchRangeLabel, "PITCH RANGE");
    setupSectionLabel (*this, pitchRangeValueLabel, "-12 ... +12 st");
    randomPitchButton.setTooltip ("Randomize all 8 pitch steps inside PITCH RANGE");
    randomPitchButton.onClick = [this] { randomizePitchSteps(); };
    addAndMakeVisible (randomPitchButton);

    setupRangeSlider (velocityRangeSlider, 1.0, 127.0);
    showRange (velocityRangeSlider, snapshot.getSeqVelocityMin(), snapshot.getSeqVelocityMax());
    velocityRangeSlider.onValueChange = [this] { onRangeSliderChanged (velocityRangeSlider, false); };
    velocityRangeSlider.onDragEnd = [this] { onRangeSliderChanged (velocityRangeSlider, true); };

    addAndMakeVisible (velocityRangeSlider);
    setupSectionLabel (*this, velocityRangeLabel, "VELOCITY RANGE");
    setupSectionLabel (*this, velocityRangeValueLabel, "1 ... 127");
    randomVelocityButton.setTooltip ("Randomize all 8 velocity steps inside VELOCITY RANGE");
    randomVelocityButton.onClick = [this] { randomizeVelocitySteps(); };
    addAndMakeVisible (randomVelocityButton);

    updatePitchRangeLabel();
    updateVelocityRangeLabel();

    setupSectionLabel (*this, seq1AssignLabel, "SEQ1 ASSIGN");
    struct AssignToggle
    {
        juce::ToggleButton* toggle;
        bool state;
        KVParam row;
        void (KVParameterSnapshot::*store) (bool);
    };
    const AssignToggle assignToggles[] = {
        {&seq1AssignOscToggle, snapshot.getSeq1AssignOsc(), KVParam::seq1AssignOsc,
         &KVParameterSnapshot::setSeq1AssignOsc},
        {&seq1AssignSub1Toggle, snapshot.getSeq1AssignSub1(), KVParam::seq1AssignSub1,
         &KVParameterSnapshot::setSeq1AssignSub1},
        {&seq1AssignSub2Toggle, snapshot.getSeq1AssignSub2(), KVParam::seq1AssignSub2,
         &KVParameterSnapshot::setSeq1AssignSub2},
        {&seq2AssignOscToggle, snapshot.getSeq2AssignOsc(), KVParam::seq2AssignOsc,
         &KVParameterSnapshot::setSeq2AssignOsc},
        {&seq2AssignSub1Toggle, snapshot.getSeq2AssignSub1(), KVParam::seq2AssignSub1,
         &KVParameterSnapshot::setSeq2AssignSub1},
        {&seq2AssignSub2Toggle, snapshot.getSeq2AssignSub2(), KVParam::seq2AssignSub2,
         &KVParameterSnapshot::setSeq2AssignSub2},
    };
    for (int i = 0; i < 6; ++i)
    {
        if (i == 3)
            setupSectionLabel (*this, seq2AssignLabel, "SEQ2 ASSIGN");

        const auto& assign = assignToggles[i];
        assign.toggle->setToggleState (assign.state, juce::dontSendNotification);
        bindToggle (*assign.toggle, assign.row, assign.store);
        addAndMakeVisible (*assign.toggle);
    }

    for (auto* box : {&seq1LengthBox, &seq2LengthBox})
        addItems (*box, {"1", "2", "3", "4", "5", "6", "7", "8"});
    seq1LengthBox.setSelectedId (snapshot.getSeq1Length(), juce::dontSendNotification);
    // Both sequencers take SEQ1's length; the box's id is the length.
    seq1LengthBox.onChange = [this]
    {
        const auto id = seq1LengthBox.getSelectedId();
        auto& s = audioProcessor.getSnapshot();
        s.setSeq1Length (juce::jlimit (1, 8, id));
        s.setSeq2Length (juce::jlimit (1, 8, id));
        sendToHost (KVParam::seq1Length, 0, (float)id);
        sendToHost (KVParam::seq2Length, 0, (float)id);
    };

    addAndMakeVisible (seq1LengthBox);
    setupSectionLabel (*this, seq1LengthLabel, "LENGTH");
    seq2LengthBox.setSelectedId (snapshot.getSeq2Length(), juce::dontSendNotification);
    seq2LengthBox.onChange = [this]
    {
        const auto id = seq2LengthBox.getSelectedId();
        audioProcessor.getSnapshot().setSeq2Length (juce::jlimit (1, 8, id));
        sendToHost (KVParam::seq2Length, 0, (float)id);
    };

    addAndMakeVisible (seq2LengthBox);
    setupSectionLabel (*this, seq2LengthLabel, "LENGTH");

    for (auto* box : {&seq1DirectionBox, &seq2DirectionBox})
        addItems (*box, {"FORWARD", "REVERSE", "PENDULUM", "RANDOM"});
    seq1DirectionBox.setSelectedId (snapshot.getSeq1Direction() + 1, juce::dontSendNotification);
    seq1DirectionBox.onChange = [this]
    {
        const auto index = seq1DirectionBox.getSelectedId() - 1;
        auto& s = audioProcessor.getSnapshot();
        s.setSeq1Direction (index);
        s.setSeq2Direction (index);
        sendToHost (KVParam::seq1Direction, 0, (float)index);
        sendToHost (KVParam::seq2Direction, 0, (float)index);
    };

    addAndMakeVisible (seq1DirectionBox);
    setupSectionLabel (*this, seq1DirectionLabel, "DIR");
    seq2DirectionBox.setSelectedId (snapshot.getSeq2Direction() + 1, juce::dontSendNotification);
    bindChoiceBox (seq2DirectionBox, KVParam::seq2Direction, &KVParameterSnapshot::setSeq2Direction);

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
        bindKnob (pitchStepKnobs[step], KVParam::seq1Step, i, &KVParameterSnapshot::setSeq1Step);

        setupSectionLabel (*this, pitchStepLabels[step], number);

        setupStepKnob (*this, velocityStepKnobs[step]);
        velocityStepKnobs[step].setRange (1.0, 127.0, 1.0);
        showValueAs (velocityStepKnobs[step], KVValueTexts::velocityStep);
        startAt (velocityStepKnobs[step], snapshot.getSeq2StepVelocity (i), 100.0);
        // The host sees the step value that the velocity stands for.
        velocityStepKnobs[step].onValueChange = [this, i]
        {
            auto& s = audioProcessor.getSnapshot();
            s.setSeq2StepVelocity (i,
                                   juce::jlimit (1, 127, juce::roundToInt (velocityStepKnobs[(size_t)i].getValue())));
            sendToHost (KVParam::seq2Step, i, s.getSeq2Step (i));
        };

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
        probability.onValueChange = [this, i]
        {
            const auto percent = juce::jlimit (0, 100, juce::roundToInt (stepProbabilityKnobs[(size_t)i].getValue()));
            audioProcessor.getSnapshot().setSeqProbability (i, percent);
            sendToHost (KVParam::seqProbability, i, (float)percent);
        };

        addAndMakeVisible (probability);

        addItems (stepRatchetBoxes[step], {"1x", "2x", "3x", "4x"});
        stepRatchetBoxes[step].setSelectedId (snapshot.getSeqRatchet (i), juce::dontSendNotification);
        stepRatchetBoxes[step].onChange = [this, i]
        {
            const auto count = juce::jlimit (1, 4, stepRatchetBoxes[(size_t)i].getSelectedId());
            audioProcessor.getSnapshot().setSeqRatchet (i, count);
            sendToHost (KVParam::seqRatchet, i, (float)count);
        };

        addAndMakeVisible (stepRatchetBoxes[step]);

        auto& slide = stepSlideButtons[step];
        slide.setButtonText ("SLIDE");
        slide.setClickingTogglesState (true);
        styleTextButton (slide);
        slide.setTooltip ("Glide pitch from this step into the following played step");
        slide.setToggleState (snapshot.getSeqSlide (i), juce::dontSendNotification);
        bindToggle (slide, KVParam::seqSlide, i, &KVParameterSnapshot::setSeqSlide);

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
    pitchRangeValueLabel.setText (pitchRangeText (snapshot.getSeqNoteMin(), snapshot.getSeqNoteMax()),
                                  juce::dontSendNotification);
}

void KVQuorbelAudioProcessorEditor::updateVelocityRangeLabel()
{
    const auto& snapshot = audioProcessor.getSnapshot();
    velocityRangeValueLabel.setText (velocityRangeText (snapshot.getSeqVelocityMin(), snapshot.getSeqVelocityMax()),
                                     juce::dontSendNotification);
}

void KVQuorbelAudioProcessorEditor::onRangeSliderChanged (juce::Slider& slider, bool dragEnded)
{
    const auto isPitch = &slider == &pitchRangeSlider;
    const auto top = isPitch ? 60 : 127;
    auto minimum = juce::roundToInt (slider.getMinValue());
    auto maximum = juce::roundToInt (slider.getMaxValue());

    if (dragEnded)
    {
        // Released with the thumbs together: the range keeps one step, the lower one moving if it must.
        if (minimum >= maximum)
        {
            minimum = std::min (minimum, top - 1);
            maximum = minimum + 1;
        }
    }
    else
    {
        if (minimum >= maximum)
            maximum = std::min (minimum + 1, top);

        auto& label = isPitch ? pitchRangeValueLabel : velocityRangeValueLabel;
        label.setText (isPitch ? pitchRangeText (minimum, maximum) : velocityRangeText (minimum, maximum),
                       juce::dontSendNotification);

        // While dragging only the label follows; the pair is written once, at the release.
        if (slider.isMouseButtonDown (false))
            return;
    }

    const auto minimumId =
        KVQuorbelAudioProcessor::parameterId ({isPitch ? KVParam::seqNoteMin : KVParam::seqVelocityMin});
    const auto maximumId =
        KVQuorbelAudioProcessor::parameterId ({isPitch ? KVParam::seqNoteMax : KVParam::seqVelocityMax});
    audioProcessor.setParameterPairById (minimumId, (float)minimum, maximumId, (float)maximum);
}

void KVQuorbelAudioProcessorEditor::randomizePitchSteps()
{
    // The range as the processor holds it, not as a slider being dragged shows it.
    const auto& snapshot = audioProcessor.getSnapshot();
    const auto lowest = snapshot.getSeqNoteMin();
    const auto choices = std::max (snapshot.getSeqNoteMax() - lowest, 1) + 1;

    // Each knob's own handler stores and sends its step; an unchanged step sends nothing.
    for (auto& knob : pitchStepKnobs)
        knob.setValue ((lowest + juce::Random::getSystemRandom().nextInt (choices)) / 60.0, juce::sendNotificationSync);
}

void KVQuorbelAudioProcessorEditor::randomizeVelocitySteps()
{
    const auto& snapshot = audioProcessor.getSnapshot();
    const auto lowest = snapshot.getSeqVelocityMin();
    const auto choices = std::max (snapshot.getSeqVelocityMax() - lowest, 1) + 1;

    for (auto& knob : velocityStepKnobs)
        knob.setValue (lowest + juce::Random::getSystemRandom().nextInt (choices), juce::sendNotificationSync);
}

void KVQuorbelAudioProcessorEditor::resetAll()
{
    audioProcessor.loadInitPatch();
    refreshControlsFromProcessor();
    hardSyncSwitch.setToggleState (audioProcessor.getSnapshot().getVco2Sub2Div() > 0, juce::dontSendNotification);
    userPresetBox.setSelectedId (0, juce::dontSendNotification);
    content.repaint();
    repaint();
}
