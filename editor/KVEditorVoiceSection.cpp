// The controls that play the voice: scale root and scale, the two VCO blocks, filter
// and valve, the VCF and VCA envelopes, the VCA/LPG blend with its material, and the
// master volume. Each is built with its set-up, its text form and its value from the
// processor, without notification, so building the window sends nothing to the host;
// then its handler stores what the user does into the snapshot and sets the parameter.
// The ROOT, SCALE and TUNE changes reach the oscillators' pitch on the audio thread, at
// its next block.

#include "editor/KVEditorControlSetup.h"
#include "editor/KVKnobScales.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "editor/KVValueTexts.h"

#include <cmath>

using namespace KVEditorControlSetup;

namespace
{
// The hidden division knobs round halves away from zero, unlike the framework's rounding.
int roundedHalfAway (double value)
{
    return (int)std::round (value);
}

// "- OCT" and "+ OCT" move the tune knob, whose own handler stores and sends the change;
// at a limit the value stays and nothing is sent.
void bindOctaveButton (juce::Button& button, juce::Slider& tuneKnob, double semitones)
{
    button.onClick = [&tuneKnob, semitones]
    { tuneKnob.setValue (juce::jlimit (-60.0, 60.0, tuneKnob.getValue() + semitones), juce::sendNotificationSync); };
}

void setupDecayPositionKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob, float decaySeconds)
{
    setupTimeKnob (editor, knob);
    knob.setRange (0.0, 1.0, 0.0);
    knob.setMouseDragSensitivity (650);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 74, 17);
    showValueAs (knob, KVValueTexts::pitchEgDecay);
    startAt (knob, KVKnobScales::knobPositionFromSeconds (decaySeconds), KVKnobScales::knobPositionFromSeconds (0.03));
}

// The attack and decay knobs run in seconds and read typed times in seconds or "ms".
void setupEnvelopeTimeKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob, double minimum, double maximum,
                            double skewMidPoint, juce::String (*text) (double), float value, double doubleClickValue)
{
    setupTimeKnob (editor, knob);
    knob.setRange (minimum, maximum, 0.0);
    knob.setSkewFactorFromMidPoint (skewMidPoint);
    showValueAs (knob, text, KVValueTexts::secondsFromText);
    startAt (knob, value, doubleClickValue);
}
} // namespace

