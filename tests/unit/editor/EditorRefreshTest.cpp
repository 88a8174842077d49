/*
 * Checks how the editor's refresh carries state to the window. refreshControlsFromProcessor and
 * timerCallback move the processor's parameters and the snapshot's display values onto knobs,
 * boxes, LEDs, the scope and the valve glow. Further rules are tested: a control held with the
 * mouse may resist the host, and a user's pick in a box is held briefly. Building, refreshing and
 * resizing must send no parameter changes to the host, and an idle tick must repaint little.
 * Behind a hidden host window a tick must change nothing, and the next shown tick must catch up.
 * RepaintRecorder, installed as the editor's cached image, captures repaint requests, and
 * whatTheWindowShows with differences compares two readings of the whole component tree.
 */
#include "EditorTestSupport.h"
#include "support/ParameterGestureRecorder.h"
#include "support/XScreen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <map>

namespace
{
// Stored into the snapshot's atomics to feed non-finite values; the tests then check that no LED,
// trace or text takes the NaN on.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// A left-button press at (5, 5) in the component's own coordinates, with the component as both
// origin and target and a click count of 1, so mouseDown can be called directly without a display.
juce::MouseEvent leftPressOn (juce::Component& component)
{
    const juce::Point<float> position (5.0f, 5.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, 0.0f,
                             0.0f, 0.0f, 0.0f, &component, &component, now, position, now, 1, false);
}

// Records what the editor asks to repaint, in its own coordinates, instead of painting.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    // Nothing is drawn; the only effect of a repaint is the call into invalidate or invalidateAll
    // below.
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        wholeWindow = true;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

    // Because areas is a RectangleList, overlapping requests are already kept as their union, and
    // consolidate joins neighbours. The sum is therefore the union's pixel count: two 10 x 10
    // requests at (0, 0) and (5, 0) count 150, not 200.
    juce::int64 paintedArea() const
    {
        juce::RectangleList<int> merged (areas);
        merged.consolidate();
        juce::int64 total = 0;
        for (const auto& r : merged)
            total += (juce::int64)r.getWidth() * r.getHeight();
        return total;
    }

    // In editor coordinates; the tests clear this and wholeWindow before each tick they measure.
    juce::RectangleList<int> areas;
    bool wholeWindow = false;
};
} // namespace

class EditorRefresh : public editor_test::EditorFixture
{
protected:
    // The display snapshot that the editor's timer reads; tests write to it directly to stand in
    // for the audio thread.
    KVParameterSnapshot& snapshot() { return playing.processor.getSnapshot(); }
    KVStatusLed& led (const juce::String& id) { return find<KVStatusLed> (id); }
};

TEST_F (EditorRefresh, StepsBeyondASequenceLengthAreDimmed)
{
    // Length 5 means steps at indices 0 to 4 stay at full alpha and indices 5 to 7 dim to 0.3.
    playing.processor.setParameterById ("seq1_length", 5.0f);
    tick();

    // The processor plays SEQ2 with SEQ1's length, so both rows dim from step 6.
    for (int i = 0; i < 8; ++i)
    {
        const auto expected = i < 5 ? 1.0f : 0.3f;
        const auto n = "[" + juce::String (i) + "]";
        for (const auto* row : {"pitchStepKnobs", "pitchStepLabels", "stepProbabilityKnobs", "stepRatchetBoxes",
                                "stepSlideButtons", "velocityStepKnobs", "velocityStepLabels"})
            EXPECT_NEAR (find<juce::Component> (row + n).getAlpha(), expected, 0.003f) << row << n;
    }

    // The velocity row follows SEQ2's own length as the snapshot holds it.
    snapshot().setSeq2Length (8);
    // Only the snapshot's SEQ2 length changes here, so after the refresh the velocity row lights
    // step 8 again while the pitch row, following SEQ1's length, stays dimmed.
    editor->refreshControlsFromProcessor();
    EXPECT_NEAR (find<juce::Component> ("velocityStepKnobs[7]").getAlpha(), 1.0f, 0.003f);
    EXPECT_NEAR (find<juce::Component> ("pitchStepKnobs[7]").getAlpha(), 0.3f, 0.003f);
}

