/*
 * Checks that each editor control writes the value it shows to its processor parameter, tells the
 * host, and shows the snapshot's value again after a refresh. HostSpy wraps a
 * ParameterGestureRecorder on the processor and turns its recorded normalised values back into
 * plain values for one parameter ID. The EditorBindings fixture finds controls by component ID and
 * drives them with synchronous notifications, so every handler has already run when a test reads
 * the spy or the snapshot. Early tests check single controls, linked writes and request flags. The
 * last ones walk the editor's binding list as a whole.
 */
#include "ControlDriver.h"
#include "EditorTestSupport.h"
#include "processor/KVParameterLinks.h"
#include "support/ParameterGestureRecorder.h"

#include <cmath>
#include <memory>
#include <functional>
#include <set>

namespace
{
// The plain values the host was told for one parameter, in order.
class HostSpy
{
public:
    explicit HostSpy (KVQuorbelAudioProcessor& processorToWatch)
        : processor (processorToWatch)
        , recorder (processorToWatch)
    {
    }

    // Filters the recorder's value events down to the one parameter ID and maps each normalised
    // value back to its plain range. A result of {60} means one send of 60, and an empty result
    // means nothing was sent.
    std::vector<float> sent (const juce::String& id) const
    {
        std::vector<float> values;
        for (const auto& event : recorder.events)
            if (event.kind == ParameterGestureRecorder::Kind::value)
                if (auto* parameter = ranged (event.parameterIndex);
                    parameter != nullptr && parameter->getParameterID() == id)
                    values.push_back (parameter->convertFrom0to1 (event.value));
        return values;
    }

    // Counts value events for every parameter, so gesture begin and end events never add to the
    // total; tests compare it with per-parameter counts to prove nothing else was sent.
    size_t changes() const
    {
        return (size_t)std::count_if (recorder.events.begin(), recorder.events.end(),
                                      [] (const auto& e) { return e.kind == ParameterGestureRecorder::Kind::value; });
    }

    // Tests call this after their setup writes, so the sends they check come only from the action
    // under test.
    void clear() { recorder.events.clear(); }

private:
    juce::RangedAudioParameter* ranged (int index) const
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }

    KVQuorbelAudioProcessor& processor;
    ParameterGestureRecorder recorder;
};

using editor_test::shownText;

std::vector<float> one (float value)
{
    return {value};
}

// Checks the count first, so a missing or extra send fails with both sizes before any value is
// compared; the values are then compared in order within the tolerance.
testing::AssertionResult sentNear (const std::vector<float>& sent, std::vector<float> expected, float tolerance = 1e-5f)
{
    if (sent.size() != expected.size())
        return testing::AssertionFailure() << sent.size() << " values sent, expected " << expected.size();
    for (size_t i = 0; i < sent.size(); ++i)
        if (std::abs (sent[i] - expected[i]) > tolerance)
            return testing::AssertionFailure() << "value " << i << " is " << sent[i] << ", expected " << expected[i];
    return testing::AssertionSuccess();
}
} // namespace

class EditorBindings : public editor_test::EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The spy is built after the base SetUp so that the processor it watches already exists.
        spy = std::make_unique<HostSpy> (playing.processor);
    }

    void TearDown() override { spy.reset(); }

    KVParameterSnapshot& snapshot() { return playing.processor.getSnapshot(); }
    juce::Slider& knob (const juce::String& id) { return find<juce::Slider> (id); }
    juce::ComboBox& box (const juce::String& id) { return find<juce::ComboBox> (id); }

    // What a click does: the toggle flips (where it toggles), then the handler runs.
    void click (const juce::String& id)
    {
        auto& button = find<juce::Button> (id);
        if (button.getClickingTogglesState())
            button.setToggleState (!button.getToggleState(), juce::dontSendNotification);
        button.onClick();
    }

    // Synchronous notification runs the control's handler before this returns, so the spy already
    // holds the send when the next line checks it.
    void turn (const juce::String& id, double value) { knob (id).setValue (value, juce::sendNotificationSync); }
    void pick (const juce::String& id, int itemId) { box (id).setSelectedId (itemId, juce::sendNotificationSync); }

    std::unique_ptr<HostSpy> spy;
};

