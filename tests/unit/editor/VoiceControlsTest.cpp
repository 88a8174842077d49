// What the voice controls send to the host. A spy on every parameter records the
// gestures and values the host hears, in order, and what the snapshot holds for that
// parameter at the moment the host hears the value: a handler that stored into the
// wrong member, or sent before storing, shows there even though the pull that follows
// repairs the snapshot.

#include "VoiceControlsFixture.h"
#include "processor/KVParameterLinks.h"

#include <cmath>
#include <map>
#include <vector>

using namespace voice_test;

namespace
{
// Listens to every processor parameter and logs begin, value and end events in the order the host
// gets them. The constructor maps each parameter id to its row and index so that value callbacks
// can read the matching snapshot entry. Its destructor removes the listeners; each test declares
// the spy after the processor it watches, so the spy is destroyed first.
class HostSpy : private juce::AudioProcessorParameter::Listener
{
public:
    enum class Kind
    {
        begin,
        value,
        end
    };

    struct Heard
    {
        Kind kind;
        juce::String id;
        double plain = 0.0;  // the value the host holds, in the parameter's units
        double stored = 0.0; // what the snapshot held for it just then
    };

    explicit HostSpy (KVQuorbelAudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        // Builds the id map from the same row and index pairs that parameterId names. refs.at then
        // finds each reported parameter whose id came from that naming, and throws for any other.
        for (int row = 0; row < numParameterRows; ++row)
            for (int index = 0; index < parameterRow ((KVParam)row).count; ++index)
                refs[KVQuorbelAudioProcessor::parameterId ({(KVParam)row, index})] = {(KVParam)row, index};

        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~HostSpy() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    std::vector<Heard> heard;

    // Gives one line per event for SCOPED_TRACE. Value lines include the snapshot's stored value,
    // so a mismatch can be read straight from the failure output.
    juce::String describe() const
    {
        juce::String text;
        for (const auto& h : heard)
            text << (h.kind == Kind::begin ? "begin "
                     : h.kind == Kind::end ? "end "
                                           : "")
                 << h.id
                 << (h.kind == Kind::value
                         ? " = " + juce::String (h.plain) + " (stored " + juce::String (h.stored) + ")"
                         : juce::String())
                 << "\n";
        return text;
    }

private:
    juce::RangedAudioParameter& parameterAt (int index) const
    {
        return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }

    // Converts the normalised value back into plain units and reads the snapshot through the row's
    // plainValue link at that same moment. Rows without a link record NaN, and near() is false for
    // NaN, so any send from such a row fails the stored check.
    void parameterValueChanged (int index, float normalised) override
    {
        auto& parameter = parameterAt (index);
        const auto ref = refs.at (parameter.getParameterID());
        const auto push = parameterLink (ref.row).plainValue;
        heard.push_back ({Kind::value, parameter.getParameterID(), parameter.convertFrom0to1 (normalised),
                          push != nullptr ? (double)push (processor.getSnapshot(), ref.index) : std::nan ("")});
    }

    // Gesture events carry only their kind and id; plain and stored keep their zero defaults.
    void parameterGestureChanged (int index, bool starting) override
    {
        heard.push_back ({starting ? Kind::begin : Kind::end, parameterAt (index).getParameterID()});
    }

    KVQuorbelAudioProcessor& processor;
    std::map<juce::String, KVParameterRef> refs;
};

struct Sent
{
    const char* id;
    double plain;
};

// arrange may be left empty. act is the single user or host action whose sends are checked, and
// expected lists those sends in order; an empty list means nothing at all may be heard.
struct HandlerCase
{
    const char* name;
    std::function<void (VoiceEditor&)> arrange; // before the spy listens
    std::function<void (VoiceEditor&)> act;
    std::vector<Sent> expected;
};

// Relative tolerance with a floor of 1: expected 2500 allows 0.025, while expected 0.015 allows
// 1e-5.
bool near (double actual, double expected)
{
    return std::abs (actual - expected) <= 1.0e-5 * std::max (1.0, std::abs (expected));
}

// Each send is one gesture around one value, and the snapshot already holds what the host gets.
void expectSends (const HostSpy& spy, const std::vector<Sent>& expected)
{
    // The size is asserted first, so the indexing below stays in range. A failure there stops the
    // check before any out-of-range read.
    SCOPED_TRACE ("heard:\n" + spy.describe());
    ASSERT_EQ (spy.heard.size(), 3 * expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& begin = spy.heard[3 * i];
        const auto& value = spy.heard[3 * i + 1];
        const auto& end = spy.heard[3 * i + 2];
        EXPECT_EQ (begin.kind, HostSpy::Kind::begin);
        EXPECT_EQ (value.kind, HostSpy::Kind::value);
        EXPECT_EQ (end.kind, HostSpy::Kind::end);
        for (const auto* h : {&begin, &value, &end})
            EXPECT_EQ (h->id, expected[i].id);
        EXPECT_TRUE (near (value.plain, expected[i].plain)) << value.plain;
        // Stored is compared with what the host got, not with the expectation, so a handler that
        // sent before storing, or stored into the wrong member, fails here.
        EXPECT_TRUE (near (value.stored, value.plain)) << value.stored;
    }
}

// Each helper returns an action bound to its arguments, so the case table can name actions before
// any fixture exists.
auto pickItem (const char* box, int itemId)
{
    return [=] (VoiceEditor& f) { pick (f.box (box), itemId); };
}

auto turnTo (const char* knob, double value)
{
    // Synchronous notification runs the knob's change handler before setValue returns, while the
    // spy is listening.
    return [=] (VoiceEditor& f) { f.knob (knob).setValue (value, juce::sendNotificationSync); };
}

auto typeInto (const char* knob, const char* text)
{
    return [=] (VoiceEditor& f) { type (f.knob (knob), text); };
}

auto doubleClickOn (const char* knob)
{
    return [=] (VoiceEditor& f) { doubleClick (f.knob (knob)); };
}

auto altClickOn (const char* knob)
{
    return [=] (VoiceEditor& f) { altClick (f.knob (knob)); };
}

auto clickOn (const char* buttonId)
{
    return [=] (VoiceEditor& f) { click (f.button (buttonId)); };
}

// Used as arrange, this runs the host change and its refresh before the spy is attached, so none
// of it is heard.
auto hostSetting (const char* id, float plainValue)
{
    return [=] (VoiceEditor& f) { f.hostSets (id, plainValue); };
}

// Left empty on purpose; the test checks whether arrange holds a target before calling it.
const std::function<void (VoiceEditor&)> nothing;

// clang-format off
const std::vector<HandlerCase> handlerCases = {
    {"ROOT E",                        nothing, pickItem ("rootBox", 5),          {{"scale_root", 4}}},
    {"ROOT with nothing selected",    hostSetting ("scale_root", 4), pickItem ("rootBox", 0), {{"scale_root", 0}}},
    {"SCALE MAJOR",                   nothing, pickItem ("scaleBox", 3),         {{"quantize_mode", 2}}},
    {"VCO 1 WAVE SAW",                nothing, pickItem ("vco1WaveBox", 3),      {{"vco1_wave", 2}}},
    {"VCO 2 WAVE SQUARE",             nothing, pickItem ("vco2WaveBox", 2),      {{"vco2_wave", 1}}},
    {"VCO 1 TUNE typed +7",           nothing, typeInto ("vco1TuneKnob", "+7"),  {{"vco1_tune", 7}}},
    {"VCO 1 + OCT at 55",             hostSetting ("vco1_tune", 55), clickOn ("vco1OctaveUpButton"), {{"vco1_tune", 60}}},
    {"VCO 1 - OCT at -60",            hostSetting ("vco1_tune", -60), clickOn ("vco1OctaveDownButton"), {}},
    {"VCO 1 - OCT at 7",              hostSetting ("vco1_tune", 7), clickOn ("vco1OctaveDownButton"), {{"vco1_tune", -5}}},
    {"VCO 2 + OCT at 60",             hostSetting ("vco2_tune", 60), clickOn ("vco2OctaveUpButton"), {}},
    {"VCO 2 - OCT at 7",              nothing, clickOn ("vco2OctaveDownButton"), {{"vco2_tune", -5}}},
    {"VCO 2 + OCT at -55",            hostSetting ("vco2_tune", -55), clickOn ("vco2OctaveUpButton"), {{"vco2_tune", -43}}},
    {"VCO 1 LEVEL to 0.3",            nothing, turnTo ("vco1LevelKnob", 0.3),    {{"vco1_main", 0.3}}},
    {"VCO 1 LEVEL typed 50",          nothing, typeInto ("vco1LevelKnob", "50"), {{"vco1_main", 1}}},
    {"VCO 1 LEVEL double-click",      nothing, doubleClickOn ("vco1LevelKnob"),  {{"vco1_main", 0.5}}},
    {"VCO 2 LEVEL double-click",      nothing, doubleClickOn ("vco2LevelKnob"),  {{"vco2_main", 0.5}}},
    {"VCO 1 EG DECAY at 0.5",         nothing, turnTo ("vco1EgDecayKnob", 0.5),  {{"vco1_pitch_eg_decay", 0.1}}},
    {"VCO 1 EG DECAY double-click",   hostSetting ("vco1_pitch_eg_decay", 0.1f), doubleClickOn ("vco1EgDecayKnob"),
                                      {{"vco1_pitch_eg_decay", 0.03}}},
    {"VCO 2 EG DECAY Alt-click",      hostSetting ("vco2_pitch_eg_decay", 0.5f), altClickOn ("vco2EgDecayKnob"),
                                      {{"vco2_pitch_eg_decay", 0.03}}},
    {"VCO 2 EG DECAY typed 1",        nothing, typeInto ("vco2EgDecayKnob", "1"), {{"vco2_pitch_eg_decay", 2}}},
    {"VCO 1 EG AMOUNT double-click",  nothing, doubleClickOn ("vco1EgAmountKnob"), {{"vco1_sub1_level", 0}}},
    {"VCO 2 EG AMOUNT to 0.3",        nothing, turnTo ("vco2EgAmountKnob", 0.3), {{"vco2_sub1_level", 0.3}}},
    {"RESERVED to 5",                 nothing, turnTo ("reservedKnob", 5),       {{"vco1_sub2_div", 5}}},
    {"RESERVED double-click",         nothing, doubleClickOn ("reservedKnob"),   {}},
    {"NOISE LEVEL to 0.3",            nothing, turnTo ("noiseLevelKnob", 0.3),   {{"vco1_sub2_level", 0.3}}},
    {"HARD SYNC on",                  nothing, clickOn ("hardSyncSwitch"),       {{"vco2_sub2_div", 1}}},
    {"HARD SYNC off",                 [] (VoiceEditor& f) { f.hostSets ("vco2_sub2_div", 1); f.editor->timerCallback(); },
                                      clickOn ("hardSyncSwitch"),                {{"vco2_sub2_div", 0}}},
    // The refresh has moved the hidden knob to on; the switch follows only at the next tick.
    {"HARD SYNC on, unchanged",       hostSetting ("vco2_sub2_div", 1), clickOn ("hardSyncSwitch"), {}},
    {"1->2 FM AMOUNT to 0.4",         nothing, turnTo ("fmAmountKnob", 0.4),     {{"vco2_sub2_level", 0.4}}},
    {"CUTOFF typed 2.5k",             nothing, typeInto ("cutoffKnob", "2.5k"),  {{"filter_cutoff", 2500}}},
    {"CUTOFF typed abc",              nothing, typeInto ("cutoffKnob", "abc"),   {{"filter_cutoff", 20}}},
    {"CUTOFF typed nan",              nothing, typeInto ("cutoffKnob", "nan"),   {{"filter_cutoff", 20}}},
    {"CUTOFF typed as it shows",      nothing, typeInto ("cutoffKnob", "7.0 kHz"), {}},
    {"CUTOFF double-click",           hostSetting ("filter_cutoff", 1000), doubleClickOn ("cutoffKnob"),
                                      {{"filter_cutoff", 7000}}},
    {"RESONANCE to 0.5",              nothing, turnTo ("resonanceKnob", 0.5),    {{"filter_resonance", 0.5}}},
    {"DRIVE double-click",            nothing, doubleClickOn ("driveKnob"),      {{"filter_drive", 1}}},
    {"TUBE GAIN to 0.5",              nothing, turnTo ("tubeGainKnob", 0.5),     {{"tube_gain", 0.5}}},
    {"VCF EG AMOUNT to -0.2",         nothing, turnTo ("vcfEgAmountKnob", -0.2), {{"vcf_eg_amount", -0.2}}},
    {"VCF ATTACK typed 15 ms",        nothing, typeInto ("vcfAttackKnob", "15 ms"), {{"vcf_attack", 0.015}}},
    {"VCF DECAY typed 15 ms",         nothing, typeInto ("vcfDecayKnob", "15 ms"), {{"vcf_decay", 0.015}}},
    {"VCF DECAY typed 3",             nothing, typeInto ("vcfDecayKnob", "3"),   {{"vcf_decay", 3}}},
    {"VCA ATTACK double-click",       hostSetting ("vca_attack", 0.1f), doubleClickOn ("vcaAttackKnob"),
                                      {{"vca_attack", 0.0005}}},
    {"DECAY / RING double-click",     hostSetting ("vca_decay", 1), doubleClickOn ("vcaDecayKnob"), {{"vca_decay", 0.24}}},
    {"DECAY / RING typed junk",       nothing, typeInto ("vcaDecayKnob", "junk"), {{"vca_decay", 0.001}}},
    {"VCA/LPG blend to 0.5",          nothing, turnTo ("vcaLpgBlendKnob", 0.5),  {{"vca_lpg_blend", 0.5}}},
    {"MATERIAL SOFT",                 nothing, pickItem ("lpgMaterialBox", 3),   {{"lpg_material", 2}}},
    {"MATERIAL with nothing selected", hostSetting ("lpg_material", 2), pickItem ("lpgMaterialBox", 0),
                                      {{"lpg_material", 0}}},
    {"VOLUME double-click",           hostSetting ("master_volume", 0.3f), doubleClickOn ("volumeKnob"),
                                      {{"master_volume", 1}}},
};
// clang-format on
} // namespace

// Each case builds a fresh editor, so no case depends on another. In the table, combo item ids are
// one above the value sent (ROOT item 5 sends 4), and item 0 sends 0. Octave buttons move by 12
// and stop at ±60: 55 goes to 60, -55 goes to -43, and -60 sends nothing. Typing "7.0 kHz" sends
// nothing because the cutoff already holds 7000, the value double-click restores.
TEST (VoiceControls, EachHandlerStoresThenSendsOneGesturePerChange)
{
    for (const auto& c : handlerCases)
    {
        SCOPED_TRACE (c.name);
        VoiceEditor fixture;
        if (c.arrange)
            c.arrange (fixture);

        // The spy is attached only after arrange, so only the action's own sends are recorded.
        HostSpy spy (fixture.processor);
        c.act (fixture);
        expectSends (spy, c.expected);
    }
}

// Right after each action, with no pull in between, the snapshot and the control already hold the
// sent value. The EG decay knob at 0.5 stores 0.1 s, and a double-click moves it to position
// 0.2990520, which is 30 ms.
TEST (VoiceControls, SendsLeaveTheSnapshotAtTheValueTheHostHolds)
{
    VoiceEditor fixture;
    const auto& snapshot = fixture.processor.getSnapshot();

    click (fixture.button ("vco1OctaveUpButton"));
    EXPECT_EQ (snapshot.getVco1Tune(), 12.0f);
    EXPECT_EQ (fixture.knob ("vco1TuneKnob").getValue(), 12.0);

    pick (fixture.box ("scaleBox"), 3);
    EXPECT_EQ (snapshot.getQuantizeMode(), 2);

    fixture.knob ("vco1EgDecayKnob").setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (snapshot.getVco1PitchEgDecay(), 0.1f);
    EXPECT_EQ (shownText (fixture.knob ("vco1EgDecayKnob")), "100 ms");

    doubleClick (fixture.knob ("vco1EgDecayKnob"));
    EXPECT_NEAR (fixture.knob ("vco1EgDecayKnob").getValue(), 0.2990520, 1.0e-6);
    EXPECT_FLOAT_EQ (snapshot.getVco1PitchEgDecay(), 0.03f);
    EXPECT_EQ (shownText (fixture.knob ("vco1EgDecayKnob")), "30 ms");

    click (fixture.button ("hardSyncSwitch"));
    EXPECT_EQ (snapshot.getVco2Sub2Div(), 1);
    EXPECT_EQ (fixture.knob ("hardSyncKnob").getValue(), 1.0);
}

// The switch follows the snapshot, not the parameter. The host's change therefore shows only after
// pullParameterSnapshot and the next timer tick, and a tick before the pull leaves the switch on.
TEST (VoiceControls, HostAutomationMovesTheHardSyncSwitchAtTheTickAfterTheNextBlock)
{
    VoiceEditor fixture;
    auto& hardSyncSwitch = fixture.button ("hardSyncSwitch");
    click (hardSyncSwitch);
    ASSERT_TRUE (hardSyncSwitch.getToggleState());

    auto* parameter = fixture.processor.parameterMap.at ("vco2_sub2_div");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (0.0f));
    fixture.editor->timerCallback();
    EXPECT_TRUE (hardSyncSwitch.getToggleState()) << "the snapshot follows the host only at the next block";

