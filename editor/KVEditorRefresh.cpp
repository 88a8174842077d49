// The way back from the processor to the window: every control set from the snapshot
// without notification (so nothing is echoed to the host), and, on the 50 ms timer,
// what only the engine knows: valve glow, hard-sync switch, sample-and-hold LEDs and
// scope, step LEDs and counters, the transport display and the rhythm pulse LEDs.
// A write that changes nothing repaints nothing, so an idle tick repaints only what moved.

#include "editor/KVEditorControlSetup.h"
#include "editor/KVKnobScales.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

using namespace KVEditorControlSetup;

namespace
{
void set (juce::Slider& slider, double value)
{
    slider.setValue (value, juce::dontSendNotification);
}

void set (juce::Button& button, bool state)
{
    button.setToggleState (state, juce::dontSendNotification);
}

// A drag in progress is never fought by the refresh.
void setUnlessPressed (juce::Slider& slider, double value)
{
    if (!slider.isMouseButtonDown (false))
        set (slider, value);
}

float finiteOrZero (float value)
{
    return std::isfinite (value) ? value : 0.0f;
}

float sampleHoldLedLevel (float displayValue)
{
    return juce::jlimit (0.0f, 1.0f, (displayValue + 1.0f) * 0.5f * 0.92f + 0.08f);
}

bool historyHolds (const KVSampleHoldScope::History& history, float value)
{
    return std::all_of (history.begin(), history.end(), [value] (float v) { return v == value; });
}

// A hundredth of the glow range moves the valve's brightest layers by about two steps of 255.
constexpr float glowRepaintThreshold = 0.01f;
constexpr int rhythmLedHoldTicks = 3;
} // namespace

