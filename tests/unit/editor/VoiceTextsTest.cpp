// How the voice knobs show their values and read typed texts: the text forms and
// readers as plain functions, and the same cases through the knobs of a built editor,
// where a missing or late-installed form, an appended suffix or a reader on the wrong
// knob would show.

#include "VoiceControlsFixture.h"
#include "editor/KVKnobScales.h"
#include "editor/KVVoiceTexts.h"

#include <cmath>

using namespace voice_test;

namespace
{
using TextForm = juce::String (*) (double);
using TextReader = double (*) (const juce::String&);

// One row of the shown-text table: the form is checked on its own, then the named knob is set to
// the same value and must show the same text, so a row fails if the function or the installed form
// is wrong.
struct ShownCase
{
    // Looked up by name through the fixture. Null only in the -0.004 row, which checks the form
    // alone: a tiny negative signed percent must show "0%" with no sign.
    const char* knob;
    TextForm form; // null where the knob keeps the framework's text
    // Passed unchanged to both the form and the knob. For the pitch EG decay rows it is a knob
    // position from 0 to 1, not seconds: position 0.25 shows "22 ms", since the scale test maps it
    // to 0.0223607 s.
    double value;
    // Compared with EXPECT_EQ, so spacing, case, units and the number of decimals must all match
    // exactly.
    const char* text;
};

// clang-format off
const ShownCase shownCases[] = {
    {"vco1LevelKnob",    KVVoiceTexts::percent,          0.58,      "58%"},
    {"vco1LevelKnob",    KVVoiceTexts::percent,          0.0,       "0%"},
    {"vco2LevelKnob",    KVVoiceTexts::percent,          1.0,       "100%"},
    {"noiseLevelKnob",   KVVoiceTexts::percent,          0.07,      "7%"},
    {"fmAmountKnob",     KVVoiceTexts::percent,          0.4,       "40%"},
    {"resonanceKnob",    KVVoiceTexts::percent,          0.22,      "22%"},
    {"tubeGainKnob",     KVVoiceTexts::percent,          0.5,       "50%"},
    {"volumeKnob",       KVVoiceTexts::percent,          0.99,      "99%"},
    {"vco1EgAmountKnob", KVVoiceTexts::twoDecimals,      0.72,      "0.72"},
    {"vco2EgAmountKnob", KVVoiceTexts::twoDecimals,      0.5,       "0.50"},
    {"driveKnob",        KVVoiceTexts::drive,            1.55,      "1.55x"},
    {"driveKnob",        KVVoiceTexts::drive,            4.0,       "4.00x"},
    {"vcfEgAmountKnob",  KVVoiceTexts::signedPercent,    0.35,      "+35%"},
    {"vcfEgAmountKnob",  KVVoiceTexts::signedPercent,    0.0,       "0%"},
    {"vcfEgAmountKnob",  KVVoiceTexts::signedPercent,    -0.2,      "-20%"},
    {nullptr,            KVVoiceTexts::signedPercent,    -0.004,    "0%"},
    {"cutoffKnob",       KVVoiceTexts::frequency,        20.0,      "20 Hz"},
    {"cutoffKnob",       KVVoiceTexts::frequency,        440.0,     "440 Hz"},
    {"cutoffKnob",       KVVoiceTexts::frequency,        999.0,     "999 Hz"},
    {"cutoffKnob",       KVVoiceTexts::frequency,        1000.0,    "1.00 kHz"},
    {"cutoffKnob",       KVVoiceTexts::frequency,        9500.0,    "9.50 kHz"},
    {"cutoffKnob",       KVVoiceTexts::frequency,        10000.0,   "10.0 kHz"},
    {"cutoffKnob",       KVVoiceTexts::frequency,        18000.0,   "18.0 kHz"},
    {"vcfDecayKnob",     KVVoiceTexts::decayTime,        0.005,     "5.0 ms"},
    {"vcfDecayKnob",     KVVoiceTexts::decayTime,        0.001,     "1.0 ms"},
    {"vcfDecayKnob",     KVVoiceTexts::decayTime,        0.03,      "30 ms"},
    {"vcfDecayKnob",     KVVoiceTexts::decayTime,        0.1,       "100 ms"},
    {"vcfDecayKnob",     KVVoiceTexts::decayTime,        0.18,      "180 ms"},
    {"vcaDecayKnob",     KVVoiceTexts::decayTime,        1.25,      "1.25 s"},
    {"vcaDecayKnob",     KVVoiceTexts::decayTime,        2.0,       "2.00 s"},
    {"vcaDecayKnob",     KVVoiceTexts::decayTime,        8.0,       "8.00 s"},
    {"vco1EgDecayKnob",  KVVoiceTexts::pitchEgDecayTime, 0.0,       "5.0 ms"},
    {"vco1EgDecayKnob",  KVVoiceTexts::pitchEgDecayTime, 0.25,      "22 ms"},
    {"vco1EgDecayKnob",  KVVoiceTexts::pitchEgDecayTime, 0.2990520, "30 ms"},
    {"vco2EgDecayKnob",  KVVoiceTexts::pitchEgDecayTime, 0.5,       "100 ms"},
    {"vco2EgDecayKnob",  KVVoiceTexts::pitchEgDecayTime, 1.0,       "2.00 s"},
    {"vcfAttackKnob",    KVVoiceTexts::attackTime,       0.00005,   "0.05 ms"},
    {"vcfAttackKnob",    KVVoiceTexts::attackTime,       0.0005,    "0.50 ms"},
    {"vcaAttackKnob",    KVVoiceTexts::attackTime,       0.015,     "15.0 ms"},
    {"vcaAttackKnob",    KVVoiceTexts::attackTime,       2.5,       "2.50 s"},
    {"vcaLpgBlendKnob",  KVVoiceTexts::blend,            0.0,       "VCA"},
    {"vcaLpgBlendKnob",  KVVoiceTexts::blend,            0.005,     "VCA"},
    {"vcaLpgBlendKnob",  KVVoiceTexts::blend,            0.006,     "1% LPG"},
    {"vcaLpgBlendKnob",  KVVoiceTexts::blend,            0.4,       "40% LPG"},
    {"vcaLpgBlendKnob",  KVVoiceTexts::blend,            0.5,       "50% LPG"},
    {"vcaLpgBlendKnob",  KVVoiceTexts::blend,            0.995,     "LPG"},
    {"hardSyncKnob",     KVVoiceTexts::onOff,            1.0,       "ON"},
    {"hardSyncKnob",     KVVoiceTexts::onOff,            0.0,       "OFF"},
    {"vco1TuneKnob",     nullptr,                        7.0,       "7 st"},
    {"vco2TuneKnob",     nullptr,                        -12.0,     "-12 st"},
    {"reservedKnob",     nullptr,                        3.0,       "3"},
};
// clang-format on

struct ReadCase
{
    // Never null here: every row types into a knob, even when no reader is given.
    const char* knob;
    // When set, the reader is called directly and must return a finite value near read. Every row
    // is then also typed into the knob.
    TextReader reader; // null where the knob keeps the framework's reading
    // Fed to the knob exactly as written, stray spaces and case included, as in " 1.2K " and
    // "20MS".
    const char* typed;
    double read;      // what the reader gives (readers only)
    // For example, cutoff "99k" reads as 99000 but the knob stops at 18000, and "abc" reads as 0
    // but the knob stops at 20. The knob range is therefore 20 to 18000, and unreadable text lands
    // on its lowest value.
    double knobValue; // where the knob then stands, brought into its range
};

// clang-format off
const ReadCase readCases[] = {
    {"cutoffKnob",      KVVoiceTexts::readFrequency, "2.5k",      2500.0,  2500.0},
    {"cutoffKnob",      KVVoiceTexts::readFrequency, "2.5 kHz",   2500.0,  2500.0},
    {"cutoffKnob",      KVVoiceTexts::readFrequency, " 1.2K ",    1200.0,  1200.0},
    {"cutoffKnob",      KVVoiceTexts::readFrequency, "800 Hz",    800.0,   800.0},
    {"cutoffKnob",      KVVoiceTexts::readFrequency, "800",       800.0,   800.0},
    {"cutoffKnob",      KVVoiceTexts::readFrequency, "99k",       99000.0, 18000.0},
    {"cutoffKnob",      KVVoiceTexts::readFrequency, "-5",        -5.0,    20.0},
    {"cutoffKnob",      KVVoiceTexts::readFrequency, "abc",       0.0,     20.0},
    {"cutoffKnob",      KVVoiceTexts::readFrequency, "",          0.0,     20.0},
    {"cutoffKnob",      KVVoiceTexts::readFrequency, "nan",       0.0,     20.0},
    {"cutoffKnob",      KVVoiceTexts::readFrequency, "-inf kHz",  0.0,     20.0},
    {"vcfDecayKnob",    KVVoiceTexts::readTime,      "15 ms",     0.015,   0.015},
    {"vcfDecayKnob",    KVVoiceTexts::readTime,      "20MS",      0.02,    0.02},
    {"vcfDecayKnob",    KVVoiceTexts::readTime,      "3",         3.0,     3.0},
    {"vcaDecayKnob",    KVVoiceTexts::readTime,      "1.2",       1.2,     1.2},
    {"vcaDecayKnob",    KVVoiceTexts::readTime,      "1.2 s",     1.2,     1.2},
    {"vcaDecayKnob",    KVVoiceTexts::readTime,      "junk",      0.0,     0.001},
    {"vcaDecayKnob",    KVVoiceTexts::readTime,      "nan ms",    0.0,     0.001},
    {"vcfAttackKnob",   KVVoiceTexts::readTime,      "0.5 ms",    0.0005,  0.0005},
    {"vcaAttackKnob",   KVVoiceTexts::readTime,      "abc",       0.0,     0.00005},
    {"vco1LevelKnob",   nullptr,                     "0.25",      0.0,     0.25},
    {"vco1LevelKnob",   nullptr,                     "50",        0.0,     1.0},
    {"vco1LevelKnob",   nullptr,                     "abc",       0.0,     0.0},
    {"vcfEgAmountKnob", nullptr,                     "+0.35",     0.0,     0.35},
    {"vcfEgAmountKnob", nullptr,                     "-0.2",      0.0,     -0.2},
    {"driveKnob",       nullptr,                     "1.55x",     0.0,     1.55},
    {"driveKnob",       nullptr,                     "nan",       0.0,     0.5},
    {"vco1EgDecayKnob", nullptr,                     "0.5",       0.0,     0.5},
    {"vcaLpgBlendKnob", nullptr,                     "0.4",       0.0,     0.4},
    {"vcaLpgBlendKnob", nullptr,                     "VCA",       0.0,     0.0},
    {"vco1TuneKnob",    nullptr,                     "+7",        0.0,     7.0},
    {"vco1TuneKnob",    nullptr,                     "-12 st",    0.0,     -12.0},
};
// clang-format on

struct FormedKnob
{
    // Every knob the editor must give its own form. The tune knobs and reservedKnob are left out
    // because they keep the framework's text.
    const char* knob;
    TextForm form;
};

// clang-format off
const FormedKnob formedKnobs[] = {
    {"vco1LevelKnob", KVVoiceTexts::percent},         {"vco2LevelKnob", KVVoiceTexts::percent},
    {"noiseLevelKnob", KVVoiceTexts::percent},        {"fmAmountKnob", KVVoiceTexts::percent},
    {"resonanceKnob", KVVoiceTexts::percent},         {"tubeGainKnob", KVVoiceTexts::percent},
    {"volumeKnob", KVVoiceTexts::percent},            {"vco1EgAmountKnob", KVVoiceTexts::twoDecimals},
    {"vco2EgAmountKnob", KVVoiceTexts::twoDecimals},  {"vco1EgDecayKnob", KVVoiceTexts::pitchEgDecayTime},
    {"vco2EgDecayKnob", KVVoiceTexts::pitchEgDecayTime}, {"cutoffKnob", KVVoiceTexts::frequency},
    {"driveKnob", KVVoiceTexts::drive},               {"vcfEgAmountKnob", KVVoiceTexts::signedPercent},
    {"vcfAttackKnob", KVVoiceTexts::attackTime},      {"vcaAttackKnob", KVVoiceTexts::attackTime},
    {"vcfDecayKnob", KVVoiceTexts::decayTime},        {"vcaDecayKnob", KVVoiceTexts::decayTime},
    {"vcaLpgBlendKnob", KVVoiceTexts::blend},         {"hardSyncKnob", KVVoiceTexts::onOff},
};
// clang-format on

bool near (double actual, double expected)
{
    // The tolerance is relative to the expected magnitude but never tighter than 1e-6 absolute. An
    // expected 2500 allows 0.0025; an expected 0.0005 allows 1e-6.
    return std::abs (actual - expected) <= 1.0e-6 * std::max (1.0, std::abs (expected));
}
} // namespace

