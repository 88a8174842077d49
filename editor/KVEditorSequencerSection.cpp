// The clock block (DAW sync, host status, play, reset, tempo) and the sequencer block
// (octave range, pitch route, pitch and velocity ranges with their randomizers, the
// assign switches, length and direction, and the eight step columns). Each control is
// built with its set-up and its value from the processor, without notification, then
// given its handler: store into the snapshot, then set the parameter by id.

#include "editor/KVEditorControlSetup.h"
#include "editor/KVParameterBinding.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "editor/KVSequencerTexts.h"
#include "editor/KVStepRandomizer.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

using namespace KVEditorControlSetup;
using KVParameterBinding::bindSwitch;
using KVParameterBinding::familyId;
using KVParameterBinding::storeAndSet;

namespace
{
constexpr int highestNote = 60;
constexpr int highestVelocity = 127;

void setupRangeSlider (juce::Slider& slider, double minimum, double maximum)
{
    slider.setSliderStyle (juce::Slider::TwoValueVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (minimum, maximum, 1.0);
    slider.setColour (juce::Slider::trackColourId, KVThemeColours::accent);
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffe0dfd8));
}

// A box whose item id, less idOffset, is the value sent: a choice index (offset 1) or the
// length itself (offset 0). store clamps it into the snapshot.
template<typename Store>
void bindBox (KVQuorbelAudioProcessor& processor, juce::ComboBox& box, int idOffset, Store store,
              const juce::String& id)
{
    box.onChange = [&processor, &box, idOffset, store, id]
    {
        const auto value = box.getSelectedId() - idOffset;
        storeAndSet (
            processor, [&] (KVParameterSnapshot& snapshot) { store (snapshot, value); }, id, (float)value);
    };
}

// SEQ1's length and direction boxes set both sequencers, since the engine runs SEQ2 on
// SEQ1's; both parameters are sent, SEQ1's first.
template<typename StoreSeq1, typename StoreSeq2>
void bindBoxForBothSequencers (KVQuorbelAudioProcessor& processor, juce::ComboBox& box, int idOffset,
                               StoreSeq1 storeSeq1, const juce::String& seq1Id, StoreSeq2 storeSeq2,
                               const juce::String& seq2Id)
{
    box.onChange = [&processor, &box, idOffset, storeSeq1, seq1Id, storeSeq2, seq2Id]
    {
        const auto value = box.getSelectedId() - idOffset;
        storeAndSet (
            processor,
            [&] (KVParameterSnapshot& snapshot)
            {
                storeSeq1 (snapshot, value);
                storeSeq2 (snapshot, value);
            },
            seq1Id, (float)value);
        storeAndSet (
            processor, [&] (KVParameterSnapshot& snapshot) { storeSeq2 (snapshot, value); }, seq2Id, (float)value);
    };
}

// A range slider's two-phase write. While it is pressed only its label follows the thumbs;
// the release writes both ends in one pair, kept at least one apart.
class RangeSliderBinding
{
public:
    RangeSliderBinding (KVQuorbelAudioProcessor& processorToSet, juce::Slider& sliderToRead, juce::Label& label,
                        int highestValue, juce::String (*textForRange) (int, int), juce::String lowestId,
                        juce::String highestId)
        : processor (processorToSet)
        , slider (sliderToRead)
        , valueLabel (label)
        , highest (highestValue)
        , text (textForRange)
        , minimumId (std::move (lowestId))
        , maximumId (std::move (highestId))
    {
    }

    static void attach (std::shared_ptr<RangeSliderBinding> binding)
    {
        binding->slider.onValueChange = [binding] { binding->thumbsMoved(); };
        binding->slider.onDragEnd = [binding] { binding->released(); };
    }

private:
    using Thumbs = std::pair<double, double>;

    Thumbs thumbs() const { return {slider.getMinValue(), slider.getMaxValue()}; }

