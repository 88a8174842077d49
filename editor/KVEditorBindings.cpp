// Every control that follows one parameter, with the parameter it follows: the one list
// that the section builders bind from, the refresh sets from and the component ids come
// from. A new knob over a new row is one line here, its set-up and label in its section,
// and its place in the layout. Double-click values are the INIT values, except where noted.

#include "editor/KVKnobScales.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "processor/KVParameterLinks.h"

namespace
{
using KVParameterBinding::Form;
using KVParameterBinding::Refresh;
using S = KVParameterSnapshot;

// The pitch-envelope decay knobs turn over a position; the parameters take seconds.
const Form decayPosition{
    [] (const S& s, KVParameterRef ref)
    { return KVKnobScales::knobPositionFromSeconds (parameterLink (ref.row).plainValue (s, ref.index)); },
    [] (double position) { return (float)KVKnobScales::secondsFromKnobPosition (position); }, nullptr, true};

// A velocity knob shows the velocity; the parameter holds the step value it stands for,
// and the pull derives the same velocity back from it.
const Form stepVelocity{
    [] (const S& s, KVParameterRef ref) { return (double)s.getSeq2StepVelocity (ref.index); },
    [] (double velocity)
    { return KVParameterSnapshot::stepValueFromVelocity (juce::jlimit (1, 127, juce::roundToInt (velocity))); },
    [] (S& s, KVParameterRef ref, float stepValue)
    { s.setSeq2StepVelocity (ref.index, KVParameterSnapshot::stepVelocityFromValue (stepValue)); },
    true};

// The pitch steps snap to whole semitones (sixtieths), not to the parameter's 0.01 grid.
const Form semitoneGrid{nullptr, nullptr, nullptr, true};

// setDawSync also forgets the followed host position and asks for one sequencer restart;
// the pull after the write then sees no change, so it raises no second one.
const Form dawSyncSwitch{nullptr, nullptr, [] (S& s, KVParameterRef, float on) { s.setDawSync (on >= 0.5f); }};

// The held-off switches store the click itself; the pull that follows holds them off again.
const Form burstSwitch{nullptr, nullptr, [] (S& s, KVParameterRef, float on) { s.setTrigBurst (on >= 0.5f); }};
const Form echoSwitch{nullptr, nullptr, [] (S& s, KVParameterRef, float on) { s.setTrigEcho (on >= 0.5f); }};

KVParameterBinding::Options returnsTo (double doubleClick, Refresh refresh = Refresh::always)
{
    return {doubleClick, refresh, {}};
}

KVParameterBinding::Options returnsToInit (Refresh refresh = Refresh::always)
{
    return {{}, refresh, {}, true};
}

KVParameterBinding::Options refreshed (Refresh refresh)
{
    return {{}, refresh, {}};
}

KVParameterBinding::Options through (const Form& form, std::optional<double> doubleClick = {})
{
    return {doubleClick, Refresh::always, form};
}
} // namespace