TEST_F (EditorBindings, EachControlStoresItsValueAndTellsTheHost)
{
    // The knob's own value 0.5 differs from the 0.1 that reaches the parameter and the snapshot,
    // so the binding converts between the two; the knob's text for 0.5 reads "100 ms".
    turn ("vco1EgDecayKnob", 0.5);
    EXPECT_TRUE (sentNear (spy->sent ("vco1_pitch_eg_decay"), one (0.1f)));
    EXPECT_NEAR (snapshot().getVco1PitchEgDecay(), 0.1f, 1e-6f);
    EXPECT_EQ (knob ("vco1EgDecayKnob").getTextFromValue (0.5), "100 ms");

    // A choice box item ID is the choice index plus one: item 3 sends 2 here, and item 41 on the
    // patch destination box sends 40 below.
    pick ("scaleBox", 3);
    EXPECT_TRUE (sentNear (spy->sent ("quantize_mode"), one (2.0f)));
    EXPECT_EQ (snapshot().getQuantizeMode(), 2);

    // The knob's text parser accepts the k suffix, so "2.5k" becomes 2500 before the turn.
    turn ("cutoffKnob", knob ("cutoffKnob").getValueFromText ("2.5k"));
    EXPECT_TRUE (sentNear (spy->sent ("filter_cutoff"), one (2500.0f)));

    // A pitch step of +7 st reaches the parameter on its 0.01 grid, and reads back as +7 st.
    turn ("pitchStepKnobs[2]", 7.0 / 60.0);
    // 7/60 is about 0.1167, which the 0.01 grid rounds to 0.12; the refresh then shows that 0.12
    // read back still gives +7 st.
    EXPECT_TRUE (sentNear (spy->sent ("seq1_step3"), one (0.12f)));
    editor->refreshControlsFromProcessor();
    EXPECT_EQ (knob ("pitchStepKnobs[2]").getTextFromValue (knob ("pitchStepKnobs[2]").getValue()), "+7 st");

    turn ("velocityStepKnobs[0]", 100.0);
    EXPECT_TRUE (sentNear (spy->sent ("seq2_step1"), one (0.57f)));
    EXPECT_EQ (snapshot().getSeq2StepVelocity (0), 100);

    pick ("patchDestinationBoxes[0]", 41);
    EXPECT_TRUE (sentNear (spy->sent ("patch1_destination"), one (40.0f)));
    EXPECT_EQ (snapshot().getPatchDestination (0), 40);

    // The text "-25%" parses to -0.25, the fraction the parameter takes.
    turn ("patchAmountKnobs[3]", knob ("patchAmountKnobs[3]").getValueFromText ("-25%"));
    EXPECT_TRUE (sentNear (spy->sent ("patch4_amount"), one (-0.25f)));

    // A typed number is the raw value, which the range clamps: 50 on the flam level is its top.
    turn ("flamLevelKnob", knob ("flamLevelKnob").getValueFromText ("50"));
    EXPECT_TRUE (sentNear (spy->sent ("trig_flam_level"), one (1.0f)));
}

TEST_F (EditorBindings, OctaveButtonsMoveTheTuneKnobWithinItsRange)
{
    struct Case
    {
        float tune;
        const char* button;
        std::vector<float> sent;
    };
    // Each row is a start tune, a button and the sends expected. At 55, an octave up stops at the
    // top, 60. At -60, down sends nothing. At 7, down sends -5, which is 12 lower.
    for (const auto& row : {Case{55.0f, "vco1OctaveUpButton", {60.0f}}, Case{-60.0f, "vco1OctaveDownButton", {}},
                            Case{7.0f, "vco1OctaveDownButton", {-5.0f}}})
    {
        // The tune goes straight into the snapshot and a refresh moves the knob there, so the
        // click starts from that tune; clearing afterwards drops anything the refresh caused.
        snapshot().setVco1Tune (row.tune);
        editor->refreshControlsFromProcessor();
        spy->clear();
        click (row.button);
        EXPECT_TRUE (sentNear (spy->sent ("vco1_tune"), row.sent)) << row.button << " at " << row.tune;
    }
}

