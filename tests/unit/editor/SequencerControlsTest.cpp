// What the clock and sequencer controls send to the host. A parameter spy records every
// gesture and value the host would see, read back as parameter ids and plain values, and
// each user action is checked against the exact list of sends it must make.

#include "EditorTestSupport.h"
#include "editor/KVStepRandomizer.h"
#include "support/ParameterGestureRecorder.h"

#include <cmath>
#include <functional>
#include <set>

namespace
{
using Sends = std::vector<juce::String>;

// Plain values to four decimals, without trailing zeros: "5", "0.57", "-12".
juce::String plainText (double value)
{
    // Rounds to four decimals first, so a normalised value converted back, such as 0.5714286,
    // prints as 0.5714 rather than a long tail. With four places asked for, the text always
    // carries a decimal point, so 5 comes out as 5.0000, loses its zeros to become "5." and then
    // its point to become "5". Without that point, trimming zeros would turn 100 into 1.
    auto rounded = std::round (value * 10000.0) / 10000.0 + 0.0; // + 0.0: no "-0"
    auto text = juce::String (rounded, 4);
    return text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

// Turns the spy's raw events into the same strings that edit and pair build, so a test compares
// one list against another. Begin and end events become "begin id" and "end id". A value event
// carries the normalised 0..1 value the host saw, and the parameter's own range turns it back into
// a plain value. Every recorded parameter must be a RangedAudioParameter, because only that type
// gives an id and a range.
Sends describe (KVQuorbelAudioProcessor& processor, const std::vector<ParameterGestureRecorder::Event>& events)
{
    using Kind = ParameterGestureRecorder::Kind;
    // The list is read once. Each event's parameterIndex is a position in this host-order list.
    const auto parameters = processor.getParameters();
    Sends sends;
    for (const auto& event : events)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[event.parameterIndex]);
        const auto id = parameter->getParameterID();
        if (event.kind == Kind::begin)
            sends.push_back ("begin " + id);
        else if (event.kind == Kind::end)
            sends.push_back ("end " + id);
        else
            sends.push_back (id + " = " + plainText (parameter->convertFrom0to1 (event.value)));
    }
    // The order is the order of the events, so a send that comes too early or late fails the
    // comparison just as a wrong value does.
    return sends;
}

// One edit inside its own gesture, as setParameterById sends it.
Sends edit (const juce::String& id, double value)
{
    // The three sends of one edit, in the order begin, value, end.
    return {"begin " + id, id + " = " + plainText (value), "end " + id};
}

// Two values inside one pair of gestures, as setParameterPairById sends them.
Sends pair (const juce::String& id1, double value1, const juce::String& id2, double value2)
{
    // Both gestures open before either value is set and both close after, in this order. The
    // comparison is exact, so a pair sent as two separate edits does not match.
    return {"begin " + id1, "begin " + id2, id1 + " = " + plainText (value1), id2 + " = " + plainText (value2),
            "end " + id1,   "end " + id2};
}

