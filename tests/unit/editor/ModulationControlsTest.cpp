// The trigger-effect, sample-and-hold, rhythm and patch-bay controls in a real editor:
// what each user action sends to the host (ids, plain values and gestures, in order),
// what it leaves in the snapshot and the requests it raises, the texts the controls
// show, and that building the window and its refresh send nothing.

#include "ControlDriver.h"
#include "EditorTestSupport.h"

#include <functional>

using namespace editor_test;

namespace
{
// A bare editor over a processor that is prepared but never fed blocks, so nothing changes unless
// a test drives it. Members are built in declaration order, which makes the temporary home first.
// They are destroyed in reverse, so the editor goes before the spy and the processor it refers to.
struct Window
{
    Window()
    {
        processor.prepareToPlay (48000.0, 480);
        // The spy is attached before the editor exists, so anything the editor sent while being
        // built would be recorded; every test clears it before the action it measures.
        spy = std::make_unique<SendSpy> (processor);
        editor = std::make_unique<KVQuorbelAudioProcessorEditor> (processor);
    }

    template<typename Control>
    Control& find (const juce::String& id)
    {
        return control<Control> (*editor, id);
    }

    // These shortcuts go through control, which throws std::runtime_error when the id is missing
    // or names a control of another type, failing the case.
    juce::Slider& knob (const juce::String& id) { return find<juce::Slider> (id); }
    juce::Button& button (const juce::String& id) { return find<juce::Button> (id); }
    juce::ComboBox& box (const juce::String& id) { return find<juce::ComboBox> (id); }

    // Returned by reference, so the request flags read and cleared here are the processor's own.
    KVParameterSnapshot& snapshot() { return processor.getSnapshot(); }

    // Whether the source's capture or restart request is raised; reading consumes it,
    // as the audio thread would.
    bool takeCapture (int source) { return snapshot().sampleHold[source].captureRequest.exchange (false); }
    bool takeRestart (int source) { return snapshot().sampleHold[source].restartRequest.exchange (false); }

    // Clears both sources' capture and restart flags. A request raised while arranging a case,
    // such as turning LOOP on before turning it off, is then not taken for one raised by the
    // action under test.
    void forgetRequests()
    {
        for (int source : {0, 1})
        {
            takeCapture (source);
            takeRestart (source);
        }
    }

    controls_test::ScopedTemporaryHome home;
    KVQuorbelAudioProcessor processor;
    std::unique_ptr<SendSpy> spy;
    std::unique_ptr<KVQuorbelAudioProcessorEditor> editor;
};

// Concatenates expected send lists in the given order, so several gestures in a row can be
// compared with one vector; no parts give an empty vector.
std::vector<std::string> joined (std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}
} // namespace