void KVQuorbelAudioProcessorEditor::listBindings()
{
    using P = KVParam;
    auto& list = bindings;

#define KV_BIND(member, ...) list.add (#member, member, __VA_ARGS__)
#define KV_BIND_ROW(member, ...) list.addRow (#member, member, __VA_ARGS__)
    // Scale and VCO 1
    KV_BIND (rootBox, {P::scaleRoot});
    KV_BIND (scaleBox, {P::quantizeMode});
    KV_BIND (vco1WaveBox, {P::vco1Wave});
    KV_BIND (vco1TuneKnob, {P::vco1Tune}, returnsToInit());
    KV_BIND (vco1LevelKnob, {P::vco1Main}, returnsToInit());
    KV_BIND (vco1EgDecayKnob, {P::vco1PitchEgDecay},
             through (decayPosition, KVKnobScales::knobPositionFromSeconds (0.03)));
    KV_BIND (vco1EgAmountKnob, {P::vco1PitchEgAmount}, returnsTo (0.0)); // to 0, not to its INIT value
    KV_BIND (reservedKnob, {P::vco1Sub2Div});                            // hidden: keeps a historic setting
    KV_BIND (noiseLevelKnob, {P::noiseLevel}, returnsToInit());

    // VCO 2; the hidden hard-sync knob carries the parameter the panel's switch shows.
    KV_BIND (vco2WaveBox, {P::vco2Wave});
    KV_BIND (vco2TuneKnob, {P::vco2Tune}, returnsToInit());
    KV_BIND (vco2LevelKnob, {P::vco2Main}, returnsToInit());
    KV_BIND (vco2EgDecayKnob, {P::vco2PitchEgDecay},
             through (decayPosition, KVKnobScales::knobPositionFromSeconds (0.03)));
    KV_BIND (vco2EgAmountKnob, {P::vco2PitchEgAmount}, returnsTo (0.0)); // to 0, not to its INIT value
    KV_BIND (hardSyncKnob, {P::hardSync}, returnsToInit());
    KV_BIND (fmAmountKnob, {P::fmAmount}, returnsToInit());

    // Filter, valve, envelopes, amplitude stage
    KV_BIND (cutoffKnob, {P::filterCutoff}, returnsToInit());
    KV_BIND (resonanceKnob, {P::filterResonance}, returnsToInit());
    KV_BIND (driveKnob, {P::filterDrive}, returnsToInit());
    KV_BIND (tubeGainKnob, {P::tubeGain}, returnsToInit());
    KV_BIND (vcfEgAmountKnob, {P::vcfEgAmount}, returnsToInit());
    KV_BIND (vcfAttackKnob, {P::vcfAttack}, returnsToInit());
    KV_BIND (vcfDecayKnob, {P::vcfDecay}, returnsToInit());
    KV_BIND (vcaAttackKnob, {P::vcaAttack}, returnsToInit());
    KV_BIND (vcaDecayKnob, {P::vcaDecay}, returnsToInit());
    KV_BIND (vcaLpgBlendKnob, {P::vcaLpgBlend}, returnsToInit (Refresh::unlessPressed));
    KV_BIND (lpgMaterialBox, {P::lpgMaterial});
    KV_BIND (volumeKnob, {P::masterVolume}, returnsToInit());

    // Clock and sequencer; PLAY and TEMPO show the host's transport under DAW sync.
    KV_BIND (dawSyncToggle, {P::dawSync}, through (dawSyncSwitch));
    KV_BIND (playButton, {P::manualPlay}, refreshed (Refresh::byHand));
    KV_BIND (tempoKnob, {P::manualTempo}, returnsToInit (Refresh::byHand));
    KV_BIND (seqOctaveBox, {P::seqOctaveRange});
    KV_BIND (pitchRouteBox, {P::seqPitchMod});
    KV_BIND (seq1AssignOscToggle, {P::seq1AssignOsc});
    KV_BIND (seq1AssignSub1Toggle, {P::seq1AssignSub1});
    KV_BIND (seq1AssignSub2Toggle, {P::seq1AssignSub2});
    KV_BIND (seq2AssignOscToggle, {P::seq2AssignOsc});
    KV_BIND (seq2AssignSub1Toggle, {P::seq2AssignSub1});
    KV_BIND (seq2AssignSub2Toggle, {P::seq2AssignSub2});
    KV_BIND (seq1LengthBox, {P::seq1Length});
    KV_BIND (seq2LengthBox, {P::seq2Length});
    KV_BIND (seq1DirectionBox, {P::seq1Direction});
    KV_BIND (seq2DirectionBox, {P::seq2Direction});
    KV_BIND_ROW (pitchStepKnobs, P::seq1Step, through (semitoneGrid, 0.0));
    KV_BIND_ROW (velocityStepKnobs, P::seq2Step, through (stepVelocity, 100.0));
    KV_BIND_ROW (stepProbabilityKnobs, P::seqProbability, returnsToInit (Refresh::unlessPressed));
    KV_BIND_ROW (stepRatchetBoxes, P::seqRatchet);
    KV_BIND_ROW (stepSlideButtons, P::seqSlide);

    // Trigger effects; REPEAT is on only while held, so it binds by hand.
    KV_BIND (repeatRateBox, {P::trigRepeatRate});
    KV_BIND (burstButton, {P::trigBurst}, through (burstSwitch));
    KV_BIND (burstCountKnob, {P::trigBurstCount}, returnsToInit());
    KV_BIND (burstRateBox, {P::trigBurstRate});
    KV_BIND (flamButton, {P::trigFlam});
    KV_BIND (flamTimeKnob, {P::trigFlamTime}, returnsToInit (Refresh::unlessPressed));
    KV_BIND (flamLevelKnob, {P::trigFlamLevel}, returnsToInit (Refresh::unlessPressed));
    KV_BIND (echoButton, {P::trigEcho}, through (echoSwitch));
    KV_BIND (echoTimeBox, {P::trigEchoTime});
    KV_BIND (echoFeedbackKnob, {P::trigEchoFeedback}, returnsToInit());

    // Sample-and-hold; the loop-length boxes always show the processor's value.
    KV_BIND (sh1RateKnob, {P::shRate}, returnsToInit (Refresh::unlessPressed));
    KV_BIND (sh1SyncButton, {P::shSync});
    KV_BIND (sh1LoopButton, {P::shLoop});
    KV_BIND (sh1LoopLengthBox, {P::shLoopLength}, refreshed (Refresh::direct));
    KV_BIND (sh1SlewKnob, {P::shSlew}, returnsToInit (Refresh::unlessPressed));
    KV_BIND (sh2RateKnob, {P::sh2Rate}, returnsToInit (Refresh::unlessPressed));
    KV_BIND (sh2SyncButton, {P::sh2Sync});
    KV_BIND (sh2LoopButton, {P::sh2Loop});
    KV_BIND (sh2LoopLengthBox, {P::sh2LoopLength}, refreshed (Refresh::direct));
    KV_BIND (sh2SlewKnob, {P::sh2Slew}, returnsToInit (Refresh::unlessPressed));

    // Rhythm generators and patch bay
    KV_BIND_ROW (rhythmDivisionKnobs, P::rhythmDivision);
    KV_BIND_ROW (rhythmToSeq1Buttons, P::rhythmToSeq1);
    KV_BIND_ROW (rhythmToSeq2Buttons, P::rhythmToSeq2);
    KV_BIND_ROW (patchSourceBoxes, P::patchSource);
    KV_BIND_ROW (patchDestinationBoxes, P::patchDestination);
    KV_BIND_ROW (patchAmountKnobs, P::patchAmount, returnsToInit());
#undef KV_BIND_ROW
#undef KV_BIND
}

const KVParameterBinding::Binding& KVQuorbelAudioProcessorEditor::bindControl (juce::Component& control)
{
    const auto* binding = bindings.find (control);
    // Every control bound here has its line in the list above.
    jassert (binding != nullptr);
    KVParameterBinding::bind (audioProcessor, *binding);
    return *binding;
}
