// The controls that play the voice: scale root and scale, the two VCO blocks, filter
// and valve, the VCF and VCA envelopes, the VCA/LPG blend with its material, and the
// master volume. Each is built with its set-up, its text form, its value from the
// processor (without notification, so building the window sends nothing to the host),
// then its handler: every edit goes into the snapshot and then to the host by id.
// ROOT, SCALE and TUNE change the pitch only through the snapshot: the audio thread
// recomputes it at its next block, so no handler touches the engine.

#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "editor/KVVoiceTexts.h"

namespace
{
using TextForm = juce::String (*) (double);
using TextReader = double (*) (const juce::String&);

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

// At a limit the value stays, the slider sends no change, and nothing reaches the host.
void shiftTune (juce::Slider& tuneKnob, double semitones)
{
    tuneKnob.setValue (juce::jlimit (tuneKnob.getMinimum(), tuneKnob.getMaximum(), tuneKnob.getValue() + semitones),
                       juce::sendNotificationSync);
}

// The knob turns over a position 0..1 on the decay scale; its binding converts.
void setupDecayPositionKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob)
{
    setupTimeKnob (editor, knob);
    knob.setRange (0.0, 1.0, 0.0);
    knob.setMouseDragSensitivity (650);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 74, 17);
    showValuesAs (knob, KVVoiceTexts::pitchEgDecayTime);
}

void setupEnvelopeTimeKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob, TextForm form)
{
    setupTimeKnob (editor, knob);
    showValuesAs (knob, form, KVVoiceTexts::readTime);
}
} // namespace