TEST (ModulationControls, EachActionSendsItsParameterInOneGestureAndStoresTheSnapshot)
{
    // One case. arrange runs before the spy and the requests are cleared, so its sends are not
    // counted. act is the measured user action, sends is the whole expected host traffic in order,
    // and check inspects snapshot, requests and texts afterwards.
    struct Row
    {
        const char* action;
        std::function<void (Window&)> arrange;
        std::function<void (Window&)> act;
        std::vector<std::string> sends;
        std::function<void (Window&)> check;
    };

    const auto nothing = [] (Window&) {};

    // Box item ids are one above the value sent, and no selection (id 0) also sends 0. Past the
    // source gap (ids 13 to 16) and the destination gap (id 18), items still send their id minus
    // one: id 17 sends 16 and id 19 sends 18.
    const Row rows[] = {
        {"SYNC on a synced S&H 1 turns it free, the rate text switches to hertz at once", nothing,
         [] (Window& w) { click (w.button ("sh1SyncButton")); }, gesture ("sh_sync", "0"),
         [] (Window& w)
         {
             // S&H 1's parameters have no number in their ids (sh_sync) while S&H 2's use sh2_. No
             // timer tick runs here, so the click itself must retext the rate knob: the INIT rate
             // 0.48 reads 1/2 synced and 0.55 Hz free.
             EXPECT_FALSE (w.snapshot().getShSync());
             EXPECT_EQ (w.button ("sh1SyncButton").getButtonText(), "FREE");
             EXPECT_EQ (shownText (w.knob ("sh1RateKnob")), "0.55 Hz");
         }},
        {"SYNC on a free S&H 2 syncs it again",
         [] (Window& w)
         {
             // The host turns sync off, then the snapshot is pulled and the editor refreshed, so
             // the button already shows FREE and the click turns it back on; without the refresh
             // the click would start from SYNC and send 0.
             setParameter (w.processor, "sh2_sync", 0.0f);
             w.processor.pullParameterSnapshot();
             w.editor->timerCallback();
         },
         [] (Window& w) { click (w.button ("sh2SyncButton")); }, gesture ("sh2_sync", "1"),
         [] (Window& w)
         {
             EXPECT_TRUE (w.snapshot().getSh2Sync());
             EXPECT_EQ (w.button ("sh2SyncButton").getButtonText(), "SYNC");
             EXPECT_EQ (shownText (w.knob ("sh2RateKnob")), "1/4T");
         }},
        {"LOOP off to on raises one capture request", nothing, [] (Window& w) { click (w.button ("sh1LoopButton")); },
         gesture ("sh_loop", "1"),
         [] (Window& w)
         {
             EXPECT_TRUE (w.snapshot().getShLoop());
             // Only source 0's capture flag is raised by S&H 1's LOOP; source 1 stays clear.
             EXPECT_TRUE (w.takeCapture (0));
             EXPECT_FALSE (w.takeCapture (1));
         }},
        {"LOOP on to off raises none", [] (Window& w) { click (w.button ("sh1LoopButton")); },
         [] (Window& w) { click (w.button ("sh1LoopButton")); }, gesture ("sh_loop", "0"),
         [] (Window& w)
         {
             // The arrange click's capture request was cleared by forgetRequests, so false here
             // means turning LOOP off raised none of its own.
             EXPECT_FALSE (w.snapshot().getShLoop());
             EXPECT_FALSE (w.takeCapture (0));
         }},
        {"S&H 2 LOOP off to on captures S&H 2 only", nothing, [] (Window& w) { click (w.button ("sh2LoopButton")); },
         gesture ("sh2_loop", "1"),
         [] (Window& w)
         {
             EXPECT_TRUE (w.takeCapture (1));
             EXPECT_FALSE (w.takeCapture (0));
         }},
        {"loop length 3 from 8 stores 3 steps, sends index 2 and restarts the loop", nothing,
         [] (Window& w) { pick (w.box ("sh1LoopLengthBox"), 3); }, gesture ("sh_loop_length", "2"),
         [] (Window& w)
         {
             // Loop length items send id minus one: id 1 is the INIT length 8, id 3 stores 3
             // steps, and id 4 (S&H 2 below) stores 2.
             EXPECT_EQ (w.snapshot().getShLoopLength(), 3);
             // A changed length raises a restart request for that source.
             EXPECT_TRUE (w.takeRestart (0));
         }},
        {"loop length 3 when the host already set 3 (box not yet refreshed) requests no restart",
         [] (Window& w)
         {
             // Value 2 already stores 3 steps in the snapshot, while the box, with no timer tick,
             // still shows id 1. The restart follows the stored length, so picking 3 sends the
             // same value again but raises no restart.
             setParameter (w.processor, "sh_loop_length", 2.0f);
             w.processor.pullParameterSnapshot();
             // If the box had already followed the host, picking 3 would be no change of the box
             // and the case would test nothing, so the case stops here.
             ASSERT_EQ (w.box ("sh1LoopLengthBox").getSelectedId(), 1);
         },
         [] (Window& w) { pick (w.box ("sh1LoopLengthBox"), 3); }, gesture ("sh_loop_length", "2"),
         [] (Window& w)
         {
             EXPECT_EQ (w.snapshot().getShLoopLength(), 3);
             EXPECT_FALSE (w.takeRestart (0));
         }},
        {"S&H 2 loop length 2 sends index 3", nothing, [] (Window& w) { pick (w.box ("sh2LoopLengthBox"), 4); },
         gesture ("sh2_loop_length", "3"),
         [] (Window& w)
         {
             EXPECT_EQ (w.snapshot().getSh2LoopLength(), 2);
             EXPECT_TRUE (w.takeRestart (1));
             // Only S&H 2's restart flag is set.
             EXPECT_FALSE (w.takeRestart (0));
         }},
        {"patch source S&H 2 (id 19)", nothing, [] (Window& w) { pick (w.box ("patchSourceBoxes[0]"), 19); },
         gesture ("patch1_source", "18"), [] (Window& w) { EXPECT_EQ (w.snapshot().getPatchSource (0), 18); }},
        {"patch source MOD WHEEL (id 17), past the LFO gap", nothing,
         [] (Window& w) { pick (w.box ("patchSourceBoxes[4]"), 17); }, gesture ("patch5_source", "16"),
         [] (Window& w) { EXPECT_EQ (w.snapshot().getPatchSource (4), 16); }},
        {"patch destination FLAM TIME (id 41)", nothing,
         [] (Window& w) { pick (w.box ("patchDestinationBoxes[2]"), 41); }, gesture ("patch3_destination", "40"),
         [] (Window& w) { EXPECT_EQ (w.snapshot().getPatchDestination (2), 40); }},
        {"patch destination TUBE GAIN (id 19), past the master-volume gap", nothing,
         [] (Window& w) { pick (w.box ("patchDestinationBoxes[6]"), 19); }, gesture ("patch7_destination", "18"),
         [] (Window& w) { EXPECT_EQ (w.snapshot().getPatchDestination (6), 18); }},
        {"patch destination OFF after FLAM TIME", [] (Window& w) { pick (w.box ("patchDestinationBoxes[7]"), 41); },
         [] (Window& w) { pick (w.box ("patchDestinationBoxes[7]"), 1); }, gesture ("patch8_destination", "0"),
         [] (Window& w) { EXPECT_EQ (w.snapshot().getPatchDestination (7), 0); }},
        {"patch source cleared (no selection) is off", [] (Window& w) { pick (w.box ("patchSourceBoxes[1]"), 5); },
         [] (Window& w) { pick (w.box ("patchSourceBoxes[1]"), 0); }, gesture ("patch2_source", "0"),
         [] (Window& w) { EXPECT_EQ (w.snapshot().getPatchSource (1), 0); }},
        {"patch amount typed -25%", nothing, [] (Window& w) { type (w.knob ("patchAmountKnobs[1]"), "-25%"); },
         gesture ("patch2_amount", "-0.25"),
         [] (Window& w)
         {
             // Patch amounts are read as percentages: -25% becomes -0.25 and shows back as the
             // same signed text.
             EXPECT_FLOAT_EQ (w.snapshot().getPatchAmount (1), -0.25f);
             EXPECT_EQ (shownText (w.knob ("patchAmountKnobs[1]")), "-25%");
         }},
        {"patch amount typed junk reads 0",
         [] (Window& w) { w.knob ("patchAmountKnobs[3]").setValue (0.42, juce::sendNotificationSync); },
         [] (Window& w) { type (w.knob ("patchAmountKnobs[3]"), "abc"); }, gesture ("patch4_amount", "0"),
         [] (Window& w)
         {
             // Text with no number reads as 0. The arrange step set 0.42 first, so the junk entry
             // is a real change and is sent. Zero is shown with a plus sign.
             EXPECT_EQ (w.snapshot().getPatchAmount (3), 0.0f);
             EXPECT_EQ (shownText (w.knob ("patchAmountKnobs[3]")), "+0%");
         }},
        {"patch amount typed 300 stops at +100%", nothing,
         [] (Window& w) { type (w.knob ("patchAmountKnobs[0]"), "300"); }, gesture ("patch1_amount", "1"),
         [] (Window& w) { EXPECT_EQ (shownText (w.knob ("patchAmountKnobs[0]")), "+100%"); }},
        // The knob's own interval snaps first; without it the handler's rounding shows:
        // halves away from zero, where roundToInt would give 2 and 4.
        {"rhythm division 2.5 rounds up to 3",
         [] (Window& w) { w.knob ("rhythmDivisionKnobs[0]").setRange (1.0, 16.0, 0.0); },
         [] (Window& w) { w.knob ("rhythmDivisionKnobs[0]").setValue (2.5, juce::sendNotificationSync); },
         gesture ("rhythm1_division", "3"), [] (Window& w) { EXPECT_EQ (w.snapshot().getRhythmDivision (0), 3); }},
        {"rhythm division 4.5 rounds up to 5",
         [] (Window& w) { w.knob ("rhythmDivisionKnobs[3]").setRange (1.0, 16.0, 0.0); },
         [] (Window& w) { w.knob ("rhythmDivisionKnobs[3]").setValue (4.5, juce::sendNotificationSync); },
         gesture ("rhythm4_division", "5"), [] (Window& w) { EXPECT_EQ (w.snapshot().getRhythmDivision (3), 5); }},
        {"rhythm 1 to SEQ 1 off", nothing, [] (Window& w) { click (w.button ("rhythmToSeq1Buttons[0]")); },
         gesture ("rhythm1_to_seq1", "0"), [] (Window& w) { EXPECT_FALSE (w.snapshot().getRhythmToSeq1 (0)); }},
        {"rhythm 8 to SEQ 2 on", nothing, [] (Window& w) { click (w.button ("rhythmToSeq2Buttons[7]")); },
         gesture ("rhythm8_to_seq2", "1"), [] (Window& w) { EXPECT_TRUE (w.snapshot().getRhythmToSeq2 (7)); }},
        {"FLAM on", nothing, [] (Window& w) { click (w.button ("flamButton")); }, gesture ("trig_flam", "1"),
         [] (Window& w) { EXPECT_TRUE (w.snapshot().getTrigFlam()); }},
        {"FLAM TIME 25.3 ms", nothing,
         [] (Window& w) { w.knob ("flamTimeKnob").setValue (25.3, juce::sendNotificationSync); },
         gesture ("trig_flam_time", "25.3"),
         [] (Window& w)
         {
             // EXPECT_NEAR because 25.3 is not exact as a float; the text keeps one decimal.
             EXPECT_NEAR (w.snapshot().getTrigFlamTime(), 25.3f, 1.0e-4f);
             EXPECT_EQ (shownText (w.knob ("flamTimeKnob")), "25.3 ms");
         }},
        {"FLAM LEVEL typed 50 goes to the top of its range", nothing,
         [] (Window& w) { type (w.knob ("flamLevelKnob"), "50"); }, gesture ("trig_flam_level", "1"),
         [] (Window& w) { EXPECT_EQ (shownText (w.knob ("flamLevelKnob")), "100%"); }},
        {"S&H 1 SLEW typed 0.5", nothing, [] (Window& w) { type (w.knob ("sh1SlewKnob"), "0.5"); },
         gesture ("sh_slew", "0.5"),
         [] (Window& w)
         {
             // Slew and flam level read typed text as a plain fraction, not a percentage: 0.5
             // stores 0.5 and shows 50%, and 50 on the flam level clamps to its top of 1.
             EXPECT_FLOAT_EQ (w.snapshot().getShSlew(), 0.5f);
             EXPECT_EQ (shownText (w.knob ("sh1SlewKnob")), "50%");
         }},
        {"S&H 2 RATE double-click returns to 0.64",
         [] (Window& w) { w.knob ("sh2RateKnob").setValue (0.2, juce::sendNotificationSync); },
         [] (Window& w) { doubleClick (w.knob ("sh2RateKnob")); }, gesture ("sh2_rate", "0.64"),
         [] (Window& w) { EXPECT_FLOAT_EQ (w.snapshot().getSh2Rate(), 0.64f); }},
    };

    // Each case gets a fresh Window, so toggles, requests or range changes left by one row never
    // reach the next.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.action);
        Window w;
        row.arrange (w);
        w.spy->clear();
        w.forgetRequests();

        row.act (w);

        // The sends must match in count and order, so an extra, missing or doubled gesture fails
        // the case.
        EXPECT_EQ (w.spy->sends(), row.sends);
        row.check (w);
    }
}