    void thumbsMoved()
    {
        const auto lowest = juce::roundToInt (slider.getMinValue());
        auto highestShown = juce::roundToInt (slider.getMaxValue());
        if (lowest >= highestShown)
            highestShown = std::min (lowest + 1, highest);

        valueLabel.setText (text (lowest, highestShown), juce::dontSendNotification);

        if (slider.isMouseButtonDown (false))
        {
            thumbsAtRelease.reset();
            return;
        }

        // A drag's value changes reach us asynchronously, so its last one can come after the
        // release, which has already written the pair.
        if (std::exchange (thumbsAtRelease, std::nullopt) == thumbs())
            return;

        processor.setParameterPairById (minimumId, (float)lowest, maximumId, (float)highestShown);
    }

    void released()
    {
        auto lowest = juce::roundToInt (slider.getMinValue());
        auto highestSent = juce::roundToInt (slider.getMaxValue());
        if (lowest >= highestSent)
        {
            lowest = std::min (lowest, highest - 1);
            highestSent = lowest + 1;
        }

        processor.setParameterPairById (minimumId, (float)lowest, maximumId, (float)highestSent);
        thumbsAtRelease = thumbs();
    }

    KVQuorbelAudioProcessor& processor;
    juce::Slider& slider;
    juce::Label& valueLabel;
    const int highest;
    juce::String (*const text) (int, int);
    const juce::String minimumId, maximumId;
    std::optional<Thumbs> thumbsAtRelease;
};

// One RANDOM press: each step knob moves to its draw, divided by unitsPerValue; its own
// handler sends a step that changed, and a step that drew its own value sends nothing.
void randomizeSteps (std::array<juce::Slider, 8>& knobs, int lowest, int highest, double unitsPerValue)
{
    const auto draws = KVStepRandomizer::drawSteps (lowest, highest);
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i].setValue (draws[i] / unitsPerValue, juce::sendNotificationSync);
}
} // namespace