// The decay knob's value is a position in 0..1 rather than seconds. The cases show the range is
// clamped: 0.003 s sits at 0 and reads "5.0 ms", and 5 s sits at 1 and reads "2.00 s". By
// contrast, vcfAttackKnob holds seconds directly.
TEST_F (EditorRefresh, KnobsShowTheSnapshotOnTheirOwnScales)
{
    auto& decay = find<juce::Slider> ("vco1EgDecayKnob");
    for (const auto& [seconds, position, text] :
         {std::tuple{0.1f, 0.5, "100 ms"}, std::tuple{0.03f, 0.2990520, "30 ms"}, std::tuple{0.003f, 0.0, "5.0 ms"},
          std::tuple{5.0f, 1.0, "2.00 s"}})
    {
        snapshot().setVco1PitchEgDecay (seconds);
        editor->refreshControlsFromProcessor();
        EXPECT_NEAR (decay.getValue(), position, 1e-6) << seconds;
        EXPECT_EQ (decay.getTextFromValue (decay.getValue()), text) << seconds;
    }

    snapshot().setVcfAttack (0.015f);
    snapshot().setVcaDecay (0.18f);
    editor->refreshControlsFromProcessor();
    EXPECT_NEAR (find<juce::Slider> ("vcfAttackKnob").getValue(), 0.015, 1e-7);
    EXPECT_EQ (find<juce::Slider> ("vcaDecayKnob").getTextValueSuffix() +
                   find<juce::Slider> ("vcaDecayKnob").getTextFromValue (0.18),
               "180 ms");
}

// The fixture starts with DAW sync on and the host playing at 120 BPM. While the host drives the
// transport, the play button and tempo knob follow it and are disabled.
TEST_F (EditorRefresh, TheTransportDisplayFollowsTheHostWhileDawSyncIsOn)
{
    auto& status = find<juce::Label> ("hostStatusLabel");
    auto& play = find<juce::TextButton> ("playButton");
    auto& tempo = find<juce::Slider> ("tempoKnob");

    tick();
    EXPECT_EQ (status.getText(), "HOST: PLAY 120.0 BPM");
    EXPECT_TRUE (play.getToggleState());

    playing.hostPlaying = false;
    playing.bpm = 98.5;
    tick();
    EXPECT_EQ (status.getText(), "HOST: STOP 98.5 BPM");
    EXPECT_FALSE (play.getToggleState());
    EXPECT_FALSE (play.isEnabled());
    EXPECT_FALSE (tempo.isEnabled());

    // A host tempo that is not a number shows no figure and leaves the knob alone.
    const auto tempoBefore = tempo.getValue();
    // Only the editor's timer runs before the check, so the label reads the stored NaN and shows
    // "--" instead of a figure.
    snapshot().hostBpm.store (notANumber);
    editor->timerCallback();
    EXPECT_EQ (status.getText(), "HOST: STOP -- BPM");
    EXPECT_EQ (tempo.getValue(), tempoBefore);

    playing.processor.setParameterById ("daw_sync", 0.0f);
    tick();
    EXPECT_EQ (status.getText(), "HOST: MANUAL");
    EXPECT_TRUE (play.isEnabled());
    EXPECT_TRUE (tempo.isEnabled());
    // With DAW sync off, the play button shows the snapshot's manual play state instead of the
    // host's.
    EXPECT_EQ (play.getToggleState(), snapshot().getManualPlay());
}