TEST_F (EditorBindings, TheHardSyncSwitchSendsThroughItsHiddenKnob)
{
    // The fixture's tick runs after the direct write and before the spy is cleared, so the click's
    // send is the only one recorded.
    playing.processor.setParameterById ("vco2_sub2_div", 0.0f);
    tick();
    spy->clear();

    click ("hardSyncSwitch");
    EXPECT_TRUE (sentNear (spy->sent ("vco2_sub2_div"), one (1.0f)));
    EXPECT_EQ (knob ("hardSyncKnob").getValue(), 1.0);
    EXPECT_EQ (knob ("hardSyncKnob").getTextFromValue (1.0), "ON");
}

TEST_F (EditorBindings, SeqOnesLengthAndDirectionGoToBothSequencers)
{
    // Seq 1's length box writes both sequencers' lengths; the length is an integer row, so item 5
    // sends 5. The direction box is a choice, so item 4 sends 3 to both.
    pick ("seq1LengthBox", 5);
    EXPECT_TRUE (sentNear (spy->sent ("seq1_length"), one (5.0f)));
    EXPECT_TRUE (sentNear (spy->sent ("seq2_length"), one (5.0f)));
    EXPECT_EQ (snapshot().getSeq2Length(), 5);

    pick ("seq1DirectionBox", 4);
    EXPECT_TRUE (sentNear (spy->sent ("seq1_direction"), one (3.0f)));
    EXPECT_TRUE (sentNear (spy->sent ("seq2_direction"), one (3.0f)));
}

TEST_F (EditorBindings, DawSyncIsWrittenOnceAndRestartsTheSequencer)
{
    // exchange both reads and clears the flag, so this clears it before the click. After the click
    // the flag reads true once, and a second read finds it already consumed.
    snapshot().sequencerRestartRequest.exchange (false);
    click ("dawSyncToggle");
    EXPECT_EQ (spy->sent ("daw_sync").size(), 1u);
    EXPECT_TRUE (snapshot().sequencerRestartRequest.exchange (false));
    EXPECT_FALSE (snapshot().sequencerRestartRequest.exchange (false));
}

TEST_F (EditorBindings, ARangeReleasedWithItsThumbsTogetherKeepsOneStep)
{
    struct Case
    {
        const char* slider;
        int bothAt;
        const char* minimumId;
        const char* maximumId;
        float minimum, maximum;
    };
    // Thumbs released together are pushed one step apart. The maximum rises by one unless it is
    // already at the top, as at 60 and 127, where the minimum drops by one instead.
    for (const auto& row : {Case{"pitchRangeSlider", 60, "seq_note_min", "seq_note_max", 59.0f, 60.0f},
                            Case{"pitchRangeSlider", 10, "seq_note_min", "seq_note_max", 10.0f, 11.0f},
                            Case{"velocityRangeSlider", 127, "seq_velocity_min", "seq_velocity_max", 126.0f, 127.0f}})
    {
        spy->clear();
        auto& slider = knob (row.slider);
        slider.setMinAndMaxValues (row.bothAt, row.bothAt, juce::dontSendNotification);
        // The handler is called directly, as at the end of a drag, because the thumbs were set
        // silently just before.
        slider.onDragEnd();
        EXPECT_TRUE (sentNear (spy->sent (row.minimumId), one (row.minimum))) << row.slider << " at " << row.bothAt;
        EXPECT_TRUE (sentNear (spy->sent (row.maximumId), one (row.maximum))) << row.slider << " at " << row.bothAt;
    }

    // Moved without a press (the keyboard, a host's own control): the pair is written and the label follows.
    spy->clear();
    knob ("pitchRangeSlider").setMinAndMaxValues (0, 7, juce::sendNotificationSync);
    EXPECT_TRUE (sentNear (spy->sent ("seq_note_max"), one (7.0f)));
    EXPECT_EQ (find<juce::Label> ("pitchRangeValueLabel").getText(), "0 ... +7 st");
}