// Joins expected lists in order. The left list is taken by value and extended, so edit (a) + edit
// (b) lists a's three sends and then b's.
Sends operator+ (Sends a, const Sends& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// The step parameters keep their values on a 0.01 grid.
double onStepGrid (double value)
{
    // Rounds to two decimals the way a step parameter stores its value. For example, 7/60 =
    // 0.11667 becomes 11.667, rounds to 12 and ends as 0.12.
    return std::round (value * 100.0) / 100.0;
}

// Runs the message loop for 10 ms, so posted messages and async value changes reach the controls
// before the test reads anything.
void dispatchMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

// A click the way the framework delivers one, through the message loop.
void click (juce::Button& button)
{
    // triggerClick posts the click instead of calling the handler at once. Without the dispatch
    // that follows, the handler would run after the test had already read the sends.
    button.triggerClick();
    dispatchMessages();
}

void pick (juce::ComboBox& box, int itemId)
{
    // The synchronous notification runs the box's handler before pick returns, so its sends land
    // inside the recording. Item id 0 clears the selection.
    box.setSelectedId (itemId, juce::sendNotificationSync);
}

void turn (juce::Slider& knob, double value)
{
    // Synchronous as well: the knob's value-change handler runs and sends before turn returns.
    knob.setValue (value, juce::sendNotificationSync);
}

juce::Label& textBoxOf (juce::Slider& knob)
{
    // Returns the first Label child, which is the knob's text box. A knob with no box throws, so
    // the test fails with a message.
    for (auto* child : knob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;
    // Thrown rather than returning a dangling reference, so a knob with no box stops the test
    // cleanly.
    throw std::runtime_error ("no text box");
}

// Text typed into a knob's box and confirmed.
void type (juce::Slider& knob, const juce::String& text)
{
    // Setting the box's text with a synchronous notification makes the slider parse it and set its
    // value, as confirming typed text would. Unparsable text such as "abc" is read as 0 in the
    // rows below.
    textBoxOf (knob).setText (text, juce::sendNotificationSync);
}

// A processor and its editor, the way a host holds them.
struct Panel
{
    // Members are built before this body runs, so the editor already exists when the host
    // transport is marked stopped.
    Panel() { playing.hostPlaying = false; }

    template<typename Control>
    Control& find (const juce::String& componentId)
    {
        // Looks the control up in the editor by its component id, and through editor_test::control
        // also by the requested type.
        return editor_test::control<Control> (*editor, componentId);
    }

    // The knobs of a row are named "row[index]" with a zero-based index, so knob
    // ("pitchStepKnobs", 2) is "pitchStepKnobs[2]", the third step.
    juce::Slider& knob (const char* row, int index)
    {
        return find<juce::Slider> (juce::String (row) + "[" + juce::String (index) + "]");
    }

    // The sends that an action makes, and nothing sent before or after it.
    Sends record (const std::function<void()>& action)
    {
        // The spy lives only for the action, so sends made while setting up and sends made after
        // the action are not recorded.
        ParameterGestureRecorder spy (processor);
        action();
        return describe (processor, spy.events);
    }

    // Declaration order matters. The processor reference points into playing, and the editor is
    // built on that processor, so playing must be built first.
    editor_test::PlayingProcessor playing;
    KVQuorbelAudioProcessor& processor = playing.processor;
    std::unique_ptr<KVQuorbelAudioProcessorEditor> editor = std::make_unique<KVQuorbelAudioProcessorEditor> (processor);
};

// The editor in a window of its own, and a mouse driven through that window's peer, so the
// controls see real presses, drags and releases (and isMouseButtonDown tells the truth).
class WindowMouse
{
public:
    // The window is the editor itself, put on the desktop so that it has a peer to receive the
    // mouse events.
    explicit WindowMouse (juce::Component& windowToUse)
        : window (windowToUse)
    {
        // Clear of the X pointer at the screen's centre, whose own events would end a drag.
        window.setTopLeftPosition (1000, 0);
        // Style flags 0 give a plain peer. send needs getPeer() to be non-null, so this must
        // happen before any press.
        window.addToDesktop (0);
        window.setVisible (true);
    }

    // Objects of this class are declared after the Panel in the tests, so the peer goes away
    // before the editor is destroyed.
    ~WindowMouse() { window.removeFromDesktop(); }

    // A move with no button comes first, so the target sees the mouse arrive before the button
    // goes down at the same point, as a real press does.
    void press (juce::Component& target, juce::Point<float> at)
    {
        send (target, at, {});
        send (target, at, juce::ModifierKeys::leftButtonModifier);
    }

    // A move with the left button still held: the slider takes it as a drag of the thumb it
    // grabbed.
    void drag (juce::Component& target, juce::Point<float> at)
    {
        send (target, at, juce::ModifierKeys::leftButtonModifier);
    }

    // A move with no buttons held after a press reads as the release.
    void release (juce::Component& target, juce::Point<float> at) { send (target, at, {}); }

private:
    // Each event is stamped 20 ms after the one before, so the framework sees a forward-moving
    // sequence in time. The point is given in the target's coordinates and converted to the
    // window's, which is what the peer expects.
    void send (juce::Component& target, juce::Point<float> at, juce::ModifierKeys buttons)
    {
        time += 20;
        window.getPeer()->handleMouseEvent (
            juce::MouseInputSource::InputSourceType::mouse, window.getLocalPoint (&target, at), buttons,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& window;
    // The mouse clock starts at the current time, and only send moves it on.
    juce::int64 time = juce::Time::currentTimeMillis();
};

// Where a vertical range slider shows a value; values beyond the range lie past its ends.
juce::Point<float> pointOf (juce::Slider& slider, double value)
{
    // The horizontal middle of the slider, at the height where the slider draws the value. A value
    // beyond the range maps to a point past the end, and the slider then takes its limit.
    return {(float)slider.getWidth() * 0.5f, slider.getPositionOfValue (value)};
}

// Far above both ranges (pitch ends at +60, velocity at 127), so dragging to it pins a thumb at
// the top.
constexpr double pastTheTop = 1000.0;

// A thumb taken at one value and moved to another.
struct Drag
{
    // Slider values, in semitones for pitch and in velocity units for velocity, not in normalised
    // units.
    double from, to;
};

class SequencerControls : public testing::Test
{
protected:
    // Each test has a controls_test::ScopedTemporaryHome that lasts for the whole test.
    controls_test::ScopedTemporaryHome home;
};
} // namespace

TEST_F (SequencerControls, BuildingTheEditorAndRefreshTicksSendNothing)
{
    editor_test::PlayingProcessor playing;
    // The processor has run for a while before the spy and the editor exist.
    playing.play (0.2);
    // The spy is made before the editor, so anything sent while the editor is built is recorded.
    ParameterGestureRecorder spy (playing.processor);

    KVQuorbelAudioProcessorEditor editor (playing.processor);
    // Five refresh ticks while playing with DAW sync on.
    editor_test::playAndTick (playing, editor, 5);

    // DAW sync off: the refresh then sets the tempo knob from the snapshot as well.
    playing.processor.setParameterById ("daw_sync", 0.0f);
    // The test's own change of daw_sync is a send too. It is cleared so that only the editor's
    // refreshes are checked.
    spy.events.clear();
    editor_test::playAndTick (playing, editor, 5);
    editor.refreshControlsFromProcessor();

    // Neither building the editor nor any refresh may send.
    EXPECT_EQ (describe (playing.processor, spy.events), Sends{});
}

TEST_F (SequencerControls, EachHandlerSendsItsParametersInsideGestures)
{
    // One user action per row. act is recorded, expected is the exact list it must send, check
    // runs afterwards on the processor or the controls, and prepare runs before recording starts.
    struct Row
    {
        const char* action;
        // Acts on a fresh Panel, with nothing recorded before it runs.
        std::function<void (Panel&)> act;
        // Compared in full and in order: an extra or missing begin, end or value fails the row.
        Sends expected;
        // Optional, and runs after the recording has ended.
        std::function<void (Panel&)> check = nullptr;
        // Its own sends are not recorded, and a tick follows it so the editor takes in the change.
        std::function<void (Panel&)> prepare = nullptr; // before the recording
    };

    // PLAY and TEMPO take edits only while DAW sync is off.
    const auto withoutDawSync = [] (Panel& p) { p.processor.setParameterById ("daw_sync", 0.0f); };

    // A fresh processor for every row: DAW sync on, PLAY off, lengths 8, forward, the default steps.
    const Row rows[] = {
        {"DAW SYNC off", [] (Panel& p) { click (p.find<juce::Button> ("dawSyncToggle")); }, edit ("daw_sync", 0)},
        {"PLAY on", [] (Panel& p) { click (p.find<juce::Button> ("playButton")); }, edit ("manual_play", 1),
         [] (Panel& p) { EXPECT_TRUE (p.processor.getSnapshot().getManualPlay()); }, withoutDawSync},
        {"TEMPO 140", [] (Panel& p) { turn (p.find<juce::Slider> ("tempoKnob"), 140); }, edit ("manual_tempo", 140),
         [] (Panel& p) { EXPECT_EQ (p.processor.getSnapshot().getManualTempo(), 140.0f); }, withoutDawSync},
        {"SEQ OCT +/- 5 OCT", [] (Panel& p) { pick (p.find<juce::ComboBox> ("seqOctaveBox"), 3); },
         edit ("seq_octave_range", 2)},
        {"PITCH ROUTE VCO2", [] (Panel& p) { pick (p.find<juce::ComboBox> ("pitchRouteBox"), 3); },
         edit ("seq_pitch_mod", 2), [] (Panel& p) { EXPECT_EQ (p.processor.getSnapshot().getSeqPitchMod(), 2); }},
        {"PITCH ROUTE with nothing selected", [] (Panel& p) { pick (p.find<juce::ComboBox> ("pitchRouteBox"), 0); },
         edit ("seq_pitch_mod", 0)},
        {"SEQ1 SUB1 on", [] (Panel& p) { click (p.find<juce::Button> ("seq1AssignSub1Toggle")); },
         edit ("seq1_assign_sub1", 1)},
        {"SEQ2 OSC2 off", [] (Panel& p) { click (p.find<juce::Button> ("seq2AssignOscToggle")); },
         edit ("seq2_assign_osc", 0)},
        {"SEQ1 LENGTH 5", [] (Panel& p) { pick (p.find<juce::ComboBox> ("seq1LengthBox"), 5); },
         edit ("seq1_length", 5) + edit ("seq2_length", 5),
         [] (Panel& p)
         {
             // Picking SEQ1's length also writes SEQ2's, as the expected sends show, and the
             // snapshot holds both. The same holds for direction below. Box item ids map to values
             // here as 5 to 5, and an empty box to 1.
             EXPECT_EQ (p.processor.getSnapshot().getSeq1Length(), 5);
             EXPECT_EQ (p.processor.getSnapshot().getSeq2Length(), 5);
         }},
        {"SEQ1 LENGTH with nothing selected", [] (Panel& p) { pick (p.find<juce::ComboBox> ("seq1LengthBox"), 0); },
         edit ("seq1_length", 1) + edit ("seq2_length", 1)},
        {"SEQ1 DIR RANDOM", [] (Panel& p) { pick (p.find<juce::ComboBox> ("seq1DirectionBox"), 4); },
         edit ("seq1_direction", 3) + edit ("seq2_direction", 3),
         [] (Panel& p)
         {
             // Direction item 4 is sent as value 3, so direction values are item ids minus one.
             EXPECT_EQ (p.processor.getSnapshot().getSeq1Direction(), 3);
             EXPECT_EQ (p.processor.getSnapshot().getSeq2Direction(), 3);
         }},
        // SEQ2's own length and direction reach the host; the engine keeps running SEQ2 on SEQ1's.
        {"SEQ2 LENGTH 3", [] (Panel& p) { pick (p.find<juce::ComboBox> ("seq2LengthBox"), 3); },
         edit ("seq2_length", 3), [] (Panel& p) { EXPECT_EQ (p.processor.getSnapshot().getSeq2Length(), 8); }},
        {"SEQ2 DIR REVERSE", [] (Panel& p) { pick (p.find<juce::ComboBox> ("seq2DirectionBox"), 2); },
         edit ("seq2_direction", 1), [] (Panel& p) { EXPECT_EQ (p.processor.getSnapshot().getSeq2Direction(), 0); }},
        {"pitch step 3 to +7 st", [] (Panel& p) { turn (p.knob ("pitchStepKnobs", 2), 7.0 / 60.0); },
         edit ("seq1_step3", 0.12)},
        {"pitch step 1 typed 7", [] (Panel& p) { type (p.knob ("pitchStepKnobs", 0), "7"); }, edit ("seq1_step1", 1),
         [] (Panel& p) { EXPECT_EQ (textBoxOf (p.knob ("pitchStepKnobs", 0)).getText(), "+60 st"); }},
        {"pitch step 2 typed junk", [] (Panel& p) { type (p.knob ("pitchStepKnobs", 1), "abc"); },
         edit ("seq1_step2", 0),
         [] (Panel& p) { EXPECT_EQ (textBoxOf (p.knob ("pitchStepKnobs", 1)).getText(), "0 st"); }},
        {"velocity step 1 typed 100", [] (Panel& p) { type (p.knob ("velocityStepKnobs", 0), "100"); },
         edit ("seq2_step1", 0.57),
         [] (Panel& p)
         {
             // Typed 100 is taken as velocity 100 and sent as 0.57, its value on the step grid.
             // The snapshot reads it back as 100, and the box shows the number typed. Turning the
             // knob maps 64 to 0, 1 to -1 and 127 to 1.
             EXPECT_EQ (p.processor.getSnapshot().getSeq2StepVelocity (0), 100);
             EXPECT_EQ (textBoxOf (p.knob ("velocityStepKnobs", 0)).getText(), "100");
         }},
        {"velocity step 2 to 64", [] (Panel& p) { turn (p.knob ("velocityStepKnobs", 1), 64); },
         edit ("seq2_step2", 0)},
        {"velocity step 3 to 1", [] (Panel& p) { turn (p.knob ("velocityStepKnobs", 2), 1); }, edit ("seq2_step3", -1)},
        {"velocity step 4 to 127", [] (Panel& p) { turn (p.knob ("velocityStepKnobs", 3), 127); },
         edit ("seq2_step4", 1)},
        {"probability 1 to 50", [] (Panel& p) { turn (p.knob ("stepProbabilityKnobs", 0), 50); },
         edit ("seq_probability1", 50)},
        {"probability 2 typed junk", [] (Panel& p) { type (p.knob ("stepProbabilityKnobs", 1), "abc"); },
         edit ("seq_probability2", 0)},
        {"ratchet 8 to 3x", [] (Panel& p) { pick (p.find<juce::ComboBox> ("stepRatchetBoxes[7]"), 3); },
         edit ("seq_ratchet8", 3)},
        {"ratchet 2 with nothing selected",
         [] (Panel& p)
         {
             // The box is set to item 4 silently first, so picking 0 is a change from a known
             // selection. The empty selection is then sent as ratchet 1.
             auto& box = p.find<juce::ComboBox> ("stepRatchetBoxes[1]");
             box.setSelectedId (4, juce::dontSendNotification);
             pick (box, 0);
         },
         edit ("seq_ratchet2", 1)},
        {"slide 4 on", [] (Panel& p) { click (p.find<juce::Button> ("stepSlideButtons[3]")); }, edit ("seq_slide4", 1),
         [] (Panel& p) { EXPECT_TRUE (p.processor.getSnapshot().getSeqSlide (3)); }},
        {"SEQ1 NEXT",
         [] (Panel& p) { click (p.find<juce::Button> ("seq1NextButton")); },
         {},
         [] (Panel& p) { EXPECT_TRUE (p.processor.getSnapshot().seqAdvanceRequest[0].load()); }},
        {"SEQ2 NEXT",
         [] (Panel& p) { click (p.find<juce::Button> ("seq2NextButton")); },
         {},
         [] (Panel& p) { EXPECT_TRUE (p.processor.getSnapshot().seqAdvanceRequest[1].load()); }},
    };

    // Each row gets a new processor and editor, so no row sees a change left by another.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.action);
        Panel panel;
        if (row.prepare)
        {
            // prepare's sends, such as turning DAW sync off for PLAY and TEMPO, happen before the
            // spy exists.
            row.prepare (panel);
            // One tick lets the editor take in prepare's change before the act runs.
            editor_test::playAndTick (panel.playing, *panel.editor);
        }
        // Only the act is recorded. Its sends must equal the row's list exactly.
        EXPECT_EQ (panel.record ([&] { row.act (panel); }), row.expected);
        if (row.check)
            row.check (panel);
    }
}

TEST_F (SequencerControls, DawSyncWritesOnceAndRestartsTheSequencerAfreshFollowingTheHost)
{
    for (const bool turnOn : {false, true})
    {
        SCOPED_TRACE (turnOn ? "on" : "off");
        Panel panel;
        auto& processor = panel.processor;
        // Starts from the opposite setting, so the click turns DAW sync to turnOn.
        processor.setParameterById ("daw_sync", turnOn ? 0.0f : 1.0f);
        // The toggle then shows that starting setting, so the click flips it to turnOn.
        panel.editor->refreshControlsFromProcessor();
        // The three sync fields are given known values the click must change: no pending restart,
        // sync established, an expected ppq of 4.
        processor.getSnapshot().sequencerRestartRequest.exchange (false);
        processor.getSnapshot().syncEstablished.exchange (true);
        processor.getSnapshot().expectedPpq.exchange (4.0);

        const auto sends = panel.record ([&] { click (panel.find<juce::Button> ("dawSyncToggle")); });

        // The toggle sends daw_sync once, inside one gesture, and nothing else.
        EXPECT_EQ (sends, edit ("daw_sync", turnOn ? 1 : 0));
        EXPECT_EQ (processor.getSnapshot().getDawSync(), turnOn);
        // exchange both reads the restart request and clears it. The click must have set it.
        EXPECT_TRUE (processor.getSnapshot().sequencerRestartRequest.exchange (false));
        EXPECT_FALSE (processor.getSnapshot().syncEstablished.load());
        // The click also drops the established sync and resets the expected ppq to -1.
        EXPECT_EQ (processor.getSnapshot().expectedPpq.load(), -1.0);
    }
}

TEST_F (SequencerControls, StepKnobsAndRangeLabelsShowTheirTextsFromTheStart)
{
    Panel panel;
    auto& processor = panel.processor;
    // 7/60 is about 0.1167, which the parameter's grid keeps as 0.12.
    processor.setParameterById ("seq1_step1", 7.0f / 60.0f); // stored as 0.12 on the grid
    processor.setParameterById ("seq1_step2", -0.2f);
    processor.setParameterById ("seq1_step3", 0.0f); // the knob's own first value: its box must still be rewritten
    // Velocity 100 as a step value: 0.5714286 before the grid.
    processor.setParameterById ("seq2_step1", KVParameterSnapshot::stepValueFromVelocity (100));
    processor.setParameterPairById ("seq_note_min", 0.0f, "seq_note_max", 7.0f);
    // The editor is rebuilt after the parameters are set, so the texts checked first come only
    // from construction. The new editor is made before the old one is released.
    panel.editor = std::make_unique<KVQuorbelAudioProcessorEditor> (processor);

    const auto shows = [&]
    {
        // 0.12 times 60 is 7.2, shown as whole semitones: "+7 st". Below, -0.2 times 60 gives -12.
        EXPECT_EQ (textBoxOf (panel.knob ("pitchStepKnobs", 0)).getText(), "+7 st");
        EXPECT_EQ (textBoxOf (panel.knob ("pitchStepKnobs", 1)).getText(), "-12 st");
        EXPECT_EQ (textBoxOf (panel.knob ("pitchStepKnobs", 2)).getText(), "0 st");
        EXPECT_EQ (textBoxOf (panel.knob ("velocityStepKnobs", 0)).getText(), "100");
        // Probability was never set, so this is its default, 100.
        EXPECT_EQ (textBoxOf (panel.knob ("stepProbabilityKnobs", 0)).getText(), "100%");
        EXPECT_EQ (panel.find<juce::Label> ("pitchRangeValueLabel").getText(), "0 ... +7 st");
        // The velocity range keeps its defaults, 1 to 127.
        EXPECT_EQ (panel.find<juce::Label> ("velocityRangeValueLabel").getText(), "1 ... 127");
    };
    // Checked right after construction and again after a refresh, so both paths must write the
    // same texts.
    shows();
    panel.editor->refreshControlsFromProcessor();
    shows();
    // The parameter holds 0.12, yet the knob reads exactly 7/60.
    EXPECT_DOUBLE_EQ (panel.knob ("pitchStepKnobs", 0).getValue(), 7.0 / 60.0)
        << "the knob snaps 0.12 to its 1/60 grid";
}

TEST_F (SequencerControls, RangeSliderDragMovesOnlyTheLabelAndTheReleaseWritesThePairOnce)
{
    Panel panel;
    // The editor goes on the desktop so that the slider gets real presses and reports the button
    // as held.
    WindowMouse mouse (*panel.editor);
    auto& slider = panel.find<juce::Slider> ("pitchRangeSlider");
    auto& label = panel.find<juce::Label> ("pitchRangeValueLabel");
    // This spy covers the whole test, so its events are cleared once RANDOM has been checked.
    ParameterGestureRecorder spy (panel.processor);

    // The default pitch range is -12 to +12, so a press at 12 takes the maximum's thumb.
    mouse.press (slider, pointOf (slider, 12)); // the maximum's thumb
    mouse.drag (slider, pointOf (slider, 20));
    // The slider's value changes during a drag arrive through the message loop, so each move is
    // followed by a dispatch.
    dispatchMessages();
    mouse.drag (slider, pointOf (slider, 30));
    dispatchMessages();
    panel.editor->refreshControlsFromProcessor(); // a tick during the drag leaves it alone

    // If the slider no longer saw the button as held, the checks that follow would not test a drag
    // in progress.
    ASSERT_TRUE (slider.isMouseButtonDown());
    // While held, the label and the slider follow the thumb to +30. The host sees nothing, and the
    // processor still holds 12.
    EXPECT_EQ (label.getText(), "-12 ... +30 st");
    EXPECT_EQ (slider.getMaxValue(), 30.0);
    EXPECT_EQ (describe (panel.processor, spy.events), Sends{});
    EXPECT_EQ (panel.processor.getSnapshot().getSeqNoteMax(), 12);

    // RANDOM takes the range the processor holds, not the one being dragged.
    click (panel.find<juce::Button> ("randomPitchButton"));
    // Every pitch step must stay at or below 12 semitones, 0.2 on the knob. The 1e-9 allows for
    // floating-point rounding of 12/60.
    for (int i = 0; i < 8; ++i)
        EXPECT_LE (panel.knob ("pitchStepKnobs", i).getValue(), 12.0 / 60.0 + 1.0e-9) << i;
    // RANDOM's step sends are dropped, so only the release's sends are checked next.
    spy.events.clear();

    // The release writes the pair once: the minimum, unchanged at -12, and the new maximum, 30.
    mouse.release (slider, pointOf (slider, 30));
    dispatchMessages();
    // A refresh after the release must not send the pair again.
    panel.editor->refreshControlsFromProcessor();

    EXPECT_EQ (describe (panel.processor, spy.events), pair ("seq_note_min", -12, "seq_note_max", 30));
    EXPECT_EQ (panel.processor.getSnapshot().getSeqNoteMax(), 30);
}

TEST_F (SequencerControls, ADragsLastMoveArrivingAfterTheReleaseWritesNothingMore)
{
    // A quick release: the drag's value changes are delivered asynchronously, here only after
    // the release, which has already written the pair.
    Panel panel;
    WindowMouse mouse (*panel.editor);
    auto& slider = panel.find<juce::Slider> ("velocityRangeSlider");
    const auto sends = panel.record (
        [&]
        {
            // No dispatch between the drag and the release. The drag's value change is still
            // queued when the release writes the pair.
            mouse.press (slider, pointOf (slider, 1));
            mouse.drag (slider, pointOf (slider, 40));
            mouse.release (slider, pointOf (slider, 40));
            // The queued change to 40 is delivered here, after the release, and must add no sends.
            dispatchMessages();
        });

    // One pair, written by the release. The late value change adds nothing, and the label still
    // ends at 40.
    EXPECT_EQ (sends, pair ("seq_velocity_min", 40, "seq_velocity_max", 127));
    EXPECT_EQ (panel.find<juce::Label> ("velocityRangeValueLabel").getText(), "40 ... 127");
}

TEST_F (SequencerControls, RangeSliderReleaseKeepsTheEndsOneApart)
{
    const struct
    {
        // Names the row in the trace.
        const char* action;
        // Component id of the range slider that is dragged.
        const char* slider;
        // Component id of the label that shows the slider's range.
        const char* label;
        std::vector<Drag> drags; // all but the last are released before the recording starts
        // The text expected while the last drag is held. Earlier drags pass an empty text and are
        // not checked.
        const char* labelDuringLastDrag;
        // What the release of the last drag must send.
        Sends expected;
    } rows[] = {
        {"both pitch thumbs onto 60",
         "pitchRangeSlider",
         "pitchRangeValueLabel",
         {{12, pastTheTop}, {-12, pastTheTop}},
         "+60 ... +60 st",
         pair ("seq_note_min", 59, "seq_note_max", 60)},
        {"both pitch thumbs onto 10",
         "pitchRangeSlider",
         "pitchRangeValueLabel",
         {{12, 10}, {-12, 10}},
         "+10 ... +11 st",
         pair ("seq_note_min", 10, "seq_note_max", 11)},
        {"both velocity thumbs onto 127",
         "velocityRangeSlider",
         "velocityRangeValueLabel",
         {{1, pastTheTop}},
         "127 ... 127",
         pair ("seq_velocity_min", 126, "seq_velocity_max", 127)},
    };

    // Row 1: the maximum goes to +60, then the minimum is dragged onto it. The label shows +60 ...
    // +60 while held, but the release writes 59 and 60. Row 2: the maximum drops to 10, then the
    // minimum goes to 10, and the label already shows +11 for the maximum. Row 3: the velocity
    // minimum reaches 127, and the release writes 126.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.action);
        Panel panel;
        WindowMouse mouse (*panel.editor);
        auto& slider = panel.find<juce::Slider> (row.slider);

        // One full gesture: press, drag, dispatch, optional label check, release, dispatch, then a
        // refresh like the editor's timer would make.
        const auto dragAndRelease = [&] (Drag drag, const juce::String& labelWhilePressed)
        {
            mouse.press (slider, pointOf (slider, drag.from));
            mouse.drag (slider, pointOf (slider, drag.to));
            dispatchMessages();
            // Checked only while the button is held, before the release can write anything.
            if (labelWhilePressed.isNotEmpty())
            {
                EXPECT_EQ (panel.find<juce::Label> (row.label).getText(), labelWhilePressed);
            }
            mouse.release (slider, pointOf (slider, drag.to));
            dispatchMessages();
            panel.editor->refreshControlsFromProcessor();
        };

        // All drags but the last are played out before recording starts. i + 1 < size stays
        // correct even for a list of one.
        for (size_t i = 0; i + 1 < row.drags.size(); ++i)
            dragAndRelease (row.drags[i], {});

        // Only the last drag's sends are recorded, so each row checks just the release that brings
        // the ends together.
        EXPECT_EQ (panel.record ([&] { dragAndRelease (row.drags.back(), row.labelDuringLastDrag); }), row.expected);
    }
}

TEST_F (SequencerControls, RandomDrawsEachStepInTheProcessorsRangeAndSendsOnlyTheStepsThatMove)
{
    const struct
    {
        const char* button;
        const char* knobs;
        const char* stepId;
        const char* minimumId;
        const char* maximumId;
        // Written to the parameters as a pair.
        int minimum, maximum; // set on the parameters
        // The snapshot keeps the ends one apart: 60..60 becomes 59..60 and 100..100 becomes
        // 100..101. The draws use these values.
        int lowest, highest;  // what the snapshot then holds
        float stepParameter;  // every step's value before the press
        // true for pitch steps, whose knob holds semitones divided by 60. false for velocity
        // steps, whose knob holds the velocity itself.
        bool pitch;
        // Each row uses its own seed, so each row draws its own steps.
        juce::int64 seed;
    } rows[] = {
        {"randomPitchButton", "pitchStepKnobs", "seq1_step", "seq_note_min", "seq_note_max", -12, 12, -12, 12, 0.0f,
         true, 1},
        {"randomPitchButton", "pitchStepKnobs", "seq1_step", "seq_note_min", "seq_note_max", 0, 7, 0, 7, 0.0f, true, 2},
        {"randomPitchButton", "pitchStepKnobs", "seq1_step", "seq_note_min", "seq_note_max", 60, 60, 59, 60, 1.0f, true,
         3},
        {"randomVelocityButton", "velocityStepKnobs", "seq2_step", "seq_velocity_min", "seq_velocity_max", 1, 2, 1, 2,
         -1.0f, false, 4},
        {"randomVelocityButton", "velocityStepKnobs", "seq2_step", "seq_velocity_min", "seq_velocity_max", 1, 127, 1,
         127, 0.57f, false, 5},
        {"randomVelocityButton", "velocityStepKnobs", "seq2_step", "seq_velocity_min", "seq_velocity_max", 100, 100,
         100, 101, 0.57f, false, 6},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.button) + " " + juce::String (row.minimum) + ".." + juce::String (row.maximum));
        Panel panel;
        auto& processor = panel.processor;
        // Sets both ends of the range as a pair.
        processor.setParameterPairById (row.minimumId, (float)row.minimum, row.maximumId, (float)row.maximum);
        // Sets all eight steps of the row to the same value, so the steps start out equal.
        for (int n = 1; n <= 8; ++n)
            processor.setParameterById (row.stepId + juce::String (n), row.stepParameter);
        // The knobs are refreshed to show the values just set, and these are read as the starting
        // steps.
        panel.editor->refreshControlsFromProcessor();

        std::vector<int> before;
        for (int i = 0; i < 8; ++i)
        {
            const auto value = panel.knob (row.knobs, i).getValue();
            // Whole units from the knob: a pitch value of 1.0 gives 60 semitones, and a velocity
            // step of 0.57 gives a knob reading of 100.
            before.push_back (juce::roundToInt (row.pitch ? value * 60.0 : value));
        }

        // The draws a generator of this seed makes, put in place of the system generator below.
        juce::Random reference (row.seed);
        Sends expected;
        std::vector<int> drawn;
        int unchanged = 0;
        for (int i = 0; i < 8; ++i)
        {
            // nextInt (n) gives 0..n-1, so the draw covers lowest..highest with both ends
            // included. For 59..60 that is 59 + nextInt (2). The expected list assumes one draw
            // per step, taken in step order.
            const auto value = row.lowest + reference.nextInt (row.highest - row.lowest + 1);
            drawn.push_back (value);
            // A step drawn at its present value is left alone: RANDOM sends nothing for it.
            if (value == before[(size_t)i])
            {
                ++unchanged;
                continue;
            }
            // A pitch of 7 semitones is sent as 7/60, which the grid makes 0.12. A velocity is
            // sent as its step value, with 100 becoming 0.57.
            const auto sent = row.pitch ? value / 60.0 : KVParameterSnapshot::stepValueFromVelocity (value);
            expected = expected + edit (row.stepId + juce::String (i + 1), onStepGrid (sent));
        }

        juce::Random seeded (row.seed);
        // For the click, the randomizer draws from this generator. Its seed matches the reference,
        // so both make the same draws.
        const KVStepRandomizer::ScopedGenerator generator (seeded);
        const auto sends = panel.record ([&] { click (panel.find<juce::Button> (row.button)); });

        EXPECT_EQ (sends, expected);
        // The 1..2 row starts every step at velocity 1, so about half the draws repeat. This
        // checks that the row really tests the skip.
        if (row.seed == 4)
        {
            EXPECT_GT (unchanged, 0) << "a range of two leaves some steps where they were";
        }

        // The steps are read back from the knobs after a refresh.
        panel.editor->refreshControlsFromProcessor();
        for (int i = 0; i < 8; ++i)
        {
            const auto step = (size_t)i;
            const auto value = panel.knob (row.knobs, i).getValue();
            const auto whole = row.pitch ? value * 60.0 : value;
            // Pitch steps go through a 0.01 grid, yet a refresh must still show whole semitones,
            // which the knob's 1/60 grid provides.
            EXPECT_NEAR (whole, std::round (whole), 1.0e-9) << "step " << i + 1 << " on a whole number";
            EXPECT_EQ (juce::roundToInt (whole), drawn[step]) << "step " << i + 1;
            EXPECT_GE (drawn[step], row.lowest);
            EXPECT_LE (drawn[step], row.highest);
            if (!row.pitch)
            {
                // Velocity steps are also checked in the snapshot, against the value drawn.
                EXPECT_EQ (processor.getSnapshot().getSeq2StepVelocity (i), drawn[step]) << "step " << i + 1;
            }
        }
    }
}