TEST_F (EditorRefresh, SampleHoldLedsAndScopeShowTheSourcesOutputs)
{
    auto& scope = find<KVSampleHoldScope> ("sampleHoldScope");
    auto& source1 = snapshot().sampleHold[0].displayValue;
    auto& source2 = snapshot().sampleHold[1].displayValue;

    // Non-finite outputs draw as 0.
    for (const auto& [value, level, drawn] : {std::tuple{-1.0f, 0.08f, -1.0f}, std::tuple{0.0f, 0.54f, 0.0f},
                                              std::tuple{1.0f, 1.0f, 1.0f}, std::tuple{notANumber, 0.54f, 0.0f}})
    {
        source1.store (value);
        // Source 2 gets the mirrored value; -NaN is still NaN, so the finiteness checks on sh2Led
        // and trace B cover it too.
        source2.store (-value);
        editor->timerCallback();
        EXPECT_NEAR (led ("sh1Led").getLevel(), level, 1e-6f) << value;
        EXPECT_EQ (scope.getHistoryA().back(), drawn) << value;
        EXPECT_TRUE (std::isfinite (led ("sh2Led").getLevel()));
        EXPECT_TRUE (std::isfinite (scope.getHistoryB().back()));
    }
}

TEST_F (EditorRefresh, StepLedsAndCountersShowTheDisplayedStep)
{
    // displayedStep is zero-based while the counters count from one, so 3 lights LED index 3 and
    // reads "ACTIVE: 4".
    snapshot().displayedStep[0].store (3);
    snapshot().displayedStep[1].store (6);
    editor->timerCallback();

    for (int j = 0; j < 8; ++j)
    {
        EXPECT_EQ (led ("seq1StepLeds[" + juce::String (j) + "]").getLevel(), j == 3 ? 1.0f : 0.0f);
        EXPECT_EQ (led ("seq2StepLeds[" + juce::String (j) + "]").getLevel(), j == 6 ? 1.0f : 0.0f);
    }
    EXPECT_EQ (find<juce::Label> ("seq1ActiveLabel").getText(), "SEQ 1 ACTIVE: 4");
    EXPECT_EQ (find<juce::Label> ("seq2ActiveLabel").getText(), "SEQ 2 ACTIVE: 7");
}

TEST_F (EditorRefresh, ARhythmPulseLightsItsLedForThreeTicks)
{
    // Pulses counted before the window opened light nothing.
    editor.reset();
    // The editor is rebuilt after pulses have already been counted. Since no LED lights at the
    // first tick, only pulses counted after construction light anything.
    playing.play (2.0);
    openEditor();
    editor->timerCallback();
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ (led ("rhythmLeds[" + juce::String (j) + "]").getLevel(), 0.0f) << j;

    // One pulse lights the LED for the tick that sees it and the next two, then it goes dark: 1,
    // 1, 1, 0, 0.
    snapshot().rhythmPulseCount[2].fetch_add (1);
    std::vector<float> levels;
    for (int t = 0; t < 5; ++t)
    {
        editor->timerCallback();
        levels.push_back (led ("rhythmLeds[2]").getLevel());
    }
    EXPECT_EQ (levels, (std::vector<float>{1.0f, 1.0f, 1.0f, 0.0f, 0.0f}));
}

TEST_F (EditorRefresh, TheValveGlowApproachesTheOutputMeter)
{
    auto& valve = find<KVTubeGlowComponent> ("tubeGlow");
    snapshot().tubeGlowLevel.store (1.0f);
    editor->timerCallback();
    // The expected values fit glow' = 0.64 * glow + 0.36 * meter. From 0 with meter 1 this gives
    // 0.36, then 0.36 * 0.64 + 0.36 = 0.5904.
    EXPECT_NEAR (valve.glowLevel, 0.36f, 1e-6f);
    editor->timerCallback();
    EXPECT_NEAR (valve.glowLevel, 0.36f * 0.64f + 0.36f, 1e-6f);

    snapshot().tubeGlowLevel.store (notANumber);
    editor->timerCallback();
    // With the meter read as 0, only the decay term is left: 0.5904 * 0.64.
    EXPECT_NEAR (valve.glowLevel, (0.36f * 0.64f + 0.36f) * 0.64f, 1e-6f) << "a meter that is not a number reads as 0";

    snapshot().tubeGlowLevel.store (7.0f);
    editor->timerCallback();
    // A meter of 7 must not push the glow above 1.
    EXPECT_LE (valve.glowLevel, 1.0f);
}