void KVQuorbelAudioProcessorEditor::refreshControlsFromProcessor()
{
    const auto& snapshot = audioProcessor.getSnapshot();

    rootBox.syncFromParameter (snapshot.getScaleRoot() + 1);
    scaleBox.syncFromParameter (snapshot.getQuantizeMode() + 1);

    vco1WaveBox.syncFromParameter (snapshot.getVco1Wave() + 1);
    set (vco1TuneKnob, snapshot.getVco1Tune());
    set (vco1LevelKnob, snapshot.getVco1Main());
    set (vco1EgDecayKnob, KVKnobScales::knobPositionFromSeconds (snapshot.getVco1PitchEgDecay()));
    set (vco1EgAmountKnob, snapshot.getVco1Sub1Level());
    set (reservedKnob, snapshot.getVco1Sub2Div());
    set (noiseLevelKnob, snapshot.getVco1Sub2Level());

    vco2WaveBox.syncFromParameter (snapshot.getVco2Wave() + 1);
    set (vco2TuneKnob, snapshot.getVco2Tune());
    set (vco2LevelKnob, snapshot.getVco2Main());
    set (vco2EgDecayKnob, KVKnobScales::knobPositionFromSeconds (snapshot.getVco2PitchEgDecay()));
    set (vco2EgAmountKnob, snapshot.getVco2Sub1Level());
    set (hardSyncKnob, snapshot.getVco2Sub2Div());
    set (fmAmountKnob, snapshot.getVco2Sub2Level());

    set (cutoffKnob, snapshot.getFilterCutoff());
    set (resonanceKnob, snapshot.getFilterResonance());
    set (driveKnob, snapshot.getFilterDrive());
    set (tubeGainKnob, snapshot.getTubeGain());
    set (vcfEgAmountKnob, snapshot.getVcfEgAmount());
    set (vcfAttackKnob, snapshot.getVcfAttack());
    set (vcfDecayKnob, snapshot.getVcfDecay());
    set (vcaAttackKnob, snapshot.getVcaAttack());
    set (vcaDecayKnob, snapshot.getVcaDecay());
    setUnlessPressed (vcaLpgBlendKnob, snapshot.getVcaLpgBlend());
    lpgMaterialBox.syncFromParameter (snapshot.getLpgMaterial() + 1);
    set (volumeKnob, snapshot.getMasterVolume());

    // Under DAW sync PLAY shows the host's transport, not the manual switch: setting both
    // on every tick would flip the button twice per tick.
    const auto dawSync = snapshot.getDawSync();
    set (dawSyncToggle, dawSync);
    set (playButton, dawSync ? snapshot.getHostPlaying() : snapshot.getManualPlay());
    if (!dawSync)
        set (tempoKnob, snapshot.getManualTempo());
    seqOctaveBox.syncFromParameter (snapshot.getSeqOctaveRange() + 1);
    pitchRouteBox.syncFromParameter (snapshot.getSeqPitchMod() + 1);

    if (!pitchRangeSlider.isMouseButtonDown (false))
    {
        showRange (pitchRangeSlider, snapshot.getSeqNoteMin(), snapshot.getSeqNoteMax());
        updatePitchRangeLabel();
    }

    if (!velocityRangeSlider.isMouseButtonDown (false))
    {
        showRange (velocityRangeSlider, snapshot.getSeqVelocityMin(), snapshot.getSeqVelocityMax());
        updateVelocityRangeLabel();
    }

    set (seq1AssignOscToggle, snapshot.getSeq1AssignOsc());
    set (seq1AssignSub1Toggle, snapshot.getSeq1AssignSub1());
    set (seq1AssignSub2Toggle, snapshot.getSeq1AssignSub2());
    set (seq2AssignOscToggle, snapshot.getSeq2AssignOsc());
    set (seq2AssignSub1Toggle, snapshot.getSeq2AssignSub1());
    set (seq2AssignSub2Toggle, snapshot.getSeq2AssignSub2());

    const auto seq1Length = snapshot.getSeq1Length();
    const auto seq2Length = snapshot.getSeq2Length();
    seq1LengthBox.syncFromParameter (seq1Length);
    seq2LengthBox.syncFromParameter (seq2Length);
    seq1DirectionBox.syncFromParameter (snapshot.getSeq1Direction() + 1);
    seq2DirectionBox.syncFromParameter (snapshot.getSeq2Direction() + 1);

    for (int i = 0; i < 8; ++i)
    {
        const auto step = (size_t)i;
        set (pitchStepKnobs[step], snapshot.getSeq1Step (i));
        set (velocityStepKnobs[step], juce::jlimit (1, 127, snapshot.getSeq2StepVelocity (i)));
        setUnlessPressed (stepProbabilityKnobs[step], juce::jlimit (0, 100, snapshot.getSeqProbability (i)));
        stepRatchetBoxes[step].syncFromParameter (juce::jlimit (1, 4, snapshot.getSeqRatchet (i)));
        set (stepSlideButtons[step], snapshot.getSeqSlide (i));

        // Steps beyond a sequence's length stay visible, dimmed; setAlpha repaints only on a change.
        const auto seq1Alpha = i < seq1Length ? 1.0f : 0.3f;
        for (juce::Component* c : std::initializer_list<juce::Component*>{
                 &pitchStepKnobs[step], &pitchStepLabels[step], &stepProbabilityKnobs[step], &stepRatchetBoxes[step],
                 &stepSlideButtons[step]})
            c->setAlpha (seq1Alpha);

        const auto seq2Alpha = i < seq2Length ? 1.0f : 0.3f;
        velocityStepKnobs[step].setAlpha (seq2Alpha);
        velocityStepLabels[step].setAlpha (seq2Alpha);
    }

    set (flamButton, snapshot.getTrigFlam());
    setUnlessPressed (flamTimeKnob, juce::jlimit (3.0f, 80.0f, snapshot.getTrigFlamTime()));
    setUnlessPressed (flamLevelKnob, juce::jlimit (0.1f, 1.0f, snapshot.getTrigFlamLevel()));

    // The effects the panel never shows follow the host all the same; REPEAT is on only
    // while held, so it has no state to show.
    repeatRateBox.syncFromParameter (snapshot.getTrigRepeatRate() + 1);
    set (burstButton, snapshot.getTrigBurst());
    set (burstCountKnob, snapshot.getTrigBurstCount());
    burstRateBox.syncFromParameter (snapshot.getTrigBurstRate() + 1);
    set (echoButton, snapshot.getTrigEcho());
    echoTimeBox.syncFromParameter (snapshot.getTrigEchoTime() + 1);
    set (echoFeedbackKnob, snapshot.getTrigEchoFeedback());

    struct SampleHoldRefresh
    {
        juce::Slider& rate;
        juce::TextButton& sync;
        juce::TextButton& loop;
        KVSingleClickComboBox& loopLength;
        juce::Slider& slew;
        float rateValue, slewValue;
        bool synced, looped;
        int loopSteps;
    };
    const SampleHoldRefresh sources[] = {
        {sh1RateKnob, sh1SyncButton, sh1LoopButton, sh1LoopLengthBox, sh1SlewKnob, snapshot.getShRate(),
         snapshot.getShSlew(), snapshot.getShSync(), snapshot.getShLoop(), snapshot.getShLoopLength()},
        {sh2RateKnob, sh2SyncButton, sh2LoopButton, sh2LoopLengthBox, sh2SlewKnob, snapshot.getSh2Rate(),
         snapshot.getSh2Slew(), snapshot.getSh2Sync(), snapshot.getSh2Loop(), snapshot.getSh2LoopLength()},
    };
    for (const auto& source : sources)
    {
        setUnlessPressed (source.rate, source.rateValue);
        set (source.sync, source.synced);
        source.sync.setButtonText (source.synced ? "SYNC" : "FREE");
        set (source.loop, source.looped);
        // Always the processor's value, even right after a pick: not held by the single-click rule.
        source.loopLength.setSelectedId (loopLengthToItemId (source.loopSteps), juce::dontSendNotification);
        source.rate.updateText();
        setUnlessPressed (source.slew, source.slewValue);
    }

    for (int j = 0; j < 8; ++j)
    {
        const auto i = (size_t)j;
        set (rhythmDivisionKnobs[i], snapshot.getRhythmDivision (j));
        set (rhythmToSeq1Buttons[i], snapshot.getRhythmToSeq1 (j));
        set (rhythmToSeq2Buttons[i], snapshot.getRhythmToSeq2 (j));
    }

    for (int k = 0; k < 8; ++k)
    {
        const auto i = (size_t)k;
        patchSourceBoxes[i].syncFromParameter (snapshot.getPatchSource (k) + 1);
        patchDestinationBoxes[i].syncFromParameter (snapshot.getPatchDestination (k) + 1);
        set (patchAmountKnobs[i], snapshot.getPatchAmount (k));
    }
}

