// The controls that play the voice: scale root and scale, the two VCO blocks, filter
// and valve, the VCF and VCA envelopes, the VCA/LPG blend with its material, and the
// master volume, and where each sits on the panel. Each is built with its set-up and its
// text form, then bound where it is set up: its value from the processor (without
// notification, so building the window sends nothing to the host), then its handler:
// every edit goes into the snapshot and then to the host by id. Its caption is named
// where it is set up. ROOT, SCALE and TUNE change the pitch only through the snapshot:
// the audio thread recomputes it at its next block, so no handler touches the engine.

#include "editor/KVEditorBindings.h"
#include "editor/KVEditorPlacements.h"
#include "editor/KVKnobScales.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "editor/KVVoiceTexts.h"

using namespace KVEditorBindings;

namespace
{
using P = KVParam;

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
    KV_BIND (rootBox, {P::scaleRoot});
    addAndMakeVisible (rootBox);
    KV_LABEL (rootLabel, "ROOT");

    KV_BIND (scaleBox, {P::quantizeMode});
    addAndMakeVisible (scaleBox);
    KV_LABEL (scaleLabel, "SCALE");

    // The blocks VCO 1 and VCO 2 share; what follows each differs. The block sets its
    // controls up; each VCO binds its own after it.
    struct OscillatorBlock
    {
        juce::String number;
        KVSingleClickComboBox& waveBox;
        KVNamedLabel waveLabel;
        juce::Slider& tuneKnob;
        KVNamedLabel tuneLabel;
        juce::TextButton& octaveDownButton;
        juce::TextButton& octaveUpButton;
        juce::Slider& levelKnob;
        KVNamedLabel levelLabel;
        juce::Slider& egDecayKnob;
        KVNamedLabel egDecayLabel;
        juce::Slider& egAmountKnob;
        KVNamedLabel egAmountLabel;
    };

    const auto buildOscillatorBlock = [this] (const OscillatorBlock& vco)
    {
        addAndMakeVisible (vco.waveBox);
        setupSectionLabel (*this, vco.waveLabel, "WAVE");

        // The framework's whole number with the set-up's " st".
        setupTuneKnob (*this, vco.tuneKnob);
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
        setupSectionLabel (*this, vco.levelLabel, "VCO " + vco.number + " LEVEL");

        setupDecayPositionKnob (*this, vco.egDecayKnob);
        setupSectionLabel (*this, vco.egDecayLabel, "EG DECAY");

        setupLevelKnob (*this, vco.egAmountKnob);
        showValuesAs (vco.egAmountKnob, KVVoiceTexts::twoDecimals);
        setupSectionLabel (*this, vco.egAmountLabel, "VCO " + vco.number + " EG AMOUNT");
    };

    const auto pitchEgDecayOptions = through (decayPosition, KVKnobScales::knobPositionFromSeconds (0.03));

    buildOscillatorBlock ({"1", vco1WaveBox, KV_NAMED_LABEL (vco1WaveLabel), vco1TuneKnob,
                           KV_NAMED_LABEL (vco1TuneLabel), vco1OctaveDownButton, vco1OctaveUpButton, vco1LevelKnob,
                           KV_NAMED_LABEL (vco1LevelLabel), vco1EgDecayKnob, KV_NAMED_LABEL (vco1EgDecayLabel),
                           vco1EgAmountKnob, KV_NAMED_LABEL (vco1EgAmountLabel)});
    KV_BIND (vco1WaveBox, {P::vco1Wave});
    KV_BIND (vco1TuneKnob, {P::vco1Tune}, returnsToInit());
    KV_BIND (vco1LevelKnob, {P::vco1Main}, returnsToInit());
    KV_BIND (vco1EgDecayKnob, {P::vco1PitchEgDecay}, pitchEgDecayOptions);
    KV_BIND (vco1EgAmountKnob, {P::vco1PitchEgAmount}, returnsTo (0.0)); // to 0, not to its INIT value

    setupDivisionKnob (*this, reservedKnob);
    KV_BIND (reservedKnob, {P::vco1Sub2Div}); // hidden: keeps a historic setting
    KV_LABEL (reservedLabel, "RESERVED");
    reservedKnob.setVisible (false);
    reservedLabel.setVisible (false);

    setupLevelKnob (*this, noiseLevelKnob);
    showValuesAs (noiseLevelKnob, KVVoiceTexts::percent);
    KV_BIND (noiseLevelKnob, {P::noiseLevel}, returnsToInit());
    KV_LABEL (noiseLevelLabel, "NOISE LEVEL");