TEST (ModulationControls, EveryClickIsAnEditOfItsOwnAndRequestsStayOneShot)
{
    // Three clicks are three edits; the two turns on raise the one capture flag, which acts once.
    Window w;
    // Sends from building the editor and any INIT requests are dropped before counting.
    w.spy->clear();
    w.forgetRequests();

    click (w.button ("sh1LoopButton"));
    click (w.button ("sh1LoopButton"));
    click (w.button ("sh1LoopButton"));

    // Each click is a gesture of its own, not merged with its neighbours into one edit.
    EXPECT_EQ (w.spy->sends(), joined ({gesture ("sh_loop", "1"), gesture ("sh_loop", "0"), gesture ("sh_loop", "1")}));
    EXPECT_TRUE (w.takeCapture (0));
    // The request is a flag, not a count: the second turn on found it already set, and the first
    // take emptied it.
    EXPECT_FALSE (w.takeCapture (0));
}

TEST (ModulationControls, KnobsShowTheirValuesInTheirOwnTexts)
{
    Window w;
    struct Case
    {
        const char* knob;
        double value;
        const char* text;
    };
    // getTextFromValue formats any value without moving the knob. The S&H 1 rate of 0.48 reads as
    // a division because sync is on at INIT.
    const Case cases[] = {
        {"flamTimeKnob", 18.0, "18.0 ms"},      {"flamTimeKnob", 3.0, "3.0 ms"},
        {"flamTimeKnob", 80.0, "80.0 ms"},      {"flamLevelKnob", 0.7, "70%"},
        {"flamLevelKnob", 0.1, "10%"},          {"sh1SlewKnob", 0.08, "8%"},
        {"sh2SlewKnob", 0.18, "18%"},           {"sh1RateKnob", 0.48, "1/2"},
        {"sh2RateKnob", 0.64, "1/4T"},          {"patchAmountKnobs[0]", 0.0, "+0%"},
        {"patchAmountKnobs[5]", 0.42, "+42%"},  {"patchAmountKnobs[7]", -0.3, "-30%"},
        {"rhythmDivisionKnobs[2]", 11.0, "11"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (w.knob (c.knob).getTextFromValue (c.value), c.text) << c.knob << " at " << c.value;

    // Exactly the text, with no suffix added by the framework after a text of the knob's own.
    for (const auto* id :
         {"flamLevelKnob", "sh1RateKnob", "sh2RateKnob", "sh1SlewKnob", "sh2SlewKnob", "patchAmountKnobs[0]"})
        EXPECT_TRUE (w.knob (id).getTextValueSuffix().isEmpty()) << id;

    // The initial texts, from the INIT values.
    EXPECT_EQ (shownText (w.knob ("sh1RateKnob")), "1/2");
    EXPECT_EQ (shownText (w.knob ("sh2RateKnob")), "1/4T");
    EXPECT_EQ (shownText (w.knob ("flamTimeKnob")), "18.0 ms");
    EXPECT_EQ (shownText (w.knob ("flamLevelKnob")), "70%");
    EXPECT_EQ (shownText (w.knob ("patchAmountKnobs[4]")), "+0%");

    // Double-click values (also applied on an Alt-click).
    const std::pair<const char*, double> doubleClickValues[] = {
        {"flamTimeKnob", 18.0}, {"flamLevelKnob", 0.7}, {"sh1RateKnob", 0.48},        {"sh2RateKnob", 0.64},
        {"sh1SlewKnob", 0.08},  {"sh2SlewKnob", 0.18},  {"patchAmountKnobs[3]", 0.0},
    };
    for (const auto& [id, value] : doubleClickValues)
    {
        EXPECT_TRUE (w.knob (id).isDoubleClickReturnEnabled()) << id;
        EXPECT_DOUBLE_EQ (w.knob (id).getDoubleClickReturnValue(), value) << id;
    }
    EXPECT_FALSE (w.knob ("rhythmDivisionKnobs[0]").isDoubleClickReturnEnabled());
}

TEST (ModulationControls, BuildingTheWindowAndRefreshingItSendNothingWhileHostChangesShow)
{
    // PlayingProcessor feeds blocks under a playing host transport, so each refresh runs with the
    // display driven by real audio, the case where a refresh could echo values back to the host.
    PlayingProcessor playing;
    controls_test::ScopedTemporaryHome home;
    // Attached before the editor is built, so any send from construction or the first ticks is
    // caught.
    SendSpy spy (playing.processor);

    KVQuorbelAudioProcessorEditor editor (playing.processor);
    // Three ticks, each after 50 ms of audio.
    playAndTick (playing, editor, 3);
    EXPECT_EQ (spy.sends(), std::vector<std::string>{});

    // Host automation reaches the controls at the next tick, and nothing is echoed back.
    const std::pair<const char*, float> automation[] = {
        {"trig_flam", 1.0f},       {"trig_flam_time", 42.5f},
        {"sh_sync", 0.0f},         {"sh2_loop", 1.0f},
        {"sh2_loop_length", 2.0f}, {"rhythm5_division", 9.0f},
        {"patch1_source", 17.0f},  {"patch1_destination", 40.0f},
        {"patch1_amount", 0.42f},  {"patch2_destination", 17.0f},
    };
    // setParameter acts as the host and takes plain values: 2 is a loop-length index and 17 a
    // destination value, not a box id.
    for (const auto& [id, value] : automation)
        setParameter (playing.processor, id, value);
    // Only the refresh ticks that follow are counted.
    spy.clear();
    // Unlike the Window tests, no pullParameterSnapshot is called here; the ticks play audio
    // before each refresh.
    playAndTick (playing, editor, 2);
    EXPECT_EQ (spy.sends(), std::vector<std::string>{});

    EXPECT_TRUE (control<juce::Button> (editor, "flamButton").getToggleState());
    EXPECT_EQ (shownText (control<juce::Slider> (editor, "flamTimeKnob")), "42.5 ms");
    EXPECT_EQ (control<juce::Button> (editor, "sh1SyncButton").getButtonText(), "FREE");
    EXPECT_EQ (shownText (control<juce::Slider> (editor, "sh1RateKnob")), "0.55 Hz");
    EXPECT_TRUE (control<juce::Button> (editor, "sh2LoopButton").getToggleState());
    // Loop length value 2 shows as 3, the same mapping as picking item id 3.
    EXPECT_EQ (control<juce::ComboBox> (editor, "sh2LoopLengthBox").getText(), "3");
    EXPECT_EQ (shownText (control<juce::Slider> (editor, "rhythmDivisionKnobs[4]")), "9");
    // Source value 17 is item id 18, S&H 1, one below S&H 2's id 19.
    EXPECT_EQ (control<juce::ComboBox> (editor, "patchSourceBoxes[0]").getText(), "S&H 1");
    EXPECT_EQ (control<juce::ComboBox> (editor, "patchDestinationBoxes[0]").getText(), "FLAM TIME");
    EXPECT_EQ (shownText (control<juce::Slider> (editor, "patchAmountKnobs[0]")), "+42%");
    // Master volume, not offered by the box, shows no item.
    EXPECT_EQ (control<juce::ComboBox> (editor, "patchDestinationBoxes[1]").getSelectedId(), 0);
}

TEST (ModulationControls, RepeatBurstAndEchoAreNeverOnThePanel)
{
    Window w;
    // findControl walks the whole component tree, so null means the control is nowhere on the
    // panel, not merely hidden.
    for (const auto* id : {"repeatButton", "repeatRateBox", "repeatRateLabel", "burstButton", "burstCountKnob",
                           "burstCountLabel", "burstRateBox", "burstRateLabel", "echoButton", "echoTimeBox",
                           "echoTimeLabel", "echoFeedbackKnob", "echoFeedbackLabel"})
        EXPECT_EQ (findControl (*w.editor, id), nullptr) << id;

    EXPECT_TRUE (w.button ("flamButton").isVisible());
    EXPECT_TRUE (w.knob ("flamTimeKnob").isVisible());
    EXPECT_EQ (w.button ("flamButton").findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffff6717));

    // The boxes list exactly the items of their tables.
    EXPECT_EQ (w.box ("patchSourceBoxes[0]").getNumItems(), 15);
    // The counts follow from the gaps: 19 source ids less 4 give 15, and 41 destination ids less 5
    // give 36.
    EXPECT_EQ (w.box ("patchDestinationBoxes[0]").getNumItems(), 36);
    EXPECT_EQ (w.box ("sh1LoopLengthBox").getNumItems(), 4);
    // indexOfItemId returns -1 for an id the box does not hold.
    for (int gap : {13, 14, 15, 16})
        EXPECT_EQ (w.box ("patchSourceBoxes[3]").indexOfItemId (gap), -1) << gap;
    for (int gap : {18, 21, 22, 23, 24})
        EXPECT_EQ (w.box ("patchDestinationBoxes[3]").indexOfItemId (gap), -1) << gap;
}

TEST (ModulationControls, UnshownTriggerEffectsSendTheirEditsAndFollowTheHost)
{
    Window w;
    // findUnshownTriggerControl reaches controls the editor keeps off the panel, which findControl
    // cannot find.
    const auto unshown = [&w] (const char* id) -> juce::Component&
    {
        auto* control = w.editor->findUnshownTriggerControl (id);
        EXPECT_NE (control, nullptr) << id;
        return *control;
    };
    // A dynamic_cast to a reference throws std::bad_cast if the control has another type, which
    // fails the test.
    auto& burst = dynamic_cast<juce::Button&> (unshown ("burstButton"));
    auto& burstCount = dynamic_cast<juce::Slider&> (unshown ("burstCountKnob"));
    auto& echoTime = dynamic_cast<juce::ComboBox&> (unshown ("echoTimeBox"));
    auto& echoFeedback = dynamic_cast<juce::Slider&> (unshown ("echoFeedbackKnob"));
    auto& repeatRate = dynamic_cast<juce::ComboBox&> (unshown ("repeatRateBox"));

    // Their edits reach the host like any other; the processor holds the switches off.
    click (burst);
    // Echo time item id 4 sends 3, id minus one as for the other boxes.
    pick (echoTime, 4);
    type (echoFeedback, "0.3");
    EXPECT_EQ (w.spy->sends(), joined ({gesture ("trig_burst", "1"), gesture ("trig_echo_time", "3"),
                                        gesture ("trig_echo_feedback", "0.3")}));
    // The burst edit was sent, yet the snapshot keeps burst off, while echo time is stored as
    // sent.
    EXPECT_FALSE (w.snapshot().getTrigBurst());
    EXPECT_EQ (w.snapshot().getTrigEchoTime(), 3);

    // Host changes move them at the next tick, without an echo.
    setParameter (w.processor, "trig_burst_count", 6.0f);
    setParameter (w.processor, "trig_repeat_rate", 3.0f);
    setParameter (w.processor, "trig_echo_feedback", 0.8f);
    // Window never plays blocks, so the snapshot is pulled by hand before the tick.
    w.processor.pullParameterSnapshot();
    w.spy->clear();
    w.editor->timerCallback();
    EXPECT_EQ (w.spy->sends(), std::vector<std::string>{});
    EXPECT_EQ (burstCount.getValue(), 6.0);
    // Repeat rate value 3 selects item id 4.
    EXPECT_EQ (repeatRate.getSelectedId(), 4);
    EXPECT_EQ (shownText (echoFeedback), "80%");
    EXPECT_FALSE (burst.getToggleState()) << "held off by the processor, so shown off";
}