    fixture.processor.pullParameterSnapshot(); // as the next audio block starts
    fixture.editor->timerCallback();
    EXPECT_FALSE (hardSyncSwitch.getToggleState());
    EXPECT_EQ (fixture.knob ("hardSyncKnob").getValue(), 0.0);
}

// Values off the knobs' steps and outside their ranges, as a stored state can hold them:
// the knobs snap what they show, and neither building nor refreshing writes that back.
TEST (VoiceControls, BuildingTheEditorAndRefreshTicksSendNothing)
{
    editor_test::PlayingProcessor playing;
    auto& snapshot = playing.processor.getSnapshot();
    // These values lie off the knobs' steps or outside their ranges. They are pushed before the
    // spy listens, so anything heard later comes from the editor.
    snapshot.setVco1Tune (7.3f);
    snapshot.setFilterCutoff (999.6f);
    snapshot.setFilterResonance (0.2225f);
    snapshot.setVcaLpgBlend (0.0055f);
    snapshot.setVco1PitchEgDecay (0.0301f);
    snapshot.setVcfAttack (0.00051f);
    snapshot.setVco2Sub2Div (1);
    snapshot.setLpgMaterial (2);
    snapshot.setQuantizeMode (5);
    playing.processor.pushParameterSnapshot();

    controls_test::ScopedTemporaryHome home;
    // The spy is attached before the editor is built, so any send made while building would be
    // counted.
    HostSpy spy (playing.processor);
    KVQuorbelAudioProcessorEditor editor (playing.processor);
    editor_test::playAndTick (playing, editor, 3);

    // Host automation reaches the controls on a tick, and goes no further.
    auto* cutoff = playing.processor.parameterMap.at ("filter_cutoff");
    // The host's own change is the only event allowed. The ticks that follow must bring 1234.4 to
    // the knob, which shows it snapped to 1234, without sending anything back.
    cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (1234.4f));
    const auto hostsOwnChange = spy.heard.size();
    editor_test::playAndTick (playing, editor, 2);

    EXPECT_EQ (hostsOwnChange, 1u);
    EXPECT_EQ (spy.heard.size(), hostsOwnChange) << spy.describe();
    EXPECT_EQ (editor_test::control<juce::Slider> (editor, "cutoffKnob").getValue(), 1234.0);
    // The stored hard-sync value of 1 turns the switch on, and the switch's state is never written
    // back.
    EXPECT_TRUE (editor_test::control<juce::Button> (editor, "hardSyncSwitch").getToggleState());
}