TEST_F (EditorRefresh, HostAutomationMovesTheControlsAndTheHardSyncSwitch)
{
    auto& hardSync = find<juce::Button> ("hardSyncSwitch");
    for (const auto value : {0.0f, 1.0f, 0.0f})
    {
        // vco2_sub2_div drives the hard sync switch: it is on exactly when the value is above 0.
        playing.processor.setParameterById ("vco2_sub2_div", value);
        playing.processor.setParameterById ("filter_cutoff", 2500.0f + value * 1000.0f);
        playing.processor.setParameterById ("scale_root", 4.0f + value);
        tick();
        EXPECT_EQ (hardSync.getToggleState(), value > 0.0f);
        EXPECT_EQ (find<juce::Slider> ("cutoffKnob").getValue(), 2500.0 + value * 1000.0);
        // Box ids are the root value plus one, so scale_root 4 selects id 5.
        EXPECT_EQ (find<juce::ComboBox> ("rootBox").getSelectedId(), 5 + (int)value);
    }
}

TEST_F (EditorRefresh, AUsersPickIsHeldAgainstALateRefreshExceptOnTheLoopLengthBoxes)
{
    double nowMs = 0.0;
    for (const auto* id : {"vco1WaveBox", "sh1LoopLengthBox"})
    {
        auto& box = find<KVSingleClickComboBox> (id);
        // An injected clock lets the hold be timed without waiting. nowMs keeps accumulating
        // across both boxes, so the checks fall at 10, 1010 and 2610 ms for the first box.
        box.setClock ([&nowMs] { return nowMs; });
        const auto processorsId = box.getSelectedId();

        box.mouseDown (leftPressOn (box));
        box.hidePopup();
        // This simulates a user's pick: the press starts the hold, and the selection is changed
        // without notifying the processor.
        box.setSelectedId (3, juce::dontSendNotification);

        for (const auto atMs : {10.0, 1000.0, 1600.0})
        {
            nowMs += atMs;
            editor->refreshControlsFromProcessor();
            // The wave box keeps the pick at 10 and 1010 ms after the press and gives way by 2610
            // ms. The loop length box never holds.
            const auto held = juce::String (id) == "vco1WaveBox" && atMs < 1600.0;
            EXPECT_EQ (box.getSelectedId(), held ? 3 : processorsId) << id << " after " << atMs << " ms";
        }
    }
}