void KVQuorbelAudioProcessorEditor::buildVoiceSection()
{
    const auto& snapshot = audioProcessor.getSnapshot();

    // Scale
    addItems (rootBox, {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"});
    rootBox.setSelectedId (snapshot.getScaleRoot() + 1, juce::dontSendNotification);
    addAndMakeVisible (rootBox);
    setupSectionLabel (*this, rootLabel, "ROOT");

    addItems (scaleBox, {"OFF", "CHROMATIC", "MAJOR", "MINOR", "DORIAN", "PHRYGIAN", "LYDIAN", "MIXOLYDIAN"});
    scaleBox.setSelectedId (snapshot.getQuantizeMode() + 1, juce::dontSendNotification);
    bindChoiceBox (rootBox, KVParam::scaleRoot, &KVParameterSnapshot::setScaleRoot);
    bindChoiceBox (scaleBox, KVParam::quantizeMode, &KVParameterSnapshot::setQuantizeMode);
    addAndMakeVisible (scaleBox);
    setupSectionLabel (*this, scaleLabel, "SCALE");

    // The blocks VCO 1 and VCO 2 share; what follows each differs.
    struct OscillatorBlock
    {
        juce::String number;
        KVSingleClickComboBox& waveBox;
        juce::Label& waveLabel;
        juce::Slider& tuneKnob;
        juce::Label& tuneLabel;
        juce::TextButton& octaveDownButton;
        juce::TextButton& octaveUpButton;
        juce::Slider& levelKnob;
        juce::Label& levelLabel;
        juce::Slider& egDecayKnob;
        juce::Label& egDecayLabel;
        juce::Slider& egAmountKnob;
        juce::Label& egAmountLabel;
        int wave;
        float tune, level, egDecaySeconds, egAmount;
    };

    const auto buildOscillatorBlock = [this] (const OscillatorBlock& vco)
    {
        addWaveItems (*this, vco.waveBox);
        vco.waveBox.setSelectedId (vco.wave + 1, juce::dontSendNotification);
        setupSectionLabel (*this, vco.waveLabel, "WAVE");

        setupTuneKnob (*this, vco.tuneKnob);
        startAt (vco.tuneKnob, vco.tune, 0.0);
        setupSectionLabel (*this, vco.tuneLabel, "TUNE");

        vco.octaveDownButton.setTooltip ("Shift VCO " + vco.number + " down one octave (-12 semitones)");
        addAndMakeVisible (vco.octaveDownButton);
        vco.octaveUpButton.setTooltip ("Shift VCO " + vco.number + " up one octave (+12 semitones)");
        addAndMakeVisible (vco.octaveUpButton);

        setupLevelKnob (*this, vco.levelKnob);
        showValueAs (vco.levelKnob, KVValueTexts::percent);
        startAt (vco.levelKnob, vco.level, 0.5);
        setupSectionLabel (*this, vco.levelLabel, "VCO " + vco.number + " LEVEL");

        setupDecayPositionKnob (*this, vco.egDecayKnob, vco.egDecaySeconds);
        setupSectionLabel (*this, vco.egDecayLabel, "EG DECAY");

        // Returns to 0 on a double-click, not to its INIT value.
        setupLevelKnob (*this, vco.egAmountKnob);
        showValueAs (vco.egAmountKnob, KVValueTexts::twoDecimals);
        startAt (vco.egAmountKnob, vco.egAmount, 0.0);
        setupSectionLabel (*this, vco.egAmountLabel, "VCO " + vco.number + " EG AMOUNT");
    };

    // The pitch-EG decay knobs turn over a position; the parameter receives the time.
    const auto bindDecayKnob = [this] (juce::Slider& knob, KVParam row, void (KVParameterSnapshot::*store) (float))
    {
        knob.onValueChange = [this, &knob, row, store]
        {
            const auto seconds = (float)KVKnobScales::secondsFromKnobPosition (knob.getValue());
            (audioProcessor.getSnapshot().*store) (seconds);
            sendToHost (row, 0, seconds);
        };
    };

    const auto bindDivisionKnob = [this] (juce::Slider& knob, KVParam row, void (KVParameterSnapshot::*store) (int))
    {
        knob.onValueChange = [this, &knob, row, store]
        {
            const auto division = roundedHalfAway (knob.getValue());
            (audioProcessor.getSnapshot().*store) (division);
            sendToHost (row, 0, (float)division);
        };
    };

    buildOscillatorBlock ({"1", vco1WaveBox, vco1WaveLabel, vco1TuneKnob, vco1TuneLabel, vco1OctaveDownButton,
                           vco1OctaveUpButton, vco1LevelKnob, vco1LevelLabel, vco1EgDecayKnob, vco1EgDecayLabel,
                           vco1EgAmountKnob, vco1EgAmountLabel, snapshot.getVco1Wave(), snapshot.getVco1Tune(),
                           snapshot.getVco1Main(), snapshot.getVco1PitchEgDecay(), snapshot.getVco1Sub1Level()});
    bindChoiceBox (vco1WaveBox, KVParam::vco1Wave, &KVParameterSnapshot::setVco1Wave);
    bindKnob (vco1TuneKnob, KVParam::vco1Tune, &KVParameterSnapshot::setVco1Tune);
    bindOctaveButton (vco1OctaveDownButton, vco1TuneKnob, -12.0);
    bindOctaveButton (vco1OctaveUpButton, vco1TuneKnob, 12.0);
    bindKnob (vco1LevelKnob, KVParam::vco1Main, &KVParameterSnapshot::setVco1Main);
    bindDecayKnob (vco1EgDecayKnob, KVParam::vco1PitchEgDecay, &KVParameterSnapshot::setVco1PitchEgDecay);
    bindKnob (vco1EgAmountKnob, KVParam::vco1Sub1Level, &KVParameterSnapshot::setVco1Sub1Level);

    setupDivisionKnob (*this, reservedKnob);
    reservedKnob.setValue (snapshot.getVco1Sub2Div(), juce::dontSendNotification);
    bindDivisionKnob (reservedKnob, KVParam::vco1Sub2Div, &KVParameterSnapshot::setVco1Sub2Div);
    setupSectionLabel (*this, reservedLabel, "RESERVED");
    reservedKnob.setVisible (false);
    reservedLabel.setVisible (false);

    setupLevelKnob (*this, noiseLevelKnob);
    showValueAs (noiseLevelKnob, KVValueTexts::percent);
    startAt (noiseLevelKnob, snapshot.getVco1Sub2Level(), 0.0);
    bindKnob (noiseLevelKnob, KVParam::vco1Sub2Level, &KVParameterSnapshot::setVco1Sub2Level);
    setupSectionLabel (*this, noiseLevelLabel, "NOISE LEVEL");

    buildOscillatorBlock ({"2", vco2WaveBox, vco2WaveLabel, vco2TuneKnob, vco2TuneLabel, vco2OctaveDownButton,
                           vco2OctaveUpButton, vco2LevelKnob, vco2LevelLabel, vco2EgDecayKnob, vco2EgDecayLabel,
                           vco2EgAmountKnob, vco2EgAmountLabel, snapshot.getVco2Wave(), snapshot.getVco2Tune(),
                           snapshot.getVco2Main(), snapshot.getVco2PitchEgDecay(), snapshot.getVco2Sub1Level()});
    bindChoiceBox (vco2WaveBox, KVParam::vco2Wave, &KVParameterSnapshot::setVco2Wave);
    bindKnob (vco2TuneKnob, KVParam::vco2Tune, &KVParameterSnapshot::setVco2Tune);
    bindOctaveButton (vco2OctaveDownButton, vco2TuneKnob, -12.0);
    bindOctaveButton (vco2OctaveUpButton, vco2TuneKnob, 12.0);
    bindKnob (vco2LevelKnob, KVParam::vco2Main, &KVParameterSnapshot::setVco2Main);
    bindDecayKnob (vco2EgDecayKnob, KVParam::vco2PitchEgDecay, &KVParameterSnapshot::setVco2PitchEgDecay);
    bindKnob (vco2EgAmountKnob, KVParam::vco2Sub1Level, &KVParameterSnapshot::setVco2Sub1Level);

    // The hidden knob carries the hard-sync binding; the switch is what the panel shows.
    setupDivisionKnob (*this, hardSyncKnob);
    hardSyncKnob.setRange (0.0, 1.0, 1.0);
    showValueAs (hardSyncKnob, KVValueTexts::onOff);
    startAt (hardSyncKnob, snapshot.getVco2Sub2Div(), 0.0);
    bindDivisionKnob (hardSyncKnob, KVParam::vco2Sub2Div, &KVParameterSnapshot::setVco2Sub2Div);

    hardSyncSwitch.setTooltip ("Hard-sync VCO 2 to VCO 1");
    hardSyncSwitch.setToggleState (snapshot.getVco2Sub2Div() > 0, juce::dontSendNotification);
    // The switch moves the hidden knob, whose handler stores and sends the change.
    hardSyncSwitch.onClick = [this]
    { hardSyncKnob.setValue (hardSyncSwitch.getToggleState() ? 1.0 : 0.0, juce::sendNotificationSync); };
    addAndMakeVisible (hardSyncSwitch);
    setupSectionLabel (*this, hardSyncLabel, "HARD SYNC");

    setupLevelKnob (*this, fmAmountKnob);
    showValueAs (fmAmountKnob, KVValueTexts::percent);
    startAt (fmAmountKnob, snapshot.getVco2Sub2Level(), 0.0);
    bindKnob (fmAmountKnob, KVParam::vco2Sub2Level, &KVParameterSnapshot::setVco2Sub2Level);
    setupSectionLabel (*this, fmAmountLabel, "1->2 FM AMOUNT");

    // Filter and valve
    setupFilterKnob (*this, cutoffKnob);
    cutoffKnob.setRange (20.0, 18000.0, 1.0);
    cutoffKnob.setSkewFactorFromMidPoint (1000.0);
    showValueAs (cutoffKnob, KVValueTexts::frequency, KVValueTexts::frequencyFromText);
    startAt (cutoffKnob, snapshot.getFilterCutoff(), 7000.0);
    bindKnob (cutoffKnob, KVParam::filterCutoff, &KVParameterSnapshot::setFilterCutoff);
    setupSectionLabel (*this, cutoffLabel, "CUTOFF");

    setupFilterKnob (*this, resonanceKnob);
    resonanceKnob.setRange (0.0, 1.0, 0.001);
    showValueAs (resonanceKnob, KVValueTexts::percent);
    startAt (resonanceKnob, snapshot.getFilterResonance(), 0.0);
    bindKnob (resonanceKnob, KVParam::filterResonance, &KVParameterSnapshot::setFilterResonance);
    setupSectionLabel (*this, resonanceLabel, "RESONANCE");

    setupFilterKnob (*this, driveKnob);
    driveKnob.setRange (0.5, 4.0, 0.01);
    showValueAs (driveKnob, KVValueTexts::drive);
    startAt (driveKnob, snapshot.getFilterDrive(), 1.0);
    bindKnob (driveKnob, KVParam::filterDrive, &KVParameterSnapshot::setFilterDrive);
    setupSectionLabel (*this, driveLabel, "DRIVE");

    setupFilterKnob (*this, tubeGainKnob);
    tubeGainKnob.setRange (0.0, 1.0, 0.01);
    tubeGainKnob.setTooltip ("Output valve saturation gain. FILTER DRIVE remains independent.");
    showValueAs (tubeGainKnob, KVValueTexts::percent);
    startAt (tubeGainKnob, snapshot.getTubeGain(), 0.0);
    bindKnob (tubeGainKnob, KVParam::tubeGain, &KVParameterSnapshot::setTubeGain);
    setupSectionLabel (*this, tubeGainLabel, "TUBE GAIN");

    tubeGlow.setTooltip (
        "Vector-drawn recessed output valve. Orange glow follows the actual audio exciting the tube stage.");
    addAndMakeVisible (tubeGlow);

    // Envelopes
    setupTimeKnob (*this, vcfEgAmountKnob);
    vcfEgAmountKnob.setRange (-1.0, 1.0, 0.01);
    showValueAs (vcfEgAmountKnob, KVValueTexts::signedPercent);
    startAt (vcfEgAmountKnob, snapshot.getVcfEgAmount(), 0.0);
    bindKnob (vcfEgAmountKnob, KVParam::vcfEgAmount, &KVParameterSnapshot::setVcfEgAmount);
    setupSectionLabel (*this, vcfEgAmountLabel, "VCF EG AMOUNT");

    setupEnvelopeTimeKnob (*this, vcfAttackKnob, 0.00005, 5.0, 0.015, KVValueTexts::attackTime, snapshot.getVcfAttack(),
                           0.0005);
    bindKnob (vcfAttackKnob, KVParam::vcfAttack, &KVParameterSnapshot::setVcfAttack);
    setupSectionLabel (*this, vcfAttackLabel, "VCF ATTACK");

    setupEnvelopeTimeKnob (*this, vcfDecayKnob, 0.001, 8.0, 0.12, KVValueTexts::decayTime, snapshot.getVcfDecay(),
                           0.18);
    bindKnob (vcfDecayKnob, KVParam::vcfDecay, &KVParameterSnapshot::setVcfDecay);
    setupSectionLabel (*this, vcfDecayLabel, "VCF DECAY");

    setupEnvelopeTimeKnob (*this, vcaAttackKnob, 0.00005, 5.0, 0.015, KVValueTexts::attackTime, snapshot.getVcaAttack(),
                           0.0005);
    bindKnob (vcaAttackKnob, KVParam::vcaAttack, &KVParameterSnapshot::setVcaAttack);
    setupSectionLabel (*this, vcaAttackLabel, "VCA ATTACK");

    setupEnvelopeTimeKnob (*this, vcaDecayKnob, 0.001, 8.0, 0.12, KVValueTexts::decayTime, snapshot.getVcaDecay(),
                           0.24);
    bindKnob (vcaDecayKnob, KVParam::vcaDecay, &KVParameterSnapshot::setVcaDecay);
    setupSectionLabel (*this, vcaDecayLabel, "DECAY / RING");

    // Amplitude stage and output
    setupLevelKnob (*this, vcaLpgBlendKnob);
    vcaLpgBlendKnob.setRange (0.0, 1.0, 0.001);
    vcaLpgBlendKnob.setMouseDragSensitivity (360);
    showValueAs (vcaLpgBlendKnob, KVValueTexts::blend);
    startAt (vcaLpgBlendKnob, snapshot.getVcaLpgBlend(), 0.0);
    bindKnob (vcaLpgBlendKnob, KVParam::vcaLpgBlend, &KVParameterSnapshot::setVcaLpgBlend);
    setupSectionLabel (*this, vcaLpgBlendLabel, juce::String (juce::CharPointer_UTF8 ("VCA   \xe2\x86\x94   LPG")));
    vcaLpgBlendLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    vcaLpgBlendLabel.setColour (juce::Label::textColourId, juce::Colour (0xffeee2cf));

    addItems (lpgMaterialBox, {"HARD", "WOOD", "SOFT"});
    lpgMaterialBox.setSelectedId (snapshot.getLpgMaterial() + 1, juce::dontSendNotification);
    bindChoiceBox (lpgMaterialBox, KVParam::lpgMaterial, &KVParameterSnapshot::setLpgMaterial, 2);
    addAndMakeVisible (lpgMaterialBox);
    setupSectionLabel (*this, lpgMaterialLabel, "MATERIAL");

    setupLevelKnob (*this, volumeKnob);
    showValueAs (volumeKnob, KVValueTexts::percent);
    startAt (volumeKnob, snapshot.getMasterVolume(), 1.0);
    bindKnob (volumeKnob, KVParam::masterVolume, &KVParameterSnapshot::setMasterVolume);
    setupSectionLabel (*this, volumeLabel, "VOLUME");
}