// Checks the formatting functions and the editor's knobs against one shared table of exact texts.
TEST (VoiceTexts, EachFormShowsTheValueAsTheKnobShowsIt)
{
    // One editor serves every row. Each row sets its own value first, so the rows do not depend on
    // each other.
    VoiceEditor fixture;

    for (const auto& c : shownCases)
    {
        // Names the row in any failure. Form-only rows are labelled "(form only)" because they
        // have no knob name.
        SCOPED_TRACE (juce::String (c.knob != nullptr ? c.knob : "(form only)") + " at " + juce::String (c.value));

        if (c.form != nullptr)
        {
            EXPECT_EQ (c.form (c.value), c.text);
        }

        if (c.knob != nullptr)
        {
            auto& knob = fixture.knob (c.knob);
            // Set without notifying listeners, so only the knob's own text for this value is under
            // test.
            knob.setValue (c.value, juce::dontSendNotification);
            EXPECT_EQ (shownText (knob), c.text);
        }
    }
}

// Checks that typed text reads as the expected value through the reader and through the knob, and
// that no text (empty, "nan", "-inf kHz", junk) yields NaN.
TEST (VoiceTexts, TypedTextsReadAsTheirValueAndNeverAsNaN)
{
    VoiceEditor fixture;

    for (const auto& c : readCases)
    {
        SCOPED_TRACE (juce::String (c.knob) + " typed \"" + c.typed + "\"");

        if (c.reader != nullptr)
        {
            // Called on the raw typed text. The NaN and infinity rows must come back as 0.0, not
            // as NaN.
            const auto read = c.reader (c.typed);
            EXPECT_TRUE (std::isfinite (read));
            EXPECT_TRUE (near (read, c.read)) << read;
        }

        // From the far end of the range, so a text that reads as nothing still moves the knob.
        auto& knob = fixture.knob (c.knob);
        // Starts from whichever end of the range is farther from the expected value. For cutoff
        // 2500, the minimum 20 is 2480 away and the maximum 18000 is 15500 away, so the knob
        // starts at 18000. If typing were ignored, the knob would stay far from the target and the
        // test would fail.
        const auto farEnd =
            c.knobValue - knob.getMinimum() < knob.getMaximum() - c.knobValue ? knob.getMaximum() : knob.getMinimum();
        knob.setValue (farEnd, juce::dontSendNotification);
        // Goes through the fixture's helper, which enters text into the knob rather than setting
        // its value.
        type (knob, c.typed);

        EXPECT_TRUE (near (knob.getValue(), c.knobValue)) << knob.getValue();
        // After typing, the box must show the knob's own formatting of its new value, not the text
        // the user typed.
        EXPECT_EQ (shownText (knob), knob.getTextFromValue (knob.getValue()));
    }
}