TEST_F (EditorRefresh, AHeldControlIsNotMovedByTheHostOthersFollowEvenDuringADrag)
{
    if (!controls_test::hasDisplay())
        GTEST_SKIP() << "needs a display for real mouse events";

    editor->addToDesktop (0);
    editor->setVisible (true);
    auto& peer = *editor->getPeer();
    // A second apart, so that no two presses make a double-click.
    auto time = juce::Time::currentTimeMillis();
    // Events go through the peer so the slider sees a real press; each event's time is a second
    // after the last.
    const auto press = [&] (juce::Component& control, bool down)
    {
        const auto at = editor->getLocalArea (&control, control.getLocalBounds()).toFloat().getCentre();
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                               down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, 0.0f, time += 1000);
    };

    // Every continuous control the refresh sets, and whether it is left alone while held.
    struct Case
    {
        juce::String control, parameter;
        float value;
        bool heldAgainstTheHost;
    };
    // Each row gives a control, the parameter the host automates, a value different from the one
    // the control shows while held, and whether the held control must ignore the host.
    std::vector<Case> rows{
        {"vco1TuneKnob", "vco1_tune", 7.0f, false},
        {"vco1LevelKnob", "vco1_main", 0.3f, false},
        {"vco1EgDecayKnob", "vco1_pitch_eg_decay", 0.5f, false},
        {"vco1EgAmountKnob", "vco1_sub1_level", 0.2f, false},
        {"reservedKnob", "vco1_sub2_div", 9.0f, false},
        {"noiseLevelKnob", "vco1_sub2_level", 0.4f, false},
        {"vco2TuneKnob", "vco2_tune", -5.0f, false},
        {"vco2LevelKnob", "vco2_main", 0.8f, false},
        {"vco2EgDecayKnob", "vco2_pitch_eg_decay", 0.4f, false},
        {"vco2EgAmountKnob", "vco2_sub1_level", 0.9f, false},
        {"hardSyncKnob", "vco2_sub2_div", 1.0f, false},
        {"fmAmountKnob", "vco2_sub2_level", 0.6f, false},
        {"cutoffKnob", "filter_cutoff", 900.0f, false},
        {"resonanceKnob", "filter_resonance", 0.6f, false},
        {"driveKnob", "filter_drive", 3.0f, false},
        {"tubeGainKnob", "tube_gain", 0.5f, false},
        {"vcfEgAmountKnob", "vcf_eg_amount", -0.4f, false},
        {"vcfAttackKnob", "vcf_attack", 0.2f, false},
        {"vcfDecayKnob", "vcf_decay", 1.5f, false},
        {"vcaAttackKnob", "vca_attack", 0.3f, false},
        {"vcaDecayKnob", "vca_decay", 2.0f, false},
        {"vcaLpgBlendKnob", "vca_lpg_blend", 0.8f, true},
        {"volumeKnob", "master_volume", 0.5f, false},
        {"tempoKnob", "manual_tempo", 150.0f, false},
        {"pitchRangeSlider", "seq_note_max", 30.0f, true},
        {"velocityRangeSlider", "seq_velocity_max", 90.0f, true},
        {"flamTimeKnob", "trig_flam_time", 50.0f, true},
        {"flamLevelKnob", "trig_flam_level", 0.3f, true},
        {"burstCountKnob", "trig_burst_count", 6.0f, false},
        {"echoFeedbackKnob", "trig_echo_feedback", 0.8f, false},
        {"sh1RateKnob", "sh_rate", 0.9f, true},
        {"sh1SlewKnob", "sh_slew", 0.5f, true},
        {"sh2RateKnob", "sh2_rate", 0.2f, true},
        {"sh2SlewKnob", "sh2_slew", 0.7f, true},
    };
    // Adds five per-step rows for each of the eight steps: control index i matches parameter
    // number i + 1.
    for (int i = 0; i < 8; ++i)
    {
        const auto n = juce::String (i + 1), at = "[" + juce::String (i) + "]";
        rows.push_back ({"pitchStepKnobs" + at, "seq1_step" + n, -0.5f, false});
        rows.push_back ({"velocityStepKnobs" + at, "seq2_step" + n, -0.8f, false});
        rows.push_back ({"stepProbabilityKnobs" + at, "seq_probability" + n, 40.0f, true});
        rows.push_back ({"rhythmDivisionKnobs" + at, "rhythm" + n + "_division", 13.0f, false});
        rows.push_back ({"patchAmountKnobs" + at, "patch" + n + "_amount", 0.6f, false});
    }

    // The refresh sets the tempo knob from the processor only while DAW sync is off.
    playing.processor.setParameterById ("daw_sync", 0.0f);
    editor->timerCallback();

    // A control the panel does not show is put in the empty right of the header while its row
    // runs, so the mouse can reach it.
    auto& canvas = *editor_test::findControl (*editor, "aboutButton")->getParentComponent();
    // Canvas coordinates in the header's empty right, where a temporarily parented control can be
    // pressed.
    const juce::Rectangle<int> freeCell (1150, 0, 80, 80);

    // A range slider's shown value is its maximum.
    const auto shown = [] (juce::Slider& slider)
    { return slider.isTwoValue() ? slider.getMaxValue() : slider.getValue(); };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.control);
        auto* found = editor_test::findControl (*editor, row.control);
        if (found == nullptr)
            found = editor->findUnshownTriggerControl (row.control);
        auto* knob = dynamic_cast<juce::Slider*> (found);
        ASSERT_NE (knob, nullptr);

        auto* const parent = knob->getParentComponent();
        const auto bounds = knob->getBounds();
        const auto wasVisible = knob->isVisible();
        // A control that is not showing cannot receive mouse events, so it is moved onto the
        // canvas for the duration of its row.
        if (!knob->isShowing())
        {
            canvas.addAndMakeVisible (*knob);
            knob->setBounds (freeCell);
        }
        ASSERT_TRUE (knob->isShowing());

        // The press itself may move a linear slider; what it shows once held is what must stay.
        press (*knob, true);
        ASSERT_TRUE (knob->isMouseButtonDown());
        const auto held = shown (*knob);
        // This is set while the button is down, so the timer's refresh meets a held control.
        playing.processor.setParameterById (row.parameter, row.value);
        editor->timerCallback();
        const auto whileHeld = shown (*knob);

        // A range slider's release writes the range it shows, so the host sets its value again.
        press (*knob, false);
        // Setting the value again after the release ensures the refresh has a host value to show,
        // even if the release wrote the control's own value back.
        playing.processor.setParameterById (row.parameter, row.value);
        editor->timerCallback();
        const auto released = shown (*knob);

        // If the released control still showed the held value, the host's value would equal it and
        // the row would prove nothing.
        EXPECT_NE (released, held) << "the host's value shows once the control is released";
        EXPECT_EQ (whileHeld, row.heldAgainstTheHost ? held : released)
            << (row.heldAgainstTheHost ? "moved by the host while held" : "did not follow the host while held");

        // Restores the control's former parent, bounds and visibility, so later rows and tests see
        // the tree unchanged. addChildComponent re-adds it hidden, and setVisible then restores
        // the original state.
        if (parent != nullptr)
            parent->addChildComponent (*knob);
        else
            canvas.removeChildComponent (knob);
        knob->setBounds (bounds);
        knob->setVisible (wasVisible);
    }
}