void KVQuorbelAudioProcessorEditor::buildClockAndSequencerSection()
{
    auto& processor = audioProcessor;
    const auto& snapshot = processor.getSnapshot();

    // Clock
    dawSyncToggle.setToggleState (snapshot.getDawSync(), juce::dontSendNotification);
    // setDawSync also forgets the followed host position and asks for one sequencer restart;
    // the pull after the write then sees no change, so it raises no second one.
    bindSwitch (processor, dawSyncToggle, std::mem_fn (&KVParameterSnapshot::setDawSync), "daw_sync");
    addAndMakeVisible (dawSyncToggle);

    setupSectionLabel (*this, hostStatusLabel, "HOST: --");

    playButton.setClickingTogglesState (true);
    playButton.setToggleState (snapshot.getManualPlay(), juce::dontSendNotification);
    bindSwitch (processor, playButton, std::mem_fn (&KVParameterSnapshot::setManualPlay), "manual_play");
    addAndMakeVisible (playButton);

    resetAllButton.setTooltip (
        "Reset every ORNEX control to clean INIT, including SEQ/Trigger FX, HARD SYNC, PLAY and DAW Sync.");
    resetAllButton.onClick = [this]
    {
        audioProcessor.loadInitPatch();
        refreshControlsFromProcessor();
        hardSyncSwitch.setToggleState (audioProcessor.getSnapshot().getVco2Sub2Div() > 0, juce::dontSendNotification);

        // The INIT sound is no preset: with the old name kept, a later window would select that
        // preset again and SAVE would overwrite it with INIT without asking.
        audioProcessor.setCurrentPresetName ({});
        userPresetBox.setSelectedId (0, juce::dontSendNotification);
        syncPresetRow(); // and the row's buttons with it

        content.repaint();
        repaint();
    };
    addAndMakeVisible (resetAllButton);

    // One-shot requests: two presses before the next audio block advance one step.
    seq1NextButton.setTooltip ("Manually advance SEQ1 one step");
    seq1NextButton.onClick = [&processor] { processor.getSnapshot().requestSeq1Advance(); };
    addAndMakeVisible (seq1NextButton);
    seq2NextButton.setTooltip ("Manually advance SEQ2 one step");
    seq2NextButton.onClick = [&processor] { processor.getSnapshot().requestSeq2Advance(); };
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
    tempoKnob.onValueChange = [this]
    {
        const auto bpm = (float)tempoKnob.getValue();
        storeAndSet (
            audioProcessor, [bpm] (KVParameterSnapshot& s) { s.setManualTempo (bpm); }, "manual_tempo", bpm);
    };
    addAndMakeVisible (tempoKnob);
    setupSectionLabel (*this, tempoLabel, "TEMPO");

    // Sequencer settings
    addItems (seqOctaveBox, {"+/- 1 OCT", "+/- 2 OCT", "+/- 5 OCT"});
    seqOctaveBox.setSelectedId (snapshot.getSeqOctaveRange() + 1, juce::dontSendNotification);
    bindBox (processor, seqOctaveBox, 1, std::mem_fn (&KVParameterSnapshot::setSeqOctaveRange), "seq_octave_range");
    addAndMakeVisible (seqOctaveBox);
    setupSectionLabel (*this, seqOctaveLabel, "SEQ OCT");

    addItems (pitchRouteBox, {"VCO1&2", "OFF", "VCO2"});
    pitchRouteBox.setTooltip ("Pitch sequence routing: VCO1&2 / OFF / VCO2");
    pitchRouteBox.setSelectedId (snapshot.getSeqPitchMod() + 1, juce::dontSendNotification);
    // The oscillators take the new route up on the audio thread, at the next block's step re-selection.
    pitchRouteBox.onChange = [this]
    {
        const auto route = juce::jlimit (0, 2, pitchRouteBox.getSelectedId() - 1);
        storeAndSet (
            audioProcessor, [route] (KVParameterSnapshot& s) { s.setSeqPitchMod (route); }, "seq_pitch_mod",
            (float)route);
    };
    addAndMakeVisible (pitchRouteBox);
    setupSectionLabel (*this, pitchRouteLabel, "PITCH ROUTE");

    setupRangeSlider (pitchRangeSlider, -60.0, 60.0);
    showRange (pitchRangeSlider, snapshot.getSeqNoteMin(), snapshot.getSeqNoteMax());
    RangeSliderBinding::attach (std::make_shared<RangeSliderBinding> (processor, pitchRangeSlider, pitchRangeValueLabel,
                                                                      highestNote, KVSequencerTexts::pitchRangeText,
                                                                      "seq_note_min", "seq_note_max"));
    addAndMakeVisible (pitchRangeSlider);
    setupSectionLabel (*this, pitchRangeLabel, "PITCH RANGE");
    setupSectionLabel (*this, pitchRangeValueLabel, "-12 ... +12 st");
    randomPitchButton.setTooltip ("Randomize all 8 pitch steps inside PITCH RANGE");
    randomPitchButton.onClick = [this] { randomizePitchSteps(); };
    addAndMakeVisible (randomPitchButton);

    setupRangeSlider (velocityRangeSlider, 1.0, 127.0);
    showRange (velocityRangeSlider, snapshot.getSeqVelocityMin(), snapshot.getSeqVelocityMax());
    RangeSliderBinding::attach (std::make_shared<RangeSliderBinding> (
        processor, velocityRangeSlider, velocityRangeValueLabel, highestVelocity, KVSequencerTexts::velocityRangeText,
        "seq_velocity_min", "seq_velocity_max"));
    addAndMakeVisible (velocityRangeSlider);
    setupSectionLabel (*this, velocityRangeLabel, "VELOCITY RANGE");
    setupSectionLabel (*this, velocityRangeValueLabel, "1 ... 127");
    randomVelocityButton.setTooltip ("Randomize all 8 velocity steps inside VELOCITY RANGE");
    randomVelocityButton.onClick = [this] { randomizeVelocitySteps(); };
    addAndMakeVisible (randomVelocityButton);

    updatePitchRangeLabel();
    updateVelocityRangeLabel();

    // Stored and sent; the engine plays without them.
    using AssignStore = void (KVParameterSnapshot::*) (bool);
    struct AssignToggle
    {
        juce::ToggleButton& toggle;
        bool state;
        AssignStore store;
        const char* id;
    };
    const AssignToggle assignToggles[] = {
        {seq1AssignOscToggle, snapshot.getSeq1AssignOsc(), &KVParameterSnapshot::setSeq1AssignOsc, "seq1_assign_osc"},
        {seq1AssignSub1Toggle, snapshot.getSeq1AssignSub1(), &KVParameterSnapshot::setSeq1AssignSub1,
         "seq1_assign_sub1"},
        {seq1AssignSub2Toggle, snapshot.getSeq1AssignSub2(), &KVParameterSnapshot::setSeq1AssignSub2,
         "seq1_assign_sub2"},
        {seq2AssignOscToggle, snapshot.getSeq2AssignOsc(), &KVParameterSnapshot::setSeq2AssignOsc, "seq2_assign_osc"},
        {seq2AssignSub1Toggle, snapshot.getSeq2AssignSub1(), &KVParameterSnapshot::setSeq2AssignSub1,
         "seq2_assign_sub1"},
        {seq2AssignSub2Toggle, snapshot.getSeq2AssignSub2(), &KVParameterSnapshot::setSeq2AssignSub2,
         "seq2_assign_sub2"},
    };
    setupSectionLabel (*this, seq1AssignLabel, "SEQ1 ASSIGN");
    for (int i = 0; i < 6; ++i)
    {
        if (i == 3)
            setupSectionLabel (*this, seq2AssignLabel, "SEQ2 ASSIGN");

        const auto& assign = assignToggles[i];
        assign.toggle.setToggleState (assign.state, juce::dontSendNotification);
        bindSwitch (processor, assign.toggle, std::mem_fn (assign.store), assign.id);
        addAndMakeVisible (assign.toggle);
    }

    for (auto* box : {&seq1LengthBox, &seq2LengthBox})
        addItems (*box, {"1", "2", "3", "4", "5", "6", "7", "8"});
    seq1LengthBox.setSelectedId (snapshot.getSeq1Length(), juce::dontSendNotification);
    bindBoxForBothSequencers (processor, seq1LengthBox, 0, std::mem_fn (&KVParameterSnapshot::setSeq1Length),
                              "seq1_length", std::mem_fn (&KVParameterSnapshot::setSeq2Length), "seq2_length");
    addAndMakeVisible (seq1LengthBox);
    setupSectionLabel (*this, seq1LengthLabel, "LENGTH");
    seq2LengthBox.setSelectedId (snapshot.getSeq2Length(), juce::dontSendNotification);
    // The pull that follows puts SEQ1's length back into SEQ2's member: only the parameter keeps this one.
    bindBox (processor, seq2LengthBox, 0, std::mem_fn (&KVParameterSnapshot::setSeq2Length), "seq2_length");
    addAndMakeVisible (seq2LengthBox);
    setupSectionLabel (*this, seq2LengthLabel, "LENGTH");

    for (auto* box : {&seq1DirectionBox, &seq2DirectionBox})
        addItems (*box, {"FORWARD", "REVERSE", "PENDULUM", "RANDOM"});
    seq1DirectionBox.setSelectedId (snapshot.getSeq1Direction() + 1, juce::dontSendNotification);
    bindBoxForBothSequencers (processor, seq1DirectionBox, 1, std::mem_fn (&KVParameterSnapshot::setSeq1Direction),
                              "seq1_direction", std::mem_fn (&KVParameterSnapshot::setSeq2Direction), "seq2_direction");
    addAndMakeVisible (seq1DirectionBox);
    setupSectionLabel (*this, seq1DirectionLabel, "DIR");
    seq2DirectionBox.setSelectedId (snapshot.getSeq2Direction() + 1, juce::dontSendNotification);
    // The pull puts SEQ1's direction back into SEQ2's member: only the parameter keeps this one.
    bindBox (processor, seq2DirectionBox, 1, std::mem_fn (&KVParameterSnapshot::setSeq2Direction), "seq2_direction");
    addAndMakeVisible (seq2DirectionBox);
    setupSectionLabel (*this, seq2DirectionLabel, "DIR");

    // Step columns
    for (int i = 0; i < 8; ++i)
    {
        const auto step = (size_t)i;
        const auto number = i + 1;

        auto& pitch = pitchStepKnobs[step];
        setupStepKnob (*this, pitch);
        pitch.textFromValueFunction = KVSequencerTexts::pitchStepText;
        pitch.updateText(); // a first value equal to the default of 0 would not rewrite the box
        startAt (pitch, snapshot.getSeq1Step (i), 0.0);
        pitch.onValueChange = [&processor, &pitch, i, id = familyId ("seq1_step", number)]
        {
            const auto value = (float)pitch.getValue();
            storeAndSet (
                processor, [=] (KVParameterSnapshot& s) { s.setSeq1Step (i, value); }, id, value);
        };
        setupSectionLabel (*this, pitchStepLabels[step], juce::String (number));

        auto& velocity = velocityStepKnobs[step];
        setupStepKnob (*this, velocity);
        velocity.setRange (1.0, 127.0, 1.0);
        velocity.textFromValueFunction = KVSequencerTexts::velocityStepText;
        velocity.updateText();
        startAt (velocity, snapshot.getSeq2StepVelocity (i), 100.0);
        // The parameter holds the step value that the velocity stands for; the pull derives
        // the same velocity back from it.
        velocity.onValueChange = [&processor, &velocity, i, id = familyId ("seq2_step", number)]
        {
            const auto stepVelocity = juce::jlimit (1, 127, juce::roundToInt (velocity.getValue()));
            storeAndSet (
                processor, [=] (KVParameterSnapshot& s) { s.setSeq2StepVelocity (i, stepVelocity); }, id,
                KVParameterSnapshot::stepValueFromVelocity (stepVelocity));
        };
        setupSectionLabel (*this, velocityStepLabels[step], juce::String (number));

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
        probability.onValueChange = [&processor, &probability, i, id = familyId ("seq_probability", number)]
        {
            const auto percent = juce::jlimit (0, 100, juce::roundToInt (probability.getValue()));
            storeAndSet (
                processor, [=] (KVParameterSnapshot& s) { s.setSeqProbability (i, percent); }, id, (float)percent);
        };
        addAndMakeVisible (probability);

        auto& ratchet = stepRatchetBoxes[step];
        addItems (ratchet, {"1x", "2x", "3x", "4x"});
        ratchet.setSelectedId (snapshot.getSeqRatchet (i), juce::dontSendNotification);
        ratchet.onChange = [&processor, &ratchet, i, id = familyId ("seq_ratchet", number)]
        {
            const auto count = juce::jlimit (1, 4, ratchet.getSelectedId());
            storeAndSet (
                processor, [=] (KVParameterSnapshot& s) { s.setSeqRatchet (i, count); }, id, (float)count);
        };
        addAndMakeVisible (ratchet);

        auto& slide = stepSlideButtons[step];
        slide.setButtonText ("SLIDE");
        slide.setClickingTogglesState (true);
        styleTextButton (slide);
        slide.setTooltip ("Glide pitch from this step into the following played step");
        slide.setToggleState (snapshot.getSeqSlide (i), juce::dontSendNotification);
        bindSwitch (
            processor, slide, [i] (KVParameterSnapshot& s, bool on) { s.setSeqSlide (i, on); },
            familyId ("seq_slide", number));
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
    pitchRangeValueLabel.setText (KVSequencerTexts::pitchRangeText (snapshot.getSeqNoteMin(), snapshot.getSeqNoteMax()),
                                  juce::dontSendNotification);
}

void KVQuorbelAudioProcessorEditor::updateVelocityRangeLabel()
{
    const auto& snapshot = audioProcessor.getSnapshot();
    velocityRangeValueLabel.setText (
        KVSequencerTexts::velocityRangeText (snapshot.getSeqVelocityMin(), snapshot.getSeqVelocityMax()),
        juce::dontSendNotification);
}

// The ranges come from the snapshot, not from the sliders: a drag not yet released is not used.
void KVQuorbelAudioProcessorEditor::randomizePitchSteps()
{
    const auto& snapshot = audioProcessor.getSnapshot();
    randomizeSteps (pitchStepKnobs, snapshot.getSeqNoteMin(), snapshot.getSeqNoteMax(), 60.0);
}

void KVQuorbelAudioProcessorEditor::randomizeVelocitySteps()
{
    const auto& snapshot = audioProcessor.getSnapshot();
    randomizeSteps (velocityStepKnobs, snapshot.getSeqVelocityMin(), snapshot.getSeqVelocityMax(), 1.0);
}