TEST_F (SequencerControls, RandomWhileARangeThumbIsHeldUsesTheLastReleasedRange)
{
    const struct
    {
        const char* slider;
        const char* button;
        const char* knobs;
        // 60 turns a pitch knob reading into semitones. 1 leaves a velocity reading as it is.
        double unitsPerValue;
        Drag released, held; // the first is dragged and released, the second dragged and still held
    } rows[] = {
        {"pitchRangeSlider", "randomPitchButton", "pitchStepKnobs", 60.0, {12, 4}, {-12, 0}},
        {"velocityRangeSlider", "randomVelocityButton", "velocityStepKnobs", 1.0, {1, 40}, {127, 60}},
    };
    // One seed for every draw here, so ranges that differ show up as steps that differ.
    constexpr juce::int64 seed = 11;

    // What eight draws of a generator of the seed give in a range.
    const auto drawsIn = [] (int lowest, int highest)
    {
        juce::Random reference (seed);
        const KVStepRandomizer::ScopedGenerator generator (reference);
        return KVStepRandomizer::drawSteps (lowest, highest);
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.slider);
        Panel panel;
        WindowMouse mouse (*panel.editor);
        auto& slider = panel.find<juce::Slider> (row.slider);
        const auto& snapshot = panel.processor.getSnapshot();
        // The range the processor holds, read from the snapshot. The pitch range is picked by its
        // 60 units per value.
        const auto releasedRange = [&]
        {
            return row.unitsPerValue > 1.0 ? std::pair{snapshot.getSeqNoteMin(), snapshot.getSeqNoteMax()}
                                           : std::pair{snapshot.getSeqVelocityMin(), snapshot.getSeqVelocityMax()};
        };
        // Presses RANDOM with a fresh generator of the seed and reads the eight steps back in
        // whole units.
        const auto pressRandom = [&]
        {
            juce::Random seeded (seed);
            const KVStepRandomizer::ScopedGenerator generator (seeded);
            click (panel.find<juce::Button> (row.button));
            std::array<int, 8> steps{};
            for (int i = 0; i < 8; ++i)
                steps[(size_t)i] = juce::roundToInt (panel.knob (row.knobs, i).getValue() * row.unitsPerValue);
            return steps;
        };

        // Pitch: the maximum goes from 12 to 4, leaving -12..4. Velocity: the minimum goes from 1
        // to 40, leaving 40..127. Both are released, so the processor holds these ranges.
        mouse.press (slider, pointOf (slider, row.released.from));
        mouse.drag (slider, pointOf (slider, row.released.to));
        mouse.release (slider, pointOf (slider, row.released.to));
        dispatchMessages();
        panel.editor->refreshControlsFromProcessor();
        const auto [lowest, highest] = releasedRange();

        // Pitch: the minimum goes from -12 to 0, showing 0..4. Velocity: the maximum goes from 127
        // to 60, showing 40..60. Both stay held.
        mouse.press (slider, pointOf (slider, row.held.from));
        mouse.drag (slider, pointOf (slider, row.held.to));
        dispatchMessages();
        ASSERT_TRUE (slider.isMouseButtonDown());
        const auto draggedLowest = juce::roundToInt (slider.getMinValue());
        const auto draggedHighest = juce::roundToInt (slider.getMaxValue());
        // If the two ranges drew the same steps with this seed, the test could not tell which
        // range RANDOM used.
        ASSERT_NE (drawsIn (draggedLowest, draggedHighest), drawsIn (lowest, highest))
            << "the dragged range " << draggedLowest << ".." << draggedHighest << " must draw other steps than "
            << lowest << ".." << highest;

        // While the thumb is held, RANDOM uses the released range the processor holds.
        EXPECT_EQ (pressRandom(), drawsIn (lowest, highest))
            << "drawn from " << lowest << ".." << highest << ", not from the dragged " << draggedLowest << ".."
            << draggedHighest;

        // Released, the dragged range is the one RANDOM uses.
        mouse.release (slider, pointOf (slider, row.held.to));
        // No refresh comes after this release: the release alone must write the range.
        dispatchMessages();
        EXPECT_EQ (releasedRange(), std::pair (draggedLowest, draggedHighest));
        // Now RANDOM draws from the range that was dragged.
        EXPECT_EQ (pressRandom(), drawsIn (draggedLowest, draggedHighest));
    }
}