TEST_F (EditorRefresh, BuildingRefreshingAndResizingSendNothingToTheHost)
{
    editor.reset();
    // The recorder is attached before the editor is built, so construction, ticks, resizes, a
    // forced refresh and destruction are all watched.
    ParameterGestureRecorder recorder (playing.processor);

    openEditor();
    tick (20);
    for (const auto& size :
         {juce::Point<int> (1000, 700), juce::Point<int> (2000, 1000), juce::Point<int> (3520, 2752)})
        editor->setSize (size.x, size.y);
    editor->refreshControlsFromProcessor();
    editor.reset();

    EXPECT_TRUE (recorder.events.empty()) << recorder.events.size() << " events reached the host";
}

TEST_F (EditorRefresh, AnIdleTickRepaintsOnlyWhatChanged)
{
    editor->setSize (1760, 1376);
    editor->setVisible (true);
    auto* recorder = new RepaintRecorder();
    // Replaces the editor's painting, so every later repaint request lands in the recorder.
    editor->setCachedComponentImage (recorder); // the editor owns it from here

    // Playing: LEDs step, the scope scrolls, the valve pulses; no parameter changes.
    tick (100);

    const auto window = (juce::int64)editor->getWidth() * editor->getHeight();
    juce::int64 largest = 0, total = 0;
    for (int t = 0; t < 60; ++t)
    {
        recorder->areas.clear();
        recorder->wholeWindow = false;
        tick();
        // A single whole-window invalidation would make the area limit meaningless, so it fails
        // the test at once.
        ASSERT_FALSE (recorder->wholeWindow);
        largest = std::max (largest, recorder->paintedArea());
        total += recorder->paintedArea();
    }

    EXPECT_GT (total, 0) << "the scope and LEDs repaint while the sequencer plays";
    // At the design size the window is 1760 * 1376 = 2421760 px, so one tick may repaint under
    // about 96870 px.
    EXPECT_LT ((double)largest / (double)window, 0.04) << "largest area repainted by one tick: " << largest;
    std::cout << "largest area repainted by one tick: " << largest << " px, "
              << 100.0 * (double)largest / (double)window << " % of the window\n";
}