void KVQuorbelAudioProcessorEditor::timerCallback()
{
    const auto& snapshot = audioProcessor.getSnapshot();

    refreshControlsFromProcessor();
    updateTooltipWindow();
    followPresetSelection();

    // The glow approaches the output meter by 0.36 of the distance per tick. A change too
    // small to see is not repainted, but it is carried, so a slow drift still shows.
    const auto meter = juce::jlimit (0.0f, 1.0f, finiteOrZero (snapshot.tubeGlowLevel.load()));
    tubeGlow.glowLevel = 0.64f * tubeGlow.glowLevel + 0.36f * meter;
    if (std::abs (tubeGlow.glowLevel - paintedGlowLevel) >= glowRepaintThreshold)
    {
        paintedGlowLevel = tubeGlow.glowLevel;
        tubeGlow.repaint();
    }

    set (hardSyncSwitch, snapshot.getVco2Sub2Div() > 0);

    const auto s1 = juce::jlimit (-1.0f, 1.0f, finiteOrZero (snapshot.getShDisplayValue()));
    const auto s2 = juce::jlimit (-1.0f, 1.0f, finiteOrZero (snapshot.getSh2DisplayValue()));
    sh1Led.setLevel (sampleHoldLedLevel (s1));
    sh2Led.setLevel (sampleHoldLedLevel (s2));

    // A scope whose traces are flat at the new values would draw the same picture again.
    if (!historyHolds (sampleHoldScope.getHistoryA(), s1) || !historyHolds (sampleHoldScope.getHistoryB(), s2))
        sampleHoldScope.pushValues (s1, s2);

    const auto seq1Step = snapshot.getSeq1DisplayedStep();
    const auto seq2Step = snapshot.getSeq2DisplayedStep();
    seq1ActiveLabel.setText ("SEQ 1 ACTIVE: " + juce::String (seq1Step + 1), juce::dontSendNotification);
    seq2ActiveLabel.setText ("SEQ 2 ACTIVE: " + juce::String (seq2Step + 1), juce::dontSendNotification);

    for (int j = 0; j < 8; ++j)
    {
        seq1StepLeds[(size_t)j].setLevel (j == seq1Step ? 1.0f : 0.0f);
        seq2StepLeds[(size_t)j].setLevel (j == seq2Step ? 1.0f : 0.0f);
    }

    // The refresh above has set DAW SYNC and PLAY.
    const auto dawSync = snapshot.getDawSync();
    playButton.setEnabled (!dawSync);
    tempoKnob.setEnabled (!dawSync);

    if (dawSync)
    {
        const auto playing = snapshot.getHostPlaying();
        const auto bpm = snapshot.getHostBpm();

        // A host tempo that is not a number leaves the knob where it is and shows no figure.
        if (std::isfinite (bpm))
            set (tempoKnob, bpm);

        hostStatusLabel.setText (juce::String (playing ? "HOST: PLAY " : "HOST: STOP ") +
                                     (std::isfinite (bpm) ? juce::String (bpm, 1) : juce::String ("--")) + " BPM",
                                 juce::dontSendNotification);
    }
    else
    {
        hostStatusLabel.setText ("HOST: MANUAL", juce::dontSendNotification);
    }

    for (int j = 0; j < 8; ++j)
    {
        const auto i = (size_t)j;
        const auto count = snapshot.getRhythmPulseCount (j);
        if (count != lastPulseCounts[i])
        {
            lastPulseCounts[i] = count;
            pulseHoldTicks[i] = rhythmLedHoldTicks;
        }

        rhythmLeds[i].setLevel (pulseHoldTicks[i] >= 1 ? 1.0f : 0.0f);
        if (pulseHoldTicks[i] > 0)
            --pulseHoldTicks[i];
    }
}