TEST_F (SequencerControls, ResetAllSendsTheInitPatchAndForgetsThePreset)
{
    // The INIT values in the order they reach the host; the SEQ2 steps' 0.5714286 (velocity
    // 100) is stored on their 0.01 grid as 0.57.
    Sends expected;
    // Ids already listed, so the default loop below skips them.
    std::set<juce::String> named;
    const auto add = [&] (const juce::String& id, double value)
    {
        expected = expected + edit (id, value);
        named.insert (id);
    };
    // Builds an id such as family ("rhythm", 3, "_division"), which gives "rhythm3_division".
    const auto family = [] (const char* prefix, int n, const char* suffix = "")
    { return juce::String (prefix) + juce::String (n) + suffix; };

    add ("scale_root", 0);
    add ("quantize_mode", 0);
    for (const auto* vco : {"vco1", "vco2"})
    {
        const juce::String v (vco);
        const bool first = v == "vco1";
        add (v + "_wave", 0);
        add (v + "_tune", 0);
        add (v + "_main", 0.5);
        add (v + "_sub1_div", 2);
        add (v + "_pitch_eg_decay", 0.03);
        add (v + "_sub1_level", first ? 0.72 : 0.42);
        // VCO2's sub2 division is 0 at INIT. The test sets it to 1 below, so the reset must turn
        // hard sync off.
        add (v + "_sub2_div", first ? 3 : 0);
        add (v + "_sub2_level", 0);
    }
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, double>>{
             {"filter_cutoff", 7000},   {"filter_resonance", 0}, {"filter_drive", 1},  {"warmth", 0},
             {"warmth_character", 0},   {"tube_gain", 0},        {"vcf_eg_amount", 0}, {"vcf_attack", 0.0005},
             {"vcf_decay", 0.18},       {"vca_attack", 0.0005},  {"vca_decay", 0.24},  {"vca_lpg_blend", 0},
             {"lpg_material", 1},       {"master_volume", 1},    {"manual_play", 0},   {"manual_tempo", 120},
             {"seq_octave_range", 0},   {"seq_note_min", -12},   {"seq_note_max", 12}, {"seq_velocity_min", 1},
             {"seq_velocity_max", 127}, {"seq_pitch_mod", 0}})
        add (id, value);
    for (int n = 1; n <= 8; ++n)
    {
        add (family ("seq_probability", n), 100);
        add (family ("seq_ratchet", n), 1);
        add (family ("seq_slide", n), 0);
    }
    for (int n = 1; n <= 8; ++n)
    {
        add (family ("seq1_step", n), 0);
        add (family ("seq2_step", n), 0.57);
    }
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, double>>{{"seq1_length", 8},
                                                                                         {"seq2_length", 8},
                                                                                         {"seq1_direction", 0},
                                                                                         {"seq2_direction", 0},
                                                                                         {"seq1_assign_osc", 1},
                                                                                         {"seq1_assign_sub1", 0},
                                                                                         {"seq1_assign_sub2", 0},
                                                                                         {"seq2_assign_osc", 1},
                                                                                         {"seq2_assign_sub1", 0},
                                                                                         {"seq2_assign_sub2", 0}})
        add (id, value);
    // The division for rhythm n is divisions[n - 1], so rhythm 4 and rhythm 5 both get 5.
    const int divisions[] = {1, 2, 3, 5, 5, 7, 8, 11};
    for (int n = 1; n <= 8; ++n)
    {
        add (family ("rhythm", n, "_division"), divisions[n - 1]);
        add (family ("rhythm", n, "_to_seq1"), n == 1 ? 1 : 0);
        add (family ("rhythm", n, "_to_seq2"), n == 1 ? 1 : 0);
    }
    const double lfoRates[] = {0.56, 0.3, 0.42, 0.68};
    for (int n = 1; n <= 4; ++n)
    {
        add (family ("lfo", n, "_rate"), lfoRates[n - 1]);
        add (family ("lfo", n, "_sync"), 0);
        add (family ("lfo", n, "_wave"), 0);
    }
    for (const auto& [id, value] :
         std::initializer_list<std::pair<const char*, double>>{{"lfo_mode", 0},          {"sh_rate", 0.48},
                                                               {"sh_sync", 1},           {"sh_slew", 0.08},
                                                               {"sh_loop", 0},           {"sh_loop_length", 0},
                                                               {"sh2_rate", 0.64},       {"sh2_sync", 1},
                                                               {"sh2_slew", 0.18},       {"sh2_loop", 0},
                                                               {"sh2_loop_length", 0},   {"trig_repeat", 0},
                                                               {"trig_repeat_rate", 1},  {"trig_burst", 0},
                                                               {"trig_burst_count", 3},  {"trig_burst_rate", 2},
                                                               {"trig_flam", 0},         {"trig_flam_time", 18},
                                                               {"trig_flam_level", 0.7}, {"trig_echo", 0},
                                                               {"trig_echo_time", 0},    {"trig_echo_feedback", 0.45}})
        add (id, value);
    for (int n = 1; n <= 8; ++n)
    {
        add (family ("patch", n, "_source"), 0);
        add (family ("patch", n, "_destination"), 0);
        add (family ("patch", n, "_amount"), 0);
    }
    // A parameter the INIT list does not name goes to its default, in host order, before DAW sync.
    for (const auto& ref : KVParameterOrders::host)
    {
        const auto id = KVQuorbelAudioProcessor::parameterId (ref);
        if (id != "daw_sync" && named.count (id) == 0)
            add (id, parameterRow (ref.row).defaultAt (ref.index));
    }
    add ("daw_sync", 1);
    // Three sends per parameter, so every parameter must appear exactly once. A parameter missing
    // from the list, or listed twice, changes the count.
    ASSERT_EQ (expected.size(), (size_t)numParameters * 3u);

    Panel panel;
    auto& processor = panel.processor;
    auto& editor = *panel.editor;
    // Each setting is moved away from INIT: hard sync on, DAW sync off, length 5 and note range
    // 3..9. A preset name is also set and shown in the box.
    processor.setParameterById ("vco2_sub2_div", 1.0f); // hard sync on
    processor.setParameterById ("daw_sync", 0.0f);
    processor.setParameterById ("seq1_length", 5.0f);
    processor.setParameterPairById ("seq_note_min", 3.0f, "seq_note_max", 9.0f);
    processor.setCurrentPresetName ("My Kick");
    auto& presetBox = panel.find<juce::ComboBox> ("userPresetBox");
    presetBox.addItem ("My Kick", 1);
    presetBox.setSelectedId (1, juce::dontSendNotification);
    // One tick brings the editor up to date, and the hard sync switch confirms it.
    editor_test::playAndTick (panel.playing, editor);
    ASSERT_TRUE (panel.find<juce::Button> ("hardSyncSwitch").getToggleState());

    juce::MemoryBlock stateWithName;
    // Saved while the preset has a name, for the size check after the reset.
    processor.getStateInformation (stateWithName);

    // The reset is one click, and every send it makes is recorded.
    const auto sends = panel.record ([&] { click (panel.find<juce::Button> ("resetAllButton")); });

    // The whole INIT list, in order, with nothing more.
    EXPECT_EQ (sends, expected);
    // The preset box shows no selection after the reset.
    EXPECT_EQ (presetBox.getSelectedId(), 0);
    EXPECT_TRUE (processor.getCurrentPresetName().isEmpty());
    juce::MemoryBlock stateAfterReset;
    processor.getStateInformation (stateAfterReset);
    // The state saved after the reset must be smaller by exactly the UTF-8 bytes of the name, 7
    // for "My Kick".
    EXPECT_EQ (stateAfterReset.getSize() + juce::String ("My Kick").getNumBytesAsUTF8(), stateWithName.getSize())
        << "a state saved afterwards carries no preset name";

    // The controls show INIT at once, without waiting for the next tick.
    EXPECT_FALSE (panel.find<juce::Button> ("hardSyncSwitch").getToggleState());
    // The controls show INIT right after the click: DAW sync on, length 8, pitch range -12..+12,
    // pitch steps 0 and velocity steps 100.
    EXPECT_TRUE (panel.find<juce::Button> ("dawSyncToggle").getToggleState());
    EXPECT_EQ (panel.find<juce::ComboBox> ("seq1LengthBox").getSelectedId(), 8);
    EXPECT_EQ (panel.find<juce::Label> ("pitchRangeValueLabel").getText(), "-12 ... +12 st");
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (panel.knob ("pitchStepKnobs", i).getValue(), 0.0) << i;
        EXPECT_EQ (panel.knob ("velocityStepKnobs", i).getValue(), 100.0) << i;
    }
}