namespace
{
// What one component shows; an LED stores a new level only from 0.004 away, so a fresh one and
// a kept one may differ below that.
struct Shown
{
    std::string state;
    float ledLevel = 0.0f;

    // Texts must match exactly, but LED levels may differ by less than 0.004, since an LED keeps
    // its old level for smaller changes.
    bool operator== (const Shown& other) const
    {
        return state == other.state && std::abs (ledLevel - other.ledLevel) < 0.004f;
    }
};

// Everything a person could read off the window, per component (by its place in the tree and
// its id): values, toggle states, selections, texts, LED levels, alphas and enabled states.
std::map<std::string, Shown> whatTheWindowShows (juce::Component& editor)
{
    std::map<std::string, Shown> shown;
    // A std::function lets the lambda call itself. Keys join the path of child indices with the
    // id: the editor is " " plus its id, and its fourth child's first child is "/3/0 " plus that
    // child's id.
    std::function<void (juce::Component&, const std::string&)> visit = [&] (juce::Component& c, const std::string& at)
    {
        juce::String state;
        float ledLevel = 0.0f;
        if (auto* slider = dynamic_cast<juce::Slider*> (&c))
            state << (slider->isTwoValue()
                          ? juce::String (slider->getMinValue()) + ".." + juce::String (slider->getMaxValue())
                          : juce::String (slider->getValue()));
        else if (auto* button = dynamic_cast<juce::Button*> (&c))
            state << (int)button->getToggleState() << " " << button->getButtonText();
        else if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
            state << box->getSelectedId();
        else if (auto* label = dynamic_cast<juce::Label*> (&c))
            state << label->getText();
        else if (auto* led = dynamic_cast<KVStatusLed*> (&c))
            ledLevel = led->getLevel();
        // Alpha and the disabled mark are added for every component, so dimming and disabling are
        // compared even for plain components.
        state << " alpha " << c.getAlpha() << (c.isEnabled() ? "" : " disabled");
        shown[at + " " + c.getComponentID().toStdString()] = {state.toStdString(), ledLevel};

        for (int i = 0; i < c.getNumChildComponents(); ++i)
            visit (*c.getChildComponent (i), at + "/" + std::to_string (i));
    };
    visit (editor, "");
    return shown;
}

// Only entries of a are walked: a component present only in b goes unreported, and one missing
// from b is reported as "missing".
std::vector<std::string> differences (const std::map<std::string, Shown>& a, const std::map<std::string, Shown>& b)
{
    const auto text = [] (const Shown& s) { return s.state + " level " + std::to_string (s.ledLevel); };
    std::vector<std::string> found;
    for (const auto& [where, shown] : a)
        if (const auto other = b.find (where); other == b.end() || !(other->second == shown))
            found.push_back (where + ": " + text (shown) + " / " +
                             (other == b.end() ? "missing" : text (other->second)));
    return found;
}
} // namespace