// A knob whose first value equals where the slider stood before would keep the text
// its set-up wrote, unless the form redraws the text when it is installed.
TEST (VoiceTexts, EveryKnobShowsItsOwnFormFromTheStartWithoutASuffix)
{
    // Runs twice: once with default values, and once with the listed parameters at their lowest. A
    // knob's first value may then equal the slider's prior value, so it would keep the text its
    // set-up wrote.
    for (const bool zeroed : {false, true})
    {
        SCOPED_TRACE (zeroed ? "every value at 0 or its lowest" : "default values");
        // Declared before the processor and editor, so it is destroyed after both.
        controls_test::ScopedTemporaryHome home;
        KVQuorbelAudioProcessor processor;
        if (zeroed)
        {
            for (const auto* id : {"vco1_main", "vco2_main", "vco1_sub2_level", "vco2_sub2_level", "filter_resonance",
                                   "tube_gain", "master_volume", "vco1_sub1_level", "vco2_sub1_level", "vcf_eg_amount",
                                   "vca_lpg_blend", "vco2_sub2_div", "vco1_pitch_eg_decay", "filter_cutoff",
                                   "filter_drive", "vcf_attack", "vca_attack", "vcf_decay", "vca_decay"})
            {
                auto* parameter = processor.parameterMap.at (id);
                // Converts the plain value 0 to a normalised position. For a parameter whose range
                // starts above 0, the conversion lands on its lowest value.
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (0.0f));
            }
            // Called once, after every parameter is set and before the editor is built.
            processor.pullParameterSnapshot();
        }
        // Built only after the parameters are set, so each knob's first value is the default or
        // the zeroed one.
        KVQuorbelAudioProcessorEditor editor (processor);

        for (const auto& f : formedKnobs)
        {
            SCOPED_TRACE (f.knob);
            auto& knob = editor_test::control<juce::Slider> (editor, f.knob);
            // Expects the knob's exact form output for its current value, with no suffix appended.
            // A suffix would show as a difference here and is also checked on the next line.
            EXPECT_EQ (shownText (knob), f.form (knob.getValue()));
            EXPECT_TRUE (knob.getTextValueSuffix().isEmpty());
        }
    }
}