TEST_F (EditorBindings, RandomPutsEveryStepInsideTheRangeAndSendsOnlyChangedSteps)
{
    // The note range is -12 to +12 semitones and the velocity range is 1 to 2, so each random
    // velocity can only be 1 or 2.
    playing.processor.setParameterPairById ("seq_note_min", -12.0f, "seq_note_max", 12.0f);
    playing.processor.setParameterPairById ("seq_velocity_min", 1.0f, "seq_velocity_max", 2.0f);
    editor->refreshControlsFromProcessor();
    spy->clear();

    click ("randomPitchButton");
    click ("randomVelocityButton");

    size_t changedSteps = 0;
    for (int i = 0; i < 8; ++i)
    {
        // A pitch step knob holds semitones divided by 60, so multiplying by 60 must give a whole
        // number inside the range.
        const auto semitones = knob ("pitchStepKnobs[" + juce::String (i) + "]").getValue() * 60.0;
        EXPECT_NEAR (semitones, std::round (semitones), 1e-9);
        EXPECT_GE (semitones, -12.0);
        EXPECT_LE (semitones, 12.0);

        const auto velocity = knob ("velocityStepKnobs[" + juce::String (i) + "]").getValue();
        EXPECT_TRUE (velocity == 1.0 || velocity == 2.0) << velocity;

        changedSteps += spy->sent ("seq1_step" + juce::String (i + 1)).size();
        changedSteps += spy->sent ("seq2_step" + juce::String (i + 1)).size();
    }
    // Each step counts only if it was actually sent, so equality with all value sends shows that
    // unchanged steps and other parameters send nothing.
    EXPECT_EQ (spy->changes(), changedSteps) << "nothing but changed steps is sent";
}

TEST_F (EditorBindings, ResetAllReturnsEveryControlToInitAndDeselectsThePreset)
{
    auto& presets = box ("userPresetBox");
    // The preset is selected silently, so only the reset can clear the selection; cutoff and hard
    // sync are moved off their start values first, so that returning to them is visible.
    presets.addItem ("My Kick", 1);
    presets.setSelectedId (1, juce::dontSendNotification);
    playing.processor.setParameterById ("filter_cutoff", 900.0f);
    playing.processor.setParameterById ("vco2_sub2_div", 1.0f);
    tick();

    click ("resetAllButton");

    // Selected ID 0 means the box shows no item. The cutoff returns to 7000, and the hard sync
    // switch must agree with whatever the snapshot now holds.
    EXPECT_EQ (presets.getSelectedId(), 0);
    EXPECT_EQ (knob ("cutoffKnob").getValue(), 7000.0);
    EXPECT_EQ (find<juce::Button> ("hardSyncSwitch").getToggleState(), snapshot().getVco2Sub2Div() > 0);
}

TEST_F (EditorBindings, SeqNextRaisesOneAdvanceRequest)
{
    snapshot().seqAdvanceRequest[0].exchange (false);
    // Two clicks still leave a single raised flag. No host parameter is sent, so the request
    // travels only through the snapshot.
    click ("seq1NextButton");
    click ("seq1NextButton");
    EXPECT_TRUE (snapshot().seqAdvanceRequest[0].exchange (false));
    EXPECT_FALSE (snapshot().seqAdvanceRequest[0].exchange (false));
    EXPECT_EQ (spy->changes(), 0u);
}