TEST_F (EditorRefresh, WhileTheHostHidesItsWindowATickDoesNothingAndTheNextShownTickIsCurrent)
{
    if (!controls_test::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    // The editor's window inside a host's window of another connection, as a host attaches the view.
    XScreen::HostWindow host (60, 40, editor->getWidth(), editor->getHeight());
    // An id of 0 means the host window could not be created, so attaching to it would test
    // nothing.
    ASSERT_NE (host.id(), 0u);
    editor->addToDesktop (0, (void*)(juce::pointer_sized_uint)host.id());
    editor->setVisible (true);
    ASSERT_TRUE (host.setShown (true));
    auto* recorder = new RepaintRecorder();
    editor->setCachedComponentImage (recorder); // the editor owns it from here
    tick (40);

    auto& valve = find<KVTubeGlowComponent> ("tubeGlow");
    auto& scope = find<KVSampleHoldScope> ("sampleHoldScope");
    const auto seenBefore = whatTheWindowShows (*editor);
    const auto glowBefore = valve.glowLevel;
    const auto traceBefore = scope.getHistoryA();

    // The host hides its window; the engine plays on and the host automates.
    ASSERT_TRUE (host.setShown (false));
    // The framework still reports the editor as showing, so the checks below test the editor's own
    // handling of the hidden host window.
    ASSERT_TRUE (editor->isShowing()) << "the framework still calls the editor showing";
    recorder->areas.clear();
    recorder->wholeWindow = false;
    playing.processor.setParameterById ("filter_cutoff", 2345.0f);
    playing.processor.setParameterById ("trig_flam", 1.0f);
    playing.processor.setParameterById ("vco1_wave", 2.0f);
    playing.processor.setParameterById ("seq1_length", 5.0f);
    playing.processor.setParameterById ("daw_sync", 0.0f);
    playing.processor.setParameterById ("sh_rate", 0.9f);
    // The snapshot is written directly, since the engine would otherwise set the meter itself.
    snapshot().tubeGlowLevel.store (0.9f);
    tick (30);

    EXPECT_EQ (differences (seenBefore, whatTheWindowShows (*editor)), std::vector<std::string>{})
        << "a tick behind the hidden window changed the controls";
    EXPECT_EQ (valve.glowLevel, glowBefore);
    EXPECT_EQ (scope.getHistoryA(), traceBefore);
    // No repaint at all may be requested while hidden, not even for the LEDs or the scope.
    EXPECT_TRUE (recorder->areas.isEmpty() && !recorder->wholeWindow)
        << recorder->areas.getNumRectangles() << " repaint requests behind the hidden window";

    // Shown again: one tick brings everything to the present. A fresh editor shows the present.
    ASSERT_TRUE (host.setShown (true));
    tick();
    // Read after the shown tick, so the expected glow is the meter at that moment. The glow then
    // equals the clamped meter at once, rather than easing toward it at 0.64 per tick.
    const auto meter = snapshot().tubeGlowLevel.load();
    // A fresh editor on the same processor, after one timer call, is the reference for the present
    // state.
    KVQuorbelAudioProcessorEditor fresh (playing.processor);
    fresh.timerCallback();
    const auto seenAfter = whatTheWindowShows (*editor);
    EXPECT_EQ (differences (whatTheWindowShows (fresh), seenAfter), std::vector<std::string>{});
    // Proves that the changes made while hidden reached the window, so the empty difference above
    // is not vacuous.
    EXPECT_NE (differences (seenBefore, seenAfter), std::vector<std::string>{}) << "nothing changed: no proof";
    EXPECT_EQ (find<juce::Slider> ("cutoffKnob").getValue(), 2345.0);
    EXPECT_EQ (find<juce::Label> ("hostStatusLabel").getText(), "HOST: MANUAL");
    EXPECT_FALSE (recorder->areas.isEmpty());

    // The valve and the scope show the present too, not the moment the window was hidden.
    EXPECT_NEAR (valve.glowLevel, juce::jlimit (0.0f, 1.0f, meter), 1e-6f);
    // Every sample in trace A equals the latest one: the history is refilled from the present
    // rather than kept from before hiding.
    const auto now = scope.getHistoryA().back();
    EXPECT_TRUE (
        std::all_of (scope.getHistoryA().begin(), scope.getHistoryA().end(), [now] (float v) { return v == now; }))
        << "the trace starts again";

    // Detaches the editor from the host window before that window is destroyed at the end of the
    // test.
    editor->removeFromDesktop();
}