// The points fit seconds = 0.005 × 400^position. Position 0.5 gives 0.005 × 20 = 0.1 s, and 30 ms
// sits at ln 6 / ln 400 ≈ 0.2990520. Each point is checked both ways.
TEST (VoiceTexts, PitchEnvelopeDecayKnobsTurnOverAnExponentialTimeScale)
{
    struct Point
    {
        double position, seconds;
    };
    for (const auto& p : {Point{0.0, 0.005}, Point{0.25, 0.0223607}, Point{0.2990520, 0.03}, Point{0.5, 0.1},
                          Point{0.75, 0.4472136}, Point{1.0, 2.0}})
    {
        // Seconds are checked within a millionth of their own size, positions within 1e-6
        // absolute.
        EXPECT_NEAR (KVKnobScales::secondsFromKnobPosition (p.position), p.seconds, 1.0e-6 * p.seconds);
        EXPECT_NEAR (KVKnobScales::knobPositionFromSeconds (p.seconds), p.position, 1.0e-6);
    }

    // Out-of-range times and positions stop at the ends.
    EXPECT_EQ (KVKnobScales::knobPositionFromSeconds (0.003), 0.0);
    // Times above 2 s clamp to position 1, and positions outside 0 to 1 clamp to 5 ms or 2 s.
    EXPECT_EQ (KVKnobScales::knobPositionFromSeconds (5.0), 1.0);
    EXPECT_EQ (KVKnobScales::secondsFromKnobPosition (-1.0), 0.005);
    EXPECT_EQ (KVKnobScales::secondsFromKnobPosition (2.0), 2.0);

    // The processor's time reaches the knob as its position.
    VoiceEditor fixture;
    // The host sets the parameter in seconds. The knob must then stand at the matching position
    // and show "30 ms".
    fixture.hostSets ("vco1_pitch_eg_decay", 0.03f);
    EXPECT_NEAR (fixture.knob ("vco1EgDecayKnob").getValue(), 0.2990520, 1.0e-6);
    EXPECT_EQ (shownText (fixture.knob ("vco1EgDecayKnob")), "30 ms");
}