TEST_F (EditorBindings, SampleHoldSyncLoopAndLoopLength)
{
    auto& sync = find<juce::TextButton> ("sh1SyncButton");
    auto& rate = knob ("sh1RateKnob");
    playing.processor.setParameterById ("sh_sync", 1.0f);
    playing.processor.setParameterById ("sh_rate", 0.48f);
    playing.processor.setParameterById ("sh_loop", 0.0f);
    playing.processor.setParameterById ("sh_loop_length", 0.0f);
    editor->refreshControlsFromProcessor();
    // With sync on, the knob reads 0.48 as a note division; once free, the same knob shows hertz
    // at once.
    EXPECT_EQ (rate.getTextFromValue (rate.getValue()), "1/2");
    spy->clear();

    // Pressed while synced: free at once, the rate in hertz without waiting for the timer.
    click ("sh1SyncButton");
    EXPECT_EQ (sync.getButtonText(), "FREE");
    EXPECT_TRUE (sentNear (spy->sent ("sh_sync"), one (0.0f)));
    EXPECT_EQ (shownText (rate), "0.55 Hz");

    auto& capture = snapshot().sampleHold[0].captureRequest;
    capture.exchange (false);
    click ("sh1LoopButton");
    // The loop button asks for a capture only when it turns on; turning it off leaves the flag
    // down.
    EXPECT_TRUE (capture.exchange (false)) << "off to on captures";
    click ("sh1LoopButton");
    EXPECT_FALSE (capture.exchange (false)) << "on to off captures nothing";

    auto& restart = snapshot().sampleHold[0].restartRequest;
    restart.exchange (false);
    // The snapshot reads 3 after item 3 while the host gets 2, and changing the loop length also
    // raises a restart of that sample and hold.
    pick ("sh1LoopLengthBox", 3);
    EXPECT_EQ (snapshot().getShLoopLength(), 3);
    EXPECT_TRUE (sentNear (spy->sent ("sh_loop_length"), one (2.0f)));
    EXPECT_TRUE (restart.exchange (false));
}

TEST (ParameterBindingNumbers, TableNumbersAreTheDecimalsTheTableSpells)
{
    // 0.01f widened to double is not 0.01, so asWritten must return the decimal the table spells
    // for range comparisons to hold exactly.
    EXPECT_EQ (KVParameterBinding::asWritten (0.01f), 0.01);
    EXPECT_EQ (KVParameterBinding::asWritten (0.00005f), 0.00005);
    EXPECT_EQ (KVParameterBinding::asWritten (18000.0f), 18000.0);
    EXPECT_EQ (KVParameterBinding::asWritten (-60.0f), -60.0);
    EXPECT_EQ (KVParameterBinding::asWritten (0.0f), 0.0);
}

TEST_F (EditorBindings, EveryBoundControlTakesItsRangeOrItemsFromItsRowAndItsIdFromTheList)
{
    std::set<std::pair<int, int>> parameters;
    std::set<const juce::Component*> controls;

    for (const auto& binding : editor->getBindings().all())
    {
        const auto& row = parameterRow (binding.parameter);
        const auto where = binding.name.toStdString();
        EXPECT_EQ (binding.control->getComponentID(), binding.name) << where;
        // The inserts return false on a duplicate, so each (row, index) pair and each control may
        // appear in one binding only.
        EXPECT_TRUE (parameters.insert ({(int)binding.parameter.row, binding.parameter.index}).second) << where;
        EXPECT_TRUE (controls.insert (binding.control).second) << where;

        // Knobs marked ownRange set up their own range, so only the others must match the row's
        // minimum, maximum and interval.
        if (auto* knob = binding.knob; knob != nullptr && !binding.form.ownRange)
        {
            EXPECT_EQ (knob->getMinimum(), KVParameterBinding::asWritten (row.minimum)) << where;
            EXPECT_EQ (knob->getMaximum(), KVParameterBinding::asWritten (row.maximum)) << where;
            EXPECT_EQ (knob->getInterval(), KVParameterBinding::asWritten (row.interval)) << where;
            // A row with a skew centre must put that value at half the knob's length; the
            // tolerance is relative to the centre.
            if (row.skewCentre > 0.0f)
            {
                EXPECT_NEAR (knob->proportionOfLengthToValue (0.5), row.skewCentre, 1e-6 * row.skewCentre) << where;
            }
        }

        // A choice box lists the row's choices (the patch boxes leave out the held-off ones).
        if (auto* box = binding.box; box != nullptr && row.kind == KVParameterClass::Choice)
        {
            // Patch boxes may list fewer items than the row's choices, so only an upper bound is
            // checked on the count and on each ID.
            EXPECT_LE (box->getNumItems(), row.choices.size) << where;
            for (int i = 0; i < box->getNumItems(); ++i)
                EXPECT_LE (box->getItemId (i), row.choices.size) << where;
        }
    }

    EXPECT_FALSE (parameters.empty());
}