TEST_F (SequencerControls, TwoNextPressesWithinOneBlockAdvanceOneStep)
{
    Panel panel;
    auto& processor = panel.processor;
    processor.setParameterById ("daw_sync", 0.0f); // PLAY is off: the clock stands still
    // Runs the processor briefly before the pulse counts are read.
    panel.playing.play (0.05);

    // The length of one block in seconds, blockSize / sampleRate. Playing this long processes one
    // block.
    const auto oneBlock = (double)editor_test::PlayingProcessor::blockSize / editor_test::PlayingProcessor::sampleRate;
    // The pulse count of sequencer 0 or 1, read from the snapshot.
    const auto pulses = [&] (int sequencer) { return processor.getSnapshot().getSeqPulseCount (sequencer); };

    for (const auto& [button, sequencer] :
         {std::pair<const char*, int> ("seq1NextButton", 0), std::pair<const char*, int> ("seq2NextButton", 1)})
    {
        SCOPED_TRACE (button);
        const auto before = pulses (sequencer);
        const auto otherBefore = pulses (1 - sequencer);
        // Read before the presses. After the next block, SEQ1's displayed step should be one
        // further on, wrapping at 8.
        const auto stepBefore = processor.getSnapshot().getSeq1DisplayedStep();

        // Two presses before any block runs. They must count as one advance, not two.
        click (panel.find<juce::Button> (button));
        click (panel.find<juce::Button> (button));
        panel.playing.play (oneBlock);
        // One pulse for the pressed sequencer, and none for the other.
        EXPECT_EQ (pulses (sequencer), before + 1);
        EXPECT_EQ (pulses (1 - sequencer), otherBefore) << "the other sequencer stays";
        if (sequencer == 0)
        {
            // The displayed step moves by one and wraps from 7 to 0 with the length of 8.
            EXPECT_EQ (processor.getSnapshot().getSeq1DisplayedStep(), (stepBefore + 1) % 8);
        }

        // A second block brings no further pulse, so no request is left over from the second
        // press.
        panel.playing.play (oneBlock);
        EXPECT_EQ (pulses (sequencer), before + 1) << "nothing left pending";
    }
}