void KVQuorbelAudioProcessorEditor::buildVoiceSection()
{
    // Scale; the note names keep their flats' small b, so the root lists its row as written.
    const auto& roots = parameterRow (KVParam::scaleRoot).choices;
    for (int i = 0; i < roots.size; ++i)
        rootBox.addItem (roots.texts[i], i + 1);
    bindControl (rootBox);
    addAndMakeVisible (rootBox);
    setupSectionLabel (*this, rootLabel, "ROOT");

    bindControl (scaleBox);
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
    };

    const auto buildOscillatorBlock = [this] (const OscillatorBlock& vco)
    {
        addAndMakeVisible (vco.waveBox);
        bindControl (vco.waveBox);
        setupSectionLabel (*this, vco.waveLabel, "WAVE");

        // The framework's whole number with the set-up's " st".
        setupTuneKnob (*this, vco.tuneKnob);
        bindControl (vco.tuneKnob);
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
        bindControl (vco.levelKnob);
        setupSectionLabel (*this, vco.levelLabel, "VCO " + vco.number + " LEVEL");

        setupDecayPositionKnob (*this, vco.egDecayKnob);
        bindControl (vco.egDecayKnob);
        setupSectionLabel (*this, vco.egDecayLabel, "EG DECAY");

        setupLevelKnob (*this, vco.egAmountKnob);
        showValuesAs (vco.egAmountKnob, KVVoiceTexts::twoDecimals);
        bindControl (vco.egAmountKnob);
        setupSectionLabel (*this, vco.egAmountLabel, "VCO " + vco.number + " EG AMOUNT");
    };

    buildOscillatorBlock ({"1", vco1WaveBox, vco1WaveLabel, vco1TuneKnob, vco1TuneLabel, vco1OctaveDownButton,
                           vco1OctaveUpButton, vco1LevelKnob, vco1LevelLabel, vco1EgDecayKnob, vco1EgDecayLabel,
                           vco1EgAmountKnob, vco1EgAmountLabel});

    setupDivisionKnob (*this, reservedKnob);
    bindControl (reservedKnob);
    setupSectionLabel (*this, reservedLabel, "RESERVED");
    reservedKnob.setVisible (false);
    reservedLabel.setVisible (false);

    setupLevelKnob (*this, noiseLevelKnob);
    showValuesAs (noiseLevelKnob, KVVoiceTexts::percent);
    bindControl (noiseLevelKnob);
    setupSectionLabel (*this, noiseLevelLabel, "NOISE LEVEL");

    buildOscillatorBlock ({"2", vco2WaveBox, vco2WaveLabel, vco2TuneKnob, vco2TuneLabel, vco2OctaveDownButton,
                           vco2OctaveUpButton, vco2LevelKnob, vco2LevelLabel, vco2EgDecayKnob, vco2EgDecayLabel,
                           vco2EgAmountKnob, vco2EgAmountLabel});

    setupDivisionKnob (*this, hardSyncKnob);
    showValuesAs (hardSyncKnob, KVVoiceTexts::onOff);
    bindControl (hardSyncKnob);

    // The switch only moves the hidden knob, which carries the binding; a click that leaves
    // the knob where it is sends nothing.
    hardSyncSwitch.setTooltip ("Hard-sync VCO 2 to VCO 1");
    hardSyncSwitch.setToggleState (audioProcessor.getSnapshot().getVco2Sub2Div() > 0, juce::dontSendNotification);
    hardSyncSwitch.onClick = [this]
    { hardSyncKnob.setValue (hardSyncSwitch.getToggleState() ? 1.0 : 0.0, juce::sendNotificationSync); };
    addAndMakeVisible (hardSyncSwitch);
    setupSectionLabel (*this, hardSyncLabel, "HARD SYNC");

    setupLevelKnob (*this, fmAmountKnob);
    showValuesAs (fmAmountKnob, KVVoiceTexts::percent);
    bindControl (fmAmountKnob);
    setupSectionLabel (*this, fmAmountLabel, "1->2 FM AMOUNT");

    // Filter and valve
    setupFilterKnob (*this, cutoffKnob);
    showValuesAs (cutoffKnob, KVVoiceTexts::frequency, KVVoiceTexts::readFrequency);
    bindControl (cutoffKnob);
    setupSectionLabel (*this, cutoffLabel, "CUTOFF");

    setupFilterKnob (*this, resonanceKnob);
    showValuesAs (resonanceKnob, KVVoiceTexts::percent);
    bindControl (resonanceKnob);
    setupSectionLabel (*this, resonanceLabel, "RESONANCE");

    setupFilterKnob (*this, driveKnob);
    showValuesAs (driveKnob, KVVoiceTexts::drive);
    bindControl (driveKnob);
    setupSectionLabel (*this, driveLabel, "DRIVE");

    setupFilterKnob (*this, tubeGainKnob);
    tubeGainKnob.setTooltip ("Output valve saturation gain. FILTER DRIVE remains independent.");
    showValuesAs (tubeGainKnob, KVVoiceTexts::percent);
    bindControl (tubeGainKnob);
    setupSectionLabel (*this, tubeGainLabel, "TUBE GAIN");

    tubeGlow.setTooltip (
        "Vector-drawn recessed output valve. Orange glow follows the actual audio exciting the tube stage.");
    addAndMakeVisible (tubeGlow);

    // Envelopes
    setupTimeKnob (*this, vcfEgAmountKnob);
    showValuesAs (vcfEgAmountKnob, KVVoiceTexts::signedPercent);
    bindControl (vcfEgAmountKnob);
    setupSectionLabel (*this, vcfEgAmountLabel, "VCF EG AMOUNT");

    setupEnvelopeTimeKnob (*this, vcfAttackKnob, KVVoiceTexts::attackTime);
    bindControl (vcfAttackKnob);
    setupSectionLabel (*this, vcfAttackLabel, "VCF ATTACK");

    setupEnvelopeTimeKnob (*this, vcfDecayKnob, KVVoiceTexts::decayTime);
    bindControl (vcfDecayKnob);
    setupSectionLabel (*this, vcfDecayLabel, "VCF DECAY");

    setupEnvelopeTimeKnob (*this, vcaAttackKnob, KVVoiceTexts::attackTime);
    bindControl (vcaAttackKnob);
    setupSectionLabel (*this, vcaAttackLabel, "VCA ATTACK");

    setupEnvelopeTimeKnob (*this, vcaDecayKnob, KVVoiceTexts::decayTime);
    bindControl (vcaDecayKnob);
    setupSectionLabel (*this, vcaDecayLabel, "DECAY / RING");

    // Amplitude stage and output
    setupLevelKnob (*this, vcaLpgBlendKnob);
    vcaLpgBlendKnob.setMouseDragSensitivity (360);
    showValuesAs (vcaLpgBlendKnob, KVVoiceTexts::blend);
    bindControl (vcaLpgBlendKnob);
    setupSectionLabel (*this, vcaLpgBlendLabel, juce::String (juce::CharPointer_UTF8 ("VCA   \xe2\x86\x94   LPG")));
    vcaLpgBlendLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    vcaLpgBlendLabel.setColour (juce::Label::textColourId, juce::Colour (0xffeee2cf));

    bindControl (lpgMaterialBox);
    addAndMakeVisible (lpgMaterialBox);
    setupSectionLabel (*this, lpgMaterialLabel, "MATERIAL");

    setupLevelKnob (*this, volumeKnob);
    showValuesAs (volumeKnob, KVVoiceTexts::percent);
    bindControl (volumeKnob);
    setupSectionLabel (*this, volumeLabel, "VOLUME");
}