// Sections bind their controls one after another, each handler holding its own binding:
// an edit of the first control bound reaches its parameter as surely as the last one's.
TEST_F (EditorBindings, AnEditOfEveryBoundControlReachesItsOwnParameter)
{
    for (const auto& binding : editor->getBindings().all())
    {
        const auto where = binding.name.toStdString();
        spy->clear();

        // Moving to the maximum, or to the minimum when already there, always changes the value,
        // so a send must follow.
        if (auto* knob = binding.knob)
            knob->setValue (knob->getValue() != knob->getMaximum() ? knob->getMaximum() : knob->getMinimum(),
                            juce::sendNotificationSync);
        else if (auto* box = binding.box)
        {
            // At least two items are needed so that some item differs from the selected one: the
            // first item, or the second if the first is already selected.
            ASSERT_GT (box->getNumItems(), 1) << where;
            const auto other = box->getItemId (box->getSelectedId() != box->getItemId (0) ? 0 : 1);
            box->setSelectedId (other, juce::sendNotificationSync);
        }
        else
        {
            binding.button->setToggleState (!binding.button->getToggleState(), juce::dontSendNotification);
            binding.button->onClick();
        }

        // The ID comes from the binding's own parameter, so a handler bound to another control's
        // parameter fails here.
        EXPECT_FALSE (spy->sent (KVQuorbelAudioProcessor::parameterId (binding.parameter)).empty()) << where;
    }
}

TEST_F (EditorBindings, EveryBoundControlShowsWhatTheSnapshotHoldsAfterARefresh)
{
    // Every parameter of the list at its row's maximum, through the pull's own store.
    for (const auto& binding : editor->getBindings().all())
        parameterLink (binding.parameter.row)
            .store (snapshot(), binding.parameter.index, parameterRow (binding.parameter).maximum);
    // Every parameter is stored at its row's maximum before one refresh, so any control left at
    // its start value is caught.
    editor->refreshControlsFromProcessor();

    for (const auto& binding : editor->getBindings().all())
    {
        if (binding.refresh == KVParameterBinding::Refresh::byHand)
            continue;

        const auto where = binding.name.toStdString();
        const auto shown = KVParameterBinding::shownValue (snapshot(), binding);
        if (auto* knob = binding.knob)
        {
            // The snapshot's value is snapped to the knob's interval grid first, because the knob
            // only takes legal values.
            const juce::NormalisableRange<double> range (knob->getMinimum(), knob->getMaximum(), knob->getInterval());
            EXPECT_EQ (knob->getValue(), range.snapToLegalValue (shown)) << where;
        }
        else if (binding.button != nullptr)
            EXPECT_EQ (binding.button->getToggleState(), shown >= 0.5) << where;
        else
            EXPECT_EQ (binding.box->getSelectedId(),
                       (int)shown + (parameterRow (binding.parameter).kind == KVParameterClass::Int ? 0 : 1))
                << where;
    }
}

// A knob or a box set up without its binding would turn and send nothing; only the range
// sliders (two parameters each) and the preset boxes (no parameter) are bound by hand.
TEST_F (EditorBindings, EveryKnobAndBoxOnThePanelFollowsItsParameterThroughTheList)
{
    const std::set<juce::String> boundByHand{"pitchRangeSlider", "velocityRangeSlider", "factoryPresetBox",
                                             "userPresetBox"};
    std::set<const juce::Component*> bound;
    for (const auto& binding : editor->getBindings().all())
        bound.insert (binding.control);

    int checked = 0;
    // Held in a std::function so the lambda can call itself on each child's children.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
    {
        for (auto* child : component.getChildren())
        {
            if (dynamic_cast<juce::Slider*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr)
            {
                ++checked;
                if (boundByHand.count (child->getComponentID()) == 0)
                {
                    EXPECT_EQ (bound.count (child), 1u)
                        << "the control at " << child->getBounds().toString() << " is not in the binding list";
                }
            }
            visit (*child);
        }
    };
    visit (*editor);
    // Finding more sliders and boxes than the four bound by hand shows the walk reached the
    // panel's controls.
    EXPECT_GT (checked, (int)boundByHand.size());
}
