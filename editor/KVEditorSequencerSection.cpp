// The clock block (DAW sync, host status, play, reset, tempo) and the sequencer block
// (octave range, pitch route, pitch and velocity ranges with their randomizers, the
// assign switches, length and direction, and the eight step columns), and where each
// sits on the panel. Each control is built with its set-up, then bound where it is set
// up: its value from the processor, without notification, then its handler: store into
// the snapshot, then set the parameter by id. Captions are named where they are set up.

#include "editor/KVEditorBindings.h"
#include "editor/KVEditorControlSetup.h"
#include "editor/KVEditorPlacements.h"
#include "editor/KVParameterBinding.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "editor/KVSequencerTexts.h"
#include "editor/KVStepRandomizer.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

using namespace KVEditorBindings;
using namespace KVEditorControlSetup;
using KVParameterBinding::storeAndSet;

namespace
{
using P = KVParam;

constexpr int stepColumnSpacing = 126;

// A range slider spans its pair's rows: the lowest minimum to the highest maximum.
void setupRangeSlider (juce::Slider& slider, KVParam lowest, KVParam highest)
{
    slider.setSliderStyle (juce::Slider::TwoValueVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (parameterRow (lowest).minimum, parameterRow (highest).maximum, 1.0);
    slider.setColour (juce::Slider::trackColourId, KVPalette::accent);
    slider.setColour (juce::Slider::thumbColourId, KVPalette::title);
}

// A range slider's two-phase write. While it is pressed only its label follows the thumbs;
// the release writes both ends in one pair, kept at least one apart.
class RangeSliderBinding
{
public:
    RangeSliderBinding (KVQuorbelAudioProcessor& processorToSet, juce::Slider& sliderToRead, juce::Label& label,
                        juce::String (*textForRange) (int, int), KVParam lowest, KVParam highestRow)
        : processor (processorToSet)
        , slider (sliderToRead)
        , valueLabel (label)
        , highest ((int)parameterRow (highestRow).maximum)
        , text (textForRange)
        , minimumId (KVQuorbelAudioProcessor::parameterId ({lowest}))
        , maximumId (KVQuorbelAudioProcessor::parameterId ({highestRow}))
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

    // Clock; PLAY and TEMPO show the host's transport under DAW sync, so the refresh sets them.
    KV_BIND (dawSyncToggle, {P::dawSync}, through (dawSyncSwitch));
    addAndMakeVisible (dawSyncToggle);

    KV_LABEL (hostStatusLabel, "HOST: --");

    playButton.setClickingTogglesState (true);
    KV_BIND (playButton, {P::manualPlay}, refreshed (Refresh::byHand));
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
    tempoKnob.setTextValueSuffix (" BPM");
    KV_BIND (tempoKnob, {P::manualTempo}, returnsToInit (Refresh::byHand));
    addAndMakeVisible (tempoKnob);
    KV_LABEL (tempoLabel, "TEMPO");

    // Sequencer settings
    KV_BIND (seqOctaveBox, {P::seqOctaveRange});
    addAndMakeVisible (seqOctaveBox);
    KV_LABEL (seqOctaveLabel, "SEQ OCT");

    pitchRouteBox.setTooltip ("Pitch sequence routing: VCO1&2 / OFF / VCO2");
    // The oscillators take the new route up on the audio thread, at the next block's step re-selection.
    KV_BIND (pitchRouteBox, {P::seqPitchMod});
    addAndMakeVisible (pitchRouteBox);
    KV_LABEL (pitchRouteLabel, "PITCH ROUTE");

    setupRangeSlider (pitchRangeSlider, KVParam::seqNoteMin, KVParam::seqNoteMax);
    showRange (pitchRangeSlider, snapshot.getSeqNoteMin(), snapshot.getSeqNoteMax());
    RangeSliderBinding::attach (std::make_shared<RangeSliderBinding> (processor, pitchRangeSlider, pitchRangeValueLabel,
                                                                      KVSequencerTexts::pitchRangeText,
                                                                      KVParam::seqNoteMin, KVParam::seqNoteMax));
    addAndMakeVisible (pitchRangeSlider);
    KV_LABEL (pitchRangeLabel, "PITCH RANGE");
    KV_LABEL (pitchRangeValueLabel, "-12 ... +12 st");
    randomPitchButton.setTooltip ("Randomize all 8 pitch steps inside PITCH RANGE");
    randomPitchButton.onClick = [this] { randomizePitchSteps(); };
    addAndMakeVisible (randomPitchButton);

    setupRangeSlider (velocityRangeSlider, KVParam::seqVelocityMin, KVParam::seqVelocityMax);
    showRange (velocityRangeSlider, snapshot.getSeqVelocityMin(), snapshot.getSeqVelocityMax());
    RangeSliderBinding::attach (std::make_shared<RangeSliderBinding> (
        processor, velocityRangeSlider, velocityRangeValueLabel, KVSequencerTexts::velocityRangeText,
        KVParam::seqVelocityMin, KVParam::seqVelocityMax));
    addAndMakeVisible (velocityRangeSlider);
    KV_LABEL (velocityRangeLabel, "VELOCITY RANGE");
    KV_LABEL (velocityRangeValueLabel, "1 ... 127");
    randomVelocityButton.setTooltip ("Randomize all 8 velocity steps inside VELOCITY RANGE");
    randomVelocityButton.onClick = [this] { randomizeVelocitySteps(); };
    addAndMakeVisible (randomVelocityButton);

    updatePitchRangeLabel();
    updateVelocityRangeLabel();

    // Stored and sent; the engine plays without them.
    KV_LABEL (seq1AssignLabel, "SEQ1 ASSIGN");
    KV_BIND (seq1AssignOscToggle, {P::seq1AssignOsc});
    KV_BIND (seq1AssignSub1Toggle, {P::seq1AssignSub1});
    KV_BIND (seq1AssignSub2Toggle, {P::seq1AssignSub2});
    for (auto* toggle : {&seq1AssignOscToggle, &seq1AssignSub1Toggle, &seq1AssignSub2Toggle})
        addAndMakeVisible (*toggle);
    KV_LABEL (seq2AssignLabel, "SEQ2 ASSIGN");
    KV_BIND (seq2AssignOscToggle, {P::seq2AssignOsc});
    KV_BIND (seq2AssignSub1Toggle, {P::seq2AssignSub1});
    KV_BIND (seq2AssignSub2Toggle, {P::seq2AssignSub2});
    for (auto* toggle : {&seq2AssignOscToggle, &seq2AssignSub1Toggle, &seq2AssignSub2Toggle})
        addAndMakeVisible (*toggle);

    // SEQ1's length and direction boxes set both sequencers, since the engine runs SEQ2 on
    // SEQ1's: SEQ1's own store sets both, and SEQ2's parameter is sent after SEQ1's.
    KVParameterBinding::alsoSendTo (processor, KV_BIND (seq1LengthBox, {P::seq1Length}), {KVParam::seq2Length});
    addAndMakeVisible (seq1LengthBox);
    KV_LABEL (seq1LengthLabel, "LENGTH");
    // The pull that follows puts SEQ1's length back into SEQ2's member: only the parameter keeps this one.
    KV_BIND (seq2LengthBox, {P::seq2Length});
    addAndMakeVisible (seq2LengthBox);
    KV_LABEL (seq2LengthLabel, "LENGTH");

    KVParameterBinding::alsoSendTo (processor, KV_BIND (seq1DirectionBox, {P::seq1Direction}),
                                    {KVParam::seq2Direction});
    addAndMakeVisible (seq1DirectionBox);
    KV_LABEL (seq1DirectionLabel, "DIR");
    // The pull puts SEQ1's direction back into SEQ2's member: only the parameter keeps this one.
    KV_BIND (seq2DirectionBox, {P::seq2Direction});
    addAndMakeVisible (seq2DirectionBox);
    KV_LABEL (seq2DirectionLabel, "DIR");

    // Step columns; each row is bound once the loop has set all eight up.
    for (int i = 0; i < 8; ++i)
    {
        const auto step = (size_t)i;
        const auto number = i + 1;

        auto& pitch = pitchStepKnobs[step];
        setupStepKnob (*this, pitch);
        pitch.textFromValueFunction = KVSequencerTexts::pitchStepText;
        pitch.updateText(); // a first value equal to the default of 0 would not rewrite the box
        KV_ROW_LABEL (pitchStepLabels, step, juce::String (number));

        auto& velocity = velocityStepKnobs[step];
        setupStepKnob (*this, velocity);
        velocity.setRange (1.0, 127.0, 1.0);
        velocity.textFromValueFunction = KVSequencerTexts::velocityStepText;
        velocity.updateText();
        KV_ROW_LABEL (velocityStepLabels, step, juce::String (number));

        addAndMakeVisible (seq1StepLeds[step]);
        addAndMakeVisible (seq2StepLeds[step]);

        auto& probability = stepProbabilityKnobs[step];
        setupRotaryKnob (probability, 54, 16);
        probability.setNumDecimalPlacesToDisplay (0);
        probability.setTextValueSuffix ("%");
        applyKnobStyle (*this, probability);
        probability.setMouseDragSensitivity (220);
        addAndMakeVisible (probability);

        auto& ratchet = stepRatchetBoxes[step];
        const auto& ratchets = parameterRow (KVParam::seqRatchet);
        for (auto count = (int)ratchets.minimum; count <= (int)ratchets.maximum; ++count)
            ratchet.addItem (juce::String (count) + "x", count);
        addAndMakeVisible (ratchet);

        auto& slide = stepSlideButtons[step];
        slide.setButtonText ("SLIDE");
        slide.setClickingTogglesState (true);
        styleTextButton (slide);
        slide.setTooltip ("Glide pitch from this step into the following played step");
        addAndMakeVisible (slide);
    }

    KV_BIND_ROW (pitchStepKnobs, P::seq1Step, through (semitoneGrid, 0.0));
    KV_BIND_ROW (velocityStepKnobs, P::seq2Step, through (stepVelocity, 100.0));
    KV_BIND_ROW (stepProbabilityKnobs, P::seqProbability, returnsToInit (Refresh::unlessPressed));
    KV_BIND_ROW (stepRatchetBoxes, P::seqRatchet);
    KV_BIND_ROW (stepSlideButtons, P::seqSlide);

    KV_LABEL (probabilityLabel, "PROBABILITY");
    KV_LABEL (ratchetLabel, "RATCHET");
    KV_LABEL (slideLabel, "SLIDE");
}

void KVQuorbelAudioProcessorEditor::buildStepCounters()
{
    KV_LABEL (seq1ActiveLabel, "SEQ 1 ACTIVE: 1");
    KV_LABEL (seq2ActiveLabel, "SEQ 2 ACTIVE: 1");
}

void KVQuorbelAudioProcessorEditor::placeClockAndSequencerSection (KVEditorPlacements& place)
{
    // Clock, in the global row
    place.add (dawSyncToggle, {34, 134, 112, 28});
    place.add (hostStatusLabel, {28, 166, 126, 20});
    place.add (playButton, {166, 134, 100, 30});
    place.add (tempoLabel, {282, 114, 86, 17});
    place.add (tempoKnob, {278, 126, 92, 90});
    place.add (pitchRouteLabel, {660, 124, 124, 17});
    place.add (pitchRouteBox, {660, 146, 124, 28});
    place.add (resetAllButton, {930, 146, 112, 28});

    // Sequencer
    place.add (seq1DirectionLabel, {348, 628, 116, 17});
    place.add (seq1DirectionBox, {348, 648, 116, 27});
    place.add (seq1LengthLabel, {480, 628, 72, 17});
    place.add (seq1LengthBox, {480, 648, 72, 27});
    place.add (pitchRangeLabel, {1118, 674, 116, 18});
    place.add (pitchRangeSlider, {1130, 700, 32, 108});
    place.add (randomPitchButton, {1180, 750, 82, 31});
    place.add (velocityRangeLabel, {1112, 842, 122, 18});
    place.add (velocityRangeSlider, {1130, 868, 32, 104});
    place.add (randomVelocityButton, {1180, 918, 82, 31});
    place.add (probabilityLabel, {24, 998, 106, 18});
    place.add (ratchetLabel, {24, 1094, 106, 18});
    place.add (slideLabel, {24, 1140, 106, 18});

    for (int i = 0; i < 8; ++i)
    {
        const auto step = (size_t)i;
        const auto c = stepColumnSpacing * i;
        place.add (pitchStepLabels[step], {139 + c, 680, 44, 18});
        place.add (pitchStepKnobs[step], {120 + c, 700, 82, 102});
        place.add (seq1StepLeds[step], {154 + c, 802, 14, 14});
        place.add (velocityStepLabels[step], {139 + c, 848, 44, 18});
        place.add (velocityStepKnobs[step], {120 + c, 868, 82, 102});
        place.add (stepProbabilityKnobs[step], {127 + c, 978, 68, 92});
        place.add (stepRatchetBoxes[step], {130 + c, 1094, 62, 27});
        place.add (stepSlideButtons[step], {130 + c, 1136, 62, 26});
    }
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
