// The controls that play the voice: scale root and scale, the two VCO blocks, filter
// and valve, the VCF and VCA envelopes, the VCA/LPG blend with its material, and the
// master volume. Each is built with its set-up, its text form, its value from the
// processor (without notification, so building the window sends nothing to the host),
// then its handler: every edit goes into the snapshot and then to the host by id.
// ROOT, SCALE and TUNE change the pitch only through the snapshot: the audio thread
// recomputes it at its next block, so no handler touches the engine.

#include "editor/KVEditorControlSetup.h"
#include "editor/KVKnobScales.h"
#include "editor/KVParameterBinding.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "editor/KVVoiceTexts.h"

using namespace KVEditorControlSetup;

namespace
{
using TextForm = juce::String (*) (double);
using TextReader = double (*) (const juce::String&);

template<typename Value>
using SnapshotSetter = void (KVParameterSnapshot::*) (Value);

// Which snapshot setter and which parameter a control edits.
template<typename Value>
struct Binding
{
    SnapshotSetter<Value> store;
    KVParam parameter;
};

// Installed before the knob's first value, so its text box never shows another form.
// No suffix: the framework would append it after the form's own unit, and strip it
// from a typed text before the reader sees it.
void showValuesAs (juce::Slider& knob, TextForm form, TextReader reader = nullptr)
{
    knob.setTextValueSuffix ({});
    knob.textFromValueFunction = form;
    if (reader != nullptr)
        knob.valueFromTextFunction = reader;
    knob.updateText();
}

// The knob's value as its Float parameter takes it: a 32-bit float, clamped by the store.
float asFloat (double value)
{
    return (float)value;
}

int asWholeNumber (double value)
{
    return KVParameterBinding::roundHalfAwayFromZero (value);
}

// The pitch-envelope decay knobs turn over a position; the parameters take seconds.
float decaySecondsAt (double knobPosition)
{
    return (float)KVKnobScales::secondsFromKnobPosition (knobPosition);
}

// A box with nothing selected reports 0: the store clamps -1 to the first choice, and
// the parameter's range does the same with what is sent.
int choiceIndexOf (int itemId)
{
    return itemId - 1;
}

int materialIndexOf (int itemId)
{
    return juce::jlimit (0, 2, itemId - 1);
}

template<typename Value>
void storeAndSend (KVQuorbelAudioProcessor& processor, const Binding<Value>& binding, Value value)
{
    KVParameterBinding::storeAndSet (
        processor, [&] (KVParameterSnapshot& snapshot) { (snapshot.*binding.store) (value); },
        KVQuorbelAudioProcessor::parameterId ({binding.parameter, 0}), (float)value);
}

template<typename Value>
void bindKnob (KVQuorbelAudioProcessor& processor, juce::Slider& knob, Value (*valueOf) (double),
               Binding<Value> binding)
{
    knob.onValueChange = [&processor, &knob, valueOf, binding]
    { storeAndSend (processor, binding, valueOf (knob.getValue())); };
}

void bindKnob (KVQuorbelAudioProcessor& processor, juce::Slider& knob, Binding<float> binding)
{
    bindKnob (processor, knob, asFloat, binding);
}

void bindBox (KVQuorbelAudioProcessor& processor, juce::ComboBox& box, Binding<int> binding,
              int (*valueOf) (int) = choiceIndexOf)
{
    box.onChange = [&processor, &box, valueOf, binding]
    { storeAndSend (processor, binding, valueOf (box.getSelectedId())); };
}

// At a limit the value stays, the slider sends no change, and nothing reaches the host.
void shiftTune (juce::Slider& tuneKnob, double semitones)
{
    tuneKnob.setValue (juce::jlimit (-60.0, 60.0, tuneKnob.getValue() + semitones), juce::sendNotificationSync);
}

void setupDecayPositionKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob, float decaySeconds)
{
    setupTimeKnob (editor, knob);
    knob.setRange (0.0, 1.0, 0.0);
    knob.setMouseDragSensitivity (650);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 74, 17);
    showValuesAs (knob, KVVoiceTexts::pitchEgDecayTime);
    startAt (knob, KVKnobScales::knobPositionFromSeconds (decaySeconds), KVKnobScales::knobPositionFromSeconds (0.03));
}

void setupEnvelopeTimeKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob, double minimum, double maximum,
                            double skewMidPoint, TextForm form, float value, double doubleClickValue)
{
    setupTimeKnob (editor, knob);
    knob.setRange (minimum, maximum, 0.0);
    knob.setSkewFactorFromMidPoint (skewMidPoint);
    showValuesAs (knob, form, KVVoiceTexts::readTime);
    startAt (knob, value, doubleClickValue);
}
} // namespace

void KVQuorbelAudioProcessorEditor::buildVoiceSection()
{
    using S = KVParameterSnapshot;
    auto& processor = audioProcessor;
    const auto& snapshot = audioProcessor.getSnapshot();

    // Scale
    addItems (rootBox, {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"});
    rootBox.setSelectedId (snapshot.getScaleRoot() + 1, juce::dontSendNotification);
    bindBox (processor, rootBox, {&S::setScaleRoot, KVParam::scaleRoot});
    addAndMakeVisible (rootBox);
    setupSectionLabel (*this, rootLabel, "ROOT");

    addItems (scaleBox, {"OFF", "CHROMATIC", "MAJOR", "MINOR", "DORIAN", "PHRYGIAN", "LYDIAN", "MIXOLYDIAN"});
    scaleBox.setSelectedId (snapshot.getQuantizeMode() + 1, juce::dontSendNotification);
    bindBox (processor, scaleBox, {&S::setQuantizeMode, KVParam::quantizeMode});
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
        Binding<int> waveBinding;
        Binding<float> tuneBinding, levelBinding, egDecayBinding, egAmountBinding;
    };

    const auto buildOscillatorBlock = [this, &processor] (const OscillatorBlock& vco)
    {
        addWaveItems (*this, vco.waveBox);
        vco.waveBox.setSelectedId (vco.wave + 1, juce::dontSendNotification);
        bindBox (processor, vco.waveBox, vco.waveBinding);
        setupSectionLabel (*this, vco.waveLabel, "WAVE");

        // The framework's whole number with the set-up's " st".
        setupTuneKnob (*this, vco.tuneKnob);
        startAt (vco.tuneKnob, vco.tune, 0.0);
        bindKnob (processor, vco.tuneKnob, vco.tuneBinding);
        setupSectionLabel (*this, vco.tuneLabel, "TUNE");

        // The buttons only move the tune knob; its handler stores and sends.
        vco.octaveDownButton.setTooltip ("Shift VCO " + vco.number + " down one octave (-12 semitones)");
        vco.octaveDownButton.onClick = [&tuneKnob = vco.tuneKnob] { shiftTune (tuneKnob, -12.0); };
        addAndMakeVisible (vco.octaveDownButton);
        vco.octaveUpButton.setTooltip ("Shift VCO " + vco.number + " up one octave (+12 semitones)");
        vco.octaveUpButton.onClick = [&tuneKnob = vco.tuneKnob] { shiftTune (tuneKnob, 12.0); };
        addAndMakeVisible (vco.octaveUpButton);

        setupLevelKnob (*this, vco.levelKnob);
        showValuesAs (vco.levelKnob, KVVoiceTexts::percent);
        startAt (vco.levelKnob, vco.level, 0.5);
        bindKnob (processor, vco.levelKnob, vco.levelBinding);
        setupSectionLabel (*this, vco.levelLabel, "VCO " + vco.number + " LEVEL");

        setupDecayPositionKnob (*this, vco.egDecayKnob, vco.egDecaySeconds);
        bindKnob (processor, vco.egDecayKnob, decaySecondsAt, vco.egDecayBinding);
        setupSectionLabel (*this, vco.egDecayLabel, "EG DECAY");

        // Returns to 0 on a double-click, not to its INIT value.
        setupLevelKnob (*this, vco.egAmountKnob);
        showValuesAs (vco.egAmountKnob, KVVoiceTexts::twoDecimals);
        startAt (vco.egAmountKnob, vco.egAmount, 0.0);
        bindKnob (processor, vco.egAmountKnob, vco.egAmountBinding);
        setupSectionLabel (*this, vco.egAmountLabel, "VCO " + vco.number + " EG AMOUNT");
    };

    buildOscillatorBlock ({"1",
                           vco1WaveBox,
                           vco1WaveLabel,
                           vco1TuneKnob,
                           vco1TuneLabel,
                           vco1OctaveDownButton,
                           vco1OctaveUpButton,
                           vco1LevelKnob,
                           vco1LevelLabel,
                           vco1EgDecayKnob,
                           vco1EgDecayLabel,
                           vco1EgAmountKnob,
                           vco1EgAmountLabel,
                           snapshot.getVco1Wave(),
                           snapshot.getVco1Tune(),
                           snapshot.getVco1Main(),
                           snapshot.getVco1PitchEgDecay(),
                           snapshot.getVco1Sub1Level(),
                           {&S::setVco1Wave, KVParam::vco1Wave},
                           {&S::setVco1Tune, KVParam::vco1Tune},
                           {&S::setVco1Main, KVParam::vco1Main},
                           {&S::setVco1PitchEgDecay, KVParam::vco1PitchEgDecay},
                           {&S::setVco1Sub1Level, KVParam::vco1Sub1Level}});

    // No double-click value: the knob is hidden and keeps a historic setting.
    setupDivisionKnob (*this, reservedKnob);
    reservedKnob.setValue (snapshot.getVco1Sub2Div(), juce::dontSendNotification);
    bindKnob (processor, reservedKnob, asWholeNumber, Binding<int>{&S::setVco1Sub2Div, KVParam::vco1Sub2Div});
    setupSectionLabel (*this, reservedLabel, "RESERVED");
    reservedKnob.setVisible (false);
    reservedLabel.setVisible (false);

    setupLevelKnob (*this, noiseLevelKnob);
    showValuesAs (noiseLevelKnob, KVVoiceTexts::percent);
    startAt (noiseLevelKnob, snapshot.getVco1Sub2Level(), 0.0);
    bindKnob (processor, noiseLevelKnob, {&S::setVco1Sub2Level, KVParam::vco1Sub2Level});
    setupSectionLabel (*this, noiseLevelLabel, "NOISE LEVEL");

    buildOscillatorBlock ({"2",
                           vco2WaveBox,
                           vco2WaveLabel,
                           vco2TuneKnob,
                           vco2TuneLabel,
                           vco2OctaveDownButton,
                           vco2OctaveUpButton,
                           vco2LevelKnob,
                           vco2LevelLabel,
                           vco2EgDecayKnob,
                           vco2EgDecayLabel,
                           vco2EgAmountKnob,
                           vco2EgAmountLabel,
                           snapshot.getVco2Wave(),
                           snapshot.getVco2Tune(),
                           snapshot.getVco2Main(),
                           snapshot.getVco2PitchEgDecay(),
                           snapshot.getVco2Sub1Level(),
                           {&S::setVco2Wave, KVParam::vco2Wave},
                           {&S::setVco2Tune, KVParam::vco2Tune},
                           {&S::setVco2Main, KVParam::vco2Main},
                           {&S::setVco2PitchEgDecay, KVParam::vco2PitchEgDecay},
                           {&S::setVco2Sub1Level, KVParam::vco2Sub1Level}});

    // The hidden knob carries the hard-sync binding; the switch is what the panel shows.
    setupDivisionKnob (*this, hardSyncKnob);
    hardSyncKnob.setRange (0.0, 1.0, 1.0);
    showValuesAs (hardSyncKnob, KVVoiceTexts::onOff);
    startAt (hardSyncKnob, snapshot.getVco2Sub2Div(), 0.0);
    bindKnob (processor, hardSyncKnob, asWholeNumber, Binding<int>{&S::setVco2Sub2Div, KVParam::vco2Sub2Div});

    // A click that leaves the knob where it is sends nothing.
    hardSyncSwitch.setTooltip ("Hard-sync VCO 2 to VCO 1");
    hardSyncSwitch.setToggleState (snapshot.getVco2Sub2Div() > 0, juce::dontSendNotification);
    hardSyncSwitch.onClick = [this]
    { hardSyncKnob.setValue (hardSyncSwitch.getToggleState() ? 1.0 : 0.0, juce::sendNotificationSync); };
    addAndMakeVisible (hardSyncSwitch);
    setupSectionLabel (*this, hardSyncLabel, "HARD SYNC");

    setupLevelKnob (*this, fmAmountKnob);
    showValuesAs (fmAmountKnob, KVVoiceTexts::percent);
    startAt (fmAmountKnob, snapshot.getVco2Sub2Level(), 0.0);
    bindKnob (processor, fmAmountKnob, {&S::setVco2Sub2Level, KVParam::vco2Sub2Level});
    setupSectionLabel (*this, fmAmountLabel, "1->2 FM AMOUNT");

    // Filter and valve
    setupFilterKnob (*this, cutoffKnob);
    cutoffKnob.setRange (20.0, 18000.0, 1.0);
    cutoffKnob.setSkewFactorFromMidPoint (1000.0);
    showValuesAs (cutoffKnob, KVVoiceTexts::frequency, KVVoiceTexts::readFrequency);
    startAt (cutoffKnob, snapshot.getFilterCutoff(), 7000.0);
    bindKnob (processor, cutoffKnob, {&S::setFilterCutoff, KVParam::filterCutoff});
    setupSectionLabel (*this, cutoffLabel, "CUTOFF");

    setupFilterKnob (*this, resonanceKnob);
    resonanceKnob.setRange (0.0, 1.0, 0.001);
    showValuesAs (resonanceKnob, KVVoiceTexts::percent);
    startAt (resonanceKnob, snapshot.getFilterResonance(), 0.0);
    bindKnob (processor, resonanceKnob, {&S::setFilterResonance, KVParam::filterResonance});
    setupSectionLabel (*this, resonanceLabel, "RESONANCE");

    setupFilterKnob (*this, driveKnob);
    driveKnob.setRange (0.5, 4.0, 0.01);
    showValuesAs (driveKnob, KVVoiceTexts::drive);
    startAt (driveKnob, snapshot.getFilterDrive(), 1.0);
    bindKnob (processor, driveKnob, {&S::setFilterDrive, KVParam::filterDrive});
    setupSectionLabel (*this, driveLabel, "DRIVE");

    setupFilterKnob (*this, tubeGainKnob);
    tubeGainKnob.setRange (0.0, 1.0, 0.01);
    tubeGainKnob.setTooltip ("Output valve saturation gain. FILTER DRIVE remains independent.");
    showValuesAs (tubeGainKnob, KVVoiceTexts::percent);
    startAt (tubeGainKnob, snapshot.getTubeGain(), 0.0);
    bindKnob (processor, tubeGainKnob, {&S::setTubeGain, KVParam::tubeGain});
    setupSectionLabel (*this, tubeGainLabel, "TUBE GAIN");

    tubeGlow.setTooltip (
        "Vector-drawn recessed output valve. Orange glow follows the actual audio exciting the tube stage.");
    addAndMakeVisible (tubeGlow);

    // Envelopes
    setupTimeKnob (*this, vcfEgAmountKnob);
    vcfEgAmountKnob.setRange (-1.0, 1.0, 0.01);
    showValuesAs (vcfEgAmountKnob, KVVoiceTexts::signedPercent);
    startAt (vcfEgAmountKnob, snapshot.getVcfEgAmount(), 0.0);
    bindKnob (processor, vcfEgAmountKnob, {&S::setVcfEgAmount, KVParam::vcfEgAmount});
    setupSectionLabel (*this, vcfEgAmountLabel, "VCF EG AMOUNT");

    setupEnvelopeTimeKnob (*this, vcfAttackKnob, 0.00005, 5.0, 0.015, KVVoiceTexts::attackTime, snapshot.getVcfAttack(),
                           0.0005);
    bindKnob (processor, vcfAttackKnob, {&S::setVcfAttack, KVParam::vcfAttack});
    setupSectionLabel (*this, vcfAttackLabel, "VCF ATTACK");

    setupEnvelopeTimeKnob (*this, vcfDecayKnob, 0.001, 8.0, 0.12, KVVoiceTexts::decayTime, snapshot.getVcfDecay(),
                           0.18);
    bindKnob (processor, vcfDecayKnob, {&S::setVcfDecay, KVParam::vcfDecay});
    setupSectionLabel (*this, vcfDecayLabel, "VCF DECAY");

    setupEnvelopeTimeKnob (*this, vcaAttackKnob, 0.00005, 5.0, 0.015, KVVoiceTexts::attackTime, snapshot.getVcaAttack(),
                           0.0005);
    bindKnob (processor, vcaAttackKnob, {&S::setVcaAttack, KVParam::vcaAttack});
    setupSectionLabel (*this, vcaAttackLabel, "VCA ATTACK");

    setupEnvelopeTimeKnob (*this, vcaDecayKnob, 0.001, 8.0, 0.12, KVVoiceTexts::decayTime, snapshot.getVcaDecay(),
                           0.24);
    bindKnob (processor, vcaDecayKnob, {&S::setVcaDecay, KVParam::vcaDecay});
    setupSectionLabel (*this, vcaDecayLabel, "DECAY / RING");

    // Amplitude stage and output
    setupLevelKnob (*this, vcaLpgBlendKnob);
    vcaLpgBlendKnob.setRange (0.0, 1.0, 0.001);
    vcaLpgBlendKnob.setMouseDragSensitivity (360);
    showValuesAs (vcaLpgBlendKnob, KVVoiceTexts::blend);
    startAt (vcaLpgBlendKnob, snapshot.getVcaLpgBlend(), 0.0);
    bindKnob (processor, vcaLpgBlendKnob, {&S::setVcaLpgBlend, KVParam::vcaLpgBlend});
    setupSectionLabel (*this, vcaLpgBlendLabel, juce::String (juce::CharPointer_UTF8 ("VCA   \xe2\x86\x94   LPG")));
    vcaLpgBlendLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    vcaLpgBlendLabel.setColour (juce::Label::textColourId, juce::Colour (0xffeee2cf));

    // The material is sent as stored, already in range.
    addItems (lpgMaterialBox, {"HARD", "WOOD", "SOFT"});
    lpgMaterialBox.setSelectedId (snapshot.getLpgMaterial() + 1, juce::dontSendNotification);
    bindBox (processor, lpgMaterialBox, {&S::setLpgMaterial, KVParam::lpgMaterial}, materialIndexOf);
    addAndMakeVisible (lpgMaterialBox);
    setupSectionLabel (*this, lpgMaterialLabel, "MATERIAL");

    setupLevelKnob (*this, volumeKnob);
    showValuesAs (volumeKnob, KVVoiceTexts::percent);
    startAt (volumeKnob, snapshot.getMasterVolume(), 1.0);
    bindKnob (processor, volumeKnob, {&S::setMasterVolume, KVParam::masterVolume});
    setupSectionLabel (*this, volumeLabel, "VOLUME");
}