    buildOscillatorBlock ({"2", vco2WaveBox, KV_NAMED_LABEL (vco2WaveLabel), vco2TuneKnob,
                           KV_NAMED_LABEL (vco2TuneLabel), vco2OctaveDownButton, vco2OctaveUpButton, vco2LevelKnob,
                           KV_NAMED_LABEL (vco2LevelLabel), vco2EgDecayKnob, KV_NAMED_LABEL (vco2EgDecayLabel),
                           vco2EgAmountKnob, KV_NAMED_LABEL (vco2EgAmountLabel)});
    KV_BIND (vco2WaveBox, {P::vco2Wave});
    KV_BIND (vco2TuneKnob, {P::vco2Tune}, returnsToInit());
    KV_BIND (vco2LevelKnob, {P::vco2Main}, returnsToInit());
    KV_BIND (vco2EgDecayKnob, {P::vco2PitchEgDecay}, pitchEgDecayOptions);
    KV_BIND (vco2EgAmountKnob, {P::vco2PitchEgAmount}, returnsTo (0.0)); // to 0, not to its INIT value

    // The hidden hard-sync knob carries the parameter the panel's switch shows.
    setupDivisionKnob (*this, hardSyncKnob);
    showValuesAs (hardSyncKnob, KVVoiceTexts::onOff);
    KV_BIND (hardSyncKnob, {P::hardSync}, returnsToInit());

    // The switch only moves the hidden knob, which carries the binding; a click that leaves
    // the knob where it is sends nothing.
    hardSyncSwitch.setTooltip ("Hard-sync VCO 2 to VCO 1");
    hardSyncSwitch.setToggleState (audioProcessor.getSnapshot().getVco2Sub2Div() > 0, juce::dontSendNotification);
    hardSyncSwitch.onClick = [this]
    { hardSyncKnob.setValue (hardSyncSwitch.getToggleState() ? 1.0 : 0.0, juce::sendNotificationSync); };
    addAndMakeVisible (hardSyncSwitch);
    KV_LABEL (hardSyncLabel, "HARD SYNC");

    setupLevelKnob (*this, fmAmountKnob);
    showValuesAs (fmAmountKnob, KVVoiceTexts::percent);
    KV_BIND (fmAmountKnob, {P::fmAmount}, returnsToInit());
    KV_LABEL (fmAmountLabel, "1->2 FM AMOUNT");

    // Filter and valve
    setupFilterKnob (*this, cutoffKnob);
    showValuesAs (cutoffKnob, KVVoiceTexts::frequency, KVVoiceTexts::readFrequency);
    KV_BIND (cutoffKnob, {P::filterCutoff}, returnsToInit());
    KV_LABEL (cutoffLabel, "CUTOFF");

    setupFilterKnob (*this, resonanceKnob);
    showValuesAs (resonanceKnob, KVVoiceTexts::percent);
    KV_BIND (resonanceKnob, {P::filterResonance}, returnsToInit());
    KV_LABEL (resonanceLabel, "RESONANCE");

    setupFilterKnob (*this, driveKnob);
    showValuesAs (driveKnob, KVVoiceTexts::drive);
    KV_BIND (driveKnob, {P::filterDrive}, returnsToInit());
    KV_LABEL (driveLabel, "DRIVE");

    setupFilterKnob (*this, tubeGainKnob);
    tubeGainKnob.setTooltip ("Output valve saturation gain. FILTER DRIVE remains independent.");
    showValuesAs (tubeGainKnob, KVVoiceTexts::percent);
    KV_BIND (tubeGainKnob, {P::tubeGain}, returnsToInit());
    KV_LABEL (tubeGainLabel, "TUBE GAIN");

    tubeGlow.setTooltip (
        "Vector-drawn recessed output valve. Orange glow follows the actual audio exciting the tube stage.");
    addAndMakeVisible (tubeGlow);

    // Envelopes
    setupTimeKnob (*this, vcfEgAmountKnob);
    showValuesAs (vcfEgAmountKnob, KVVoiceTexts::signedPercent);
    KV_BIND (vcfEgAmountKnob, {P::vcfEgAmount}, returnsToInit());
    KV_LABEL (vcfEgAmountLabel, "VCF EG AMOUNT");

    setupEnvelopeTimeKnob (*this, vcfAttackKnob, KVVoiceTexts::attackTime);
    KV_BIND (vcfAttackKnob, {P::vcfAttack}, returnsToInit());
    KV_LABEL (vcfAttackLabel, "VCF ATTACK");

    setupEnvelopeTimeKnob (*this, vcfDecayKnob, KVVoiceTexts::decayTime);
    KV_BIND (vcfDecayKnob, {P::vcfDecay}, returnsToInit());
    KV_LABEL (vcfDecayLabel, "VCF DECAY");

    setupEnvelopeTimeKnob (*this, vcaAttackKnob, KVVoiceTexts::attackTime);
    KV_BIND (vcaAttackKnob, {P::vcaAttack}, returnsToInit());
    KV_LABEL (vcaAttackLabel, "VCA ATTACK");

