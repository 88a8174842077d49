// The way back from the processor to the window: every control set from the snapshot
// without notification (so nothing is echoed to the host), and, on the 50 ms timer,
// what only the engine knows: valve glow, hard-sync switch, sample-and-hold LEDs and
// scope, step LEDs and counters, the transport display and the rhythm pulse LEDs.
// A write that changes nothing repaints nothing, so an idle tick repaints only what moved,
// and while the host hides its window with the view attached, a tick does nothing at all.

#include "editor/KVEditorControlSetup.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "platform/KVHostWindow.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

    for (const auto& binding : bindings.all())
        KVParameterBinding::refresh (snapshot, binding);

    // Under DAW sync PLAY shows the host's transport, not the manual switch: setting both
    // on every tick would flip the button twice per tick.
    const auto dawSync = snapshot.getDawSync();
    set (playButton, dawSync ? snapshot.getHostPlaying() : snapshot.getManualPlay());
    if (!dawSync)
        set (tempoKnob, snapshot.getManualTempo());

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

    // Steps beyond a sequence's length stay visible, dimmed; setAlpha repaints only on a change.
    const auto seq1Length = snapshot.getSeq1Length();
    const auto seq2Length = snapshot.getSeq2Length();
    for (int i = 0; i < 8; ++i)
    {
        const auto step = (size_t)i;
        const auto seq1Alpha = i < seq1Length ? 1.0f : 0.3f;
        for (juce::Component* c : std::initializer_list<juce::Component*>{
                 &pitchStepKnobs[step], &pitchStepLabels[step], &stepProbabilityKnobs[step], &stepRatchetBoxes[step],
                 &stepSlideButtons[step]})
            c->setAlpha (seq1Alpha);

        const auto seq2Alpha = i < seq2Length ? 1.0f : 0.3f;
        velocityStepKnobs[step].setAlpha (seq2Alpha);
        velocityStepLabels[step].setAlpha (seq2Alpha);
    }

    // The rate's text follows the sync flag.
    const std::pair<juce::TextButton*, juce::Slider*> sampleHoldSources[] = {{&sh1SyncButton, &sh1RateKnob},
                                                                             {&sh2SyncButton, &sh2RateKnob}};
    for (const auto& [sync, rate] : sampleHoldSources)
    {
        sync->setButtonText (sync->getToggleState() ? "SYNC" : "FREE");
        rate->updateText();
    }
}

void KVQuorbelAudioProcessorEditor::paintOverChildren (juce::Graphics&)
{
    // The window system has the window painted when it shows again (its pixels were not
    // kept while it was hidden), so the refresh need not wait for its next look.
    if (isHiddenByHost)
        startTimer (1);
}

void KVQuorbelAudioProcessorEditor::timerCallback()
{
    // A host that hides its window keeps the view attached, and the framework still calls it
    // showing: only the window system knows that no pixel of it can be seen. Then nothing is
    // refreshed or painted, and a dialog would float alone over the host, so it closes.
    if (KVHostWindow::nothingCanBeSeen (*this))
    {
        isHiddenByHost = true;
        if (getTimerInterval() != hiddenPollIntervalMs)
            startTimer (hiddenPollIntervalMs);
        dialogs.closeAll();
        tooltipWindow.reset();
        return;
    }

    // Back on screen: the first tick shows the present, not what was last seen before.
    const auto resuming = std::exchange (isHiddenByHost, false);
    if (resuming)
        startTimer (refreshIntervalMs);
    const auto& snapshot = audioProcessor.getSnapshot();

    refreshControlsFromProcessor();
    updateTooltipWindow();
    followPresetSelection();

    // The glow approaches the output meter by 0.36 of the distance per tick. A change too
    // small to see is not repainted, but it is carried, so a slow drift still shows.
    const auto meter = juce::jlimit (0.0f, 1.0f, finiteOrZero (snapshot.tubeGlowLevel.load()));
    tubeGlow.glowLevel = resuming ? meter : 0.64f * tubeGlow.glowLevel + 0.36f * meter;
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

    // The traces start again rather than join the values seen before the window was hidden.
    for (int i = 0; resuming && i < KVSampleHoldScope::historySize; ++i)
        sampleHoldScope.pushValues (s1, s2);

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
        // Pulses counted while hidden are past, as those before the window first opened.
        if (resuming)
        {
            lastPulseCounts[i] = count;
            pulseHoldTicks[i] = 0;
        }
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