    setupEnvelopeTimeKnob (*this, vcaDecayKnob, KVVoiceTexts::decayTime);
    KV_BIND (vcaDecayKnob, {P::vcaDecay}, returnsToInit());
    KV_LABEL (vcaDecayLabel, KVVoiceTexts::vcaDecayCaption);

    // Amplitude stage and output
    setupLevelKnob (*this, vcaLpgBlendKnob);
    vcaLpgBlendKnob.setMouseDragSensitivity (360);
    showValuesAs (vcaLpgBlendKnob, KVVoiceTexts::blend);
    KV_BIND (vcaLpgBlendKnob, {P::vcaLpgBlend}, returnsToInit (Refresh::unlessPressed));
    KV_LABEL (vcaLpgBlendLabel, juce::String (juce::CharPointer_UTF8 ("VCA   \xe2\x86\x94   LPG")));
    vcaLpgBlendLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    vcaLpgBlendLabel.setColour (juce::Label::textColourId, juce::Colour (0xffeee2cf));

    KV_BIND (lpgMaterialBox, {P::lpgMaterial});
    addAndMakeVisible (lpgMaterialBox);
    KV_LABEL (lpgMaterialLabel, "MATERIAL");

    setupLevelKnob (*this, volumeKnob);
    showValuesAs (volumeKnob, KVVoiceTexts::percent);
    KV_BIND (volumeKnob, {P::masterVolume}, returnsToInit());
    KV_LABEL (volumeLabel, "VOLUME");
}

void KVQuorbelAudioProcessorEditor::placeVoiceSection (KVEditorPlacements& place)
{
    // Scale and volume sit in the global row.
    place.add (rootLabel, {402, 124, 74, 17});
    place.add (rootBox, {402, 146, 74, 28});
    place.add (scaleLabel, {492, 124, 132, 17});
    place.add (scaleBox, {492, 146, 132, 28});
    place.add (volumeLabel, {1200, 112, 124, 17});
    place.add (volumeKnob, {1214, 126, 92, 96});

    // The cells that do not follow the knob-under-caption rule
    place.add (hardSyncLabel, {529, 420, 94, 18});
    place.add (hardSyncSwitch, {547, 442, 58, 86});
    place.add (tubeGlow, {1137, 302, 180, 96});
    place.add (vco1OctaveDownButton, {62, 568, 46, 26});
    place.add (vco1OctaveUpButton, {112, 568, 46, 26});
    place.add (vco2OctaveDownButton, {368, 568, 46, 26});
    place.add (vco2OctaveUpButton, {418, 568, 46, 26});

    place.addKnobCell (vco1EgDecayLabel, vco1EgDecayKnob, 76, 308);
    place.addKnobCell (vco1TuneLabel, vco1TuneKnob, 76, 438);
    place.addKnobCell (vco1EgAmountLabel, vco1EgAmountKnob, 180, 308);
    place.addKnobCell (vco1LevelLabel, vco1LevelKnob, 180, 438);
    place.addKnobCell (fmAmountLabel, fmAmountKnob, 330, 308);
    place.addKnobCell (vco2TuneLabel, vco2TuneKnob, 330, 438);
    place.addKnobCell (vco2EgAmountLabel, vco2EgAmountKnob, 433, 308);
    place.addKnobCell (vco2LevelLabel, vco2LevelKnob, 433, 438);
    place.addKnobCell (vco2EgDecayLabel, vco2EgDecayKnob, 536, 308);
    place.addKnobCell (noiseLevelLabel, noiseLevelKnob, 647, 373);
    place.addKnobCell (cutoffLabel, cutoffKnob, 770, 308);
    place.addKnobCell (vcfEgAmountLabel, vcfEgAmountKnob, 770, 438);
    place.addKnobCell (resonanceLabel, resonanceKnob, 888, 308);
    place.addKnobCell (vcfDecayLabel, vcfDecayKnob, 888, 438);
    place.addKnobCell (vcaDecayLabel, vcaDecayKnob, 1014, 438);
    place.addKnobCell (driveLabel, driveKnob, 1134, 438);
    place.addKnobCell (tubeGainLabel, tubeGainKnob, 1240, 438);

    // The blend's caption is set larger than the others and gets a wider cell.
    place.add (vcaLpgBlendLabel, {992, 288, 124, 22});
    place.add (vcaLpgBlendKnob, {1014, 308, KVEditorPlacements::knobWidth, KVEditorPlacements::knobHeight});

    place.addBoxCell (vco1WaveLabel, vco1WaveBox, 168, 126);
    place.addBoxCell (vco2WaveLabel, vco2WaveBox, 474, 126);
    place.addBoxCell (lpgMaterialLabel, lpgMaterialBox, 998, 112);
}
