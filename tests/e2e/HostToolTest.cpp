// The command-line host run as a user runs it: the built ornex-host on the built bundle,
// in a temporary HOME, with its exit code and its output checked.

#include "E2ETestSupport.h"
#include "support/ParameterFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Outcome of one run of the host program. If the process cannot be started, `finished` stays
// false, `exitCode` stays 0 and `output` stays empty, so every caller has to check `finished`
// before trusting the exit code.
struct HostRun
{
    bool finished = false;
    juce::uint32 exitCode = 0;
    juce::String output; // stdout or stderr, whichever was asked for
};

// Gives each test its own temporary HOME, a `work` folder inside it and the built bundle's path,
// and runs the command-line host as a child process with `{bundle}` and `{work}` filled in.
class HostToolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Every file a test makes or expects lives under this folder, so `filesInWork` can tell
        // exactly what a run left behind.
        work = home.folder().getChildFile ("work");
        // A fatal failure in SetUp stops gtest from running the test body, so no test runs without
        // its folder.
        ASSERT_TRUE (work.createDirectory());
        // Kept as a string because `run` substitutes it into arguments with `replace`.
        bundle = e2e::getBuiltBundle().getFullPathName();
    }

    // "{bundle}" and "{work}" in an argument stand for the built bundle and the test's folder.
    HostRun run (const juce::StringArray& arguments, int streams) const
    {
        // The command array starts with the host program's path and gets one entry per argument,
        // so a path with spaces stays a single argument.
        juce::StringArray command{ORNEX_HOST_PROGRAM};

        // Taken by value so the substitution does not touch the caller's array. For example,
        // `{work}/out.wav` becomes the work folder's full path followed by `/out.wav`.
        for (auto argument : arguments)
            command.add (argument.replace ("{bundle}", bundle).replace ("{work}", work.getFullPathName()));

        HostRun result;
        juce::ChildProcess process;

        // A start failure returns the default result, whose `finished` is false.
        if (!process.start (command, streams))
            return result;

        // The chosen stream is read to its end before waiting, so a child that writes a lot is
        // never stuck on a full pipe with nobody reading it.
        result.output = process.readAllProcessOutput();
        // The 60 s limit bounds the wait only after the output has been read.
        result.finished = process.waitForProcessToFinish (60000);

        // Kills a child that outlived the wait so it does not outlive the test; its exit code then
        // says nothing about the command.
        if (!result.finished)
            process.kill();

        result.exitCode = process.getExitCode();
        return result;
    }

    HostRun runForStdout (const juce::StringArray& arguments) const
    {
        // Only stdout is captured. Successful commands print their report there.
        return run (arguments, juce::ChildProcess::wantStdOut);
    }

    HostRun runForStderr (const juce::StringArray& arguments) const
    {
        // Only stderr is captured. The failure cases look for their one-line message there.
        return run (arguments, juce::ChildProcess::wantStdErr);
    }

    // Runs a command that must succeed, and returns what it printed.
    juce::String succeed (const juce::StringArray& arguments) const
    {
        // Uses EXPECT rather than ASSERT, so a failing command is reported with its arguments and
        // output, and the test still goes on with whatever was printed.
        const auto result = runForStdout (arguments);
        EXPECT_TRUE (result.finished);
        EXPECT_EQ (result.exitCode, 0u) << arguments.joinIntoString (" ") << "\n" << result.output;
        return result.output;
    }

    // Every file and folder under `work`, recursively, as paths relative to it. Sorting makes the
    // comparison independent of the order the file system lists them in, and the `false` argument
    // to `sort` makes it case-sensitive.
    juce::StringArray filesInWork() const
    {
        juce::StringArray names;

        for (const auto& file : work.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            names.add (file.getRelativePathFrom (work));

        names.sort (false);
        return names;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    ScopedTemporaryHome home;
    juce::File work;
    juce::String bundle;
};

// The two leading columns of one row of the `info` parameter table; the other columns are not
// kept.
struct InfoRow
{
    int index = 0;
    juce::String id;
};

// The table's rows from "index  id  name  default  current" on.
std::vector<InfoRow> readParameterRows (const juce::String& infoOutput)
{
    // Everything before the header line is skipped.
    std::vector<InfoRow> rows;
    bool inTable = false;

    for (const auto& line : juce::StringArray::fromLines (infoOutput))
    {
        // The header switches row parsing on. After it, every non-blank line counts as a row, so
        // the table has to be the last thing in the output.
        if (line.startsWith ("index"))
            inTable = true;
        else if (inTable && line.isNotEmpty())
            rows.push_back (
                {line.upToFirstOccurrenceOf (" ", false, false).getIntValue(),
                 line.fromFirstOccurrenceOf (" ", false, false).trimStart().upToFirstOccurrenceOf (" ", false, false)});
    }

    // For a row like `3  vco1_tune  ...`, the first token gives index 3 and the first token after
    // the run of spaces gives id `vco1_tune`. A non-numeric first token gives index 0.
    return rows;
}

// Returns null for a missing file, and also when the content is not WAV, because `createReaderFor`
// fails then. The stream is released into the reader, which with `true` deletes it even when
// opening fails.
std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    if (!file.existsAsFile())
        return nullptr;

    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

// An unreadable file gives an empty buffer, which `expectSameAudio` then rejects on its channel
// count.
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    auto reader = openWav (file);

    if (reader == nullptr)
        return {};

    // Sized to the whole file in one buffer. The `int` cast of the length holds for the lengths
    // these tests write.
    juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// Compares sample values exactly, with no tolerance, so block splits or event timings that differ
// by a single sample show up.
void expectSameAudio (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
{
    // The shape is asserted first so the loops below never index past either buffer.
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

    // `FAIL()` returns at the first mismatch, so one difference gives one message and not
    // thousands.
    for (int channel = 0; channel < expected.getNumChannels(); ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            if (actual.getSample (channel, i) != expected.getSample (channel, i))
                FAIL() << "first difference at channel " << channel << ", sample " << i << ": "
                       << actual.getSample (channel, i) << " instead of " << expected.getSample (channel, i);
}
} // namespace

// Each malformed command must exit non-zero, print exactly one stderr line that starts with
// `ornex-host: ` and names the problem, and add or remove no file in `work`.
TEST_F (HostToolTest, EachBadInvocationFailsWithOneLineNamingTheProblem)
{
    // A bundle folder with no module inside it.
    ASSERT_TRUE (work.getChildFile ("empty.vst3").createDirectory());

    // A bundle laid out like the built one whose module is not a shared library.
    const auto moduleFolders =
        e2e::getBuiltBundle().getChildFile ("Contents").findChildFiles (juce::File::findDirectories, false, "*-linux");
    // The copy below mirrors the built bundle's single architecture folder, so the host finds a
    // module where it looks and fails only when loading it.
    ASSERT_EQ (moduleFolders.size(), 1);
    const auto brokenModule = work.getChildFile ("broken.vst3/Contents")
                                  .getChildFile (moduleFolders[0].getFileName())
                                  .getChildFile ("broken.so");
    ASSERT_TRUE (brokenModule.getParentDirectory().createDirectory());
    // A file where the module belongs that is text, not a shared library.
    ASSERT_TRUE (brokenModule.replaceWithText ("not machine code"));

    // A plain file with a bundle's name, which `info` must reject as not being a bundle.
    ASSERT_TRUE (work.getChildFile ("not-a-bundle.vst3").replaceWithText ("text"));
    ASSERT_TRUE (work.getChildFile ("garbage.mid").replaceWithText ("this is not MIDI"));
    // A zero-length state file, for the `is empty` cases.
    ASSERT_TRUE (work.getChildFile ("empty.state").create());
    // A file standing where a folder is expected, so any output path under it cannot be created.
    ASSERT_TRUE (work.getChildFile ("plain-file").replaceWithText ("a file where a folder is expected"));
    // Taken after the test's own files are made, so only files left by the host's runs change the
    // listing.
    const auto filesBefore = filesInWork();

    // The shortest valid render command. Each `withRender` case adds one bad option to it, so that
    // option is the only error.
    const juce::StringArray render{"render", "{bundle}", "--out", "{work}/out.wav"};

    struct Case
    {
        juce::StringArray arguments;
        juce::String expectedMessagePart;
    };

    // Returns a copy of `render` with `extra` appended, leaving `render` itself unchanged.
    const auto withRender = [&render] (const juce::StringArray& extra)
    {
        auto arguments = render;
        arguments.addArray (extra);
        return arguments;
    };

    // The cases are independent and each starts from the same files. The `{work}` bundle argument
    // is a real folder without the `.vst3` suffix. `sh_loop_length=5` is rejected against the
    // value list (8, 4, 3, 2), not an index range.
    const std::vector<Case> cases{
        {{}, "no command given"},
        {{"play", "{bundle}"}, "unknown command \"play\""},
        {{"info"}, "missing the BUNDLE argument"},
        {{"info", "{work}/missing.vst3"}, "bundle not found"},
        {{"info", "{work}"}, "not a VST3 bundle"},
        {{"info", "{work}/not-a-bundle.vst3"}, "not a VST3 bundle"},
        {{"info", "{work}/empty.vst3"}, "no VST3 plug-in could be loaded"},
        {{"info", "{work}/broken.vst3"}, "no VST3 plug-in could be loaded"},
        {{"info", "{bundle}", "--colour"}, "unknown option --colour"},
        {{"info", "{bundle}", "{bundle}"}, "unexpected argument"},
        {{"render", "{bundle}"}, "render needs --out"},
        {{"render", "{bundle}", "--out"}, "--out needs a value"},
        {withRender ({"--seconds", "abc"}), "--seconds: \"abc\" is not a number"},
        {withRender ({"--seconds", "nan"}), "--seconds: \"nan\" is not a number"},
        {withRender ({"--seconds", "0"}), "--seconds must be"},
        {withRender ({"--seconds", "3601"}), "--seconds must be"},
        {withRender ({"--rate", "1000"}), "--rate must be"},
        {withRender ({"--rate", "48k"}), "--rate: \"48k\" is not a number"},
        {withRender ({"--block", "0"}), "--block must be"},
        {withRender ({"--block", "64.5"}), "--block: \"64.5\" is not a whole number"},
        {withRender ({"--tempo", "5"}), "--tempo must be"},
        {withRender ({"--tempo", "inf"}), "--tempo: \"inf\" is not a number"},
        {withRender ({"--play=yes"}), "--play takes no value"},
        {withRender ({"--format", "mp3"}), "--format must be float32 or int24"},
        {withRender ({"--loud"}), "unknown option --loud"},
        {withRender ({"--set", "filter_cutoff"}), "--set needs id=value"},
        {withRender ({"--set", "no_such_parameter=1"}), "unknown parameter id \"no_such_parameter\""},
        {withRender ({"--set", "filter_cutoff=abc"}), "--set filter_cutoff=abc: \"abc\" is not a number"},
        {withRender ({"--set", "filter_cutoff=nan"}), "--set filter_cutoff=nan: \"nan\" is not a number"},
        {withRender ({"--set", "filter_cutoff=1000000"}), "--set filter_cutoff=1000000: 1000000 is out of range"},
        {withRender ({"--set", "filter_cutoff=-1"}), "--set filter_cutoff=-1: -1 is out of range"},
        {withRender ({"--set", "filter_cutoff="}), "--set filter_cutoff= has no value"},
        {withRender ({"--set", "vco1_wave=Sine"}), "\"Sine\" is not one of: Triangle, Square, Saw"},
        {withRender ({"--set", "vco1_wave=3"}), "index 3 is out of range 0..2"},
        {withRender ({"--set", "daw_sync=maybe"}), "\"maybe\" is not a switch value"},
        {withRender ({"--set", "seq1_length=3.5"}), "3.5 is not one of the parameter's steps"},
        {withRender ({"--set", "seq1_length=9"}), "9 is out of range"},
        {withRender ({"--set", "sh_loop_length=5"}), "5 is not one of the parameter's values (8, 4, 3, 2)"},
        {withRender ({"--note", "60"}), "--note 60: expected NOTE@SECONDS"},
        {withRender ({"--note", "128@0"}), "the note number must be"},
        {withRender ({"--note", "60@-1"}), "the start must be"},
        {withRender ({"--note", "60@0:0"}), "the velocity must be"},
        {withRender ({"--note", "60@0:128"}), "the velocity must be"},
        {withRender ({"--note", "60@0:100:0"}), "the length must be"},
        {withRender ({"--note", "60@9"}), "starts after the end of the render"},
        {withRender ({"--midi", "{work}/garbage.mid", "--note", "60@0"}), "use either --midi or --note"},
        {withRender ({"--midi", "{work}/missing.mid"}), "cannot read MIDI file"},
        {withRender ({"--midi", "{work}/garbage.mid"}), "not a standard MIDI file"},
        {withRender ({"--state", "{work}/missing.state"}), "cannot read state file"},
        {withRender ({"--state", "{work}/empty.state"}), "is empty"},
        {{"render", "{bundle}", "--out", "{work}/no-folder/out.wav"}, "cannot write"},
        {{"render", "{bundle}", "--out", "{work}/plain-file/out.wav"}, "cannot write"},
        {{"render", "{bundle}", "--out", "{work}"}, "it is a folder"},
        {{"render", "{work}/missing.vst3", "--out", "{work}/out.wav"}, "bundle not found"},
        {{"state", "{bundle}"}, "state needs --save FILE or --load FILE"},
        {{"state", "{bundle}", "--load", "{work}/missing.state"}, "cannot read state file"},
        {{"state", "{bundle}", "--load", "{work}/empty.state"}, "is empty"},
        {{"state", "{bundle}", "--save", "{work}/plain-file/x.state"}, "cannot write"},
        {{"state", "{bundle}", "--save", "{work}/x.state", "--set", "no_such_parameter=1"}, "unknown parameter id"},
        {{"state", "{bundle}", "--save", "{work}/x.state", "--set", "manual_tempo=fast"},
         "--set manual_tempo=fast: \"fast\" is not a number"},
        {{"state", "{bundle}", "--save", "{work}/x.state", "--rate", "48000"}, "unknown option --rate"},
    };

    // Runs each case on its own. The trace shows the full command line beside any failure.
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (("ornex-host " + testCase.arguments.joinIntoString (" ")).toStdString());
        const auto result = runForStderr (testCase.arguments);

        EXPECT_TRUE (result.finished);
        EXPECT_NE (result.exitCode, 0u);

        // Trailing whitespace is trimmed so the line's own newline does not count as a second
        // line.
        const auto message = result.output.trimEnd();
        EXPECT_FALSE (message.containsChar ('\n')) << "more than one line:\n" << message;
        EXPECT_TRUE (message.startsWith ("ornex-host: ")) << message;
        EXPECT_TRUE (message.contains (testCase.expectedMessagePart))
            << "expected \"" << testCase.expectedMessagePart << "\" in: " << message;

        // Checked after every case, so a run that writes its output before failing is caught at
        // that case.
        EXPECT_EQ (filesInWork(), filesBefore) << "a failed run left files behind";
    }
}

// Sets plain values in-process through the helper the host uses for `--set`, and checks the value
// text each one lands on.
TEST (HostedParameterValues, PlainValuesInEachParameterClassLandOnTheValueMeant)
{
    ScopedTemporaryHome home;
    auto plugin = e2e::loadOrnex();
    ASSERT_NE (plugin, nullptr);

    // Each case gives a parameter id, the text passed as its plain value, and the value text
    // expected back.
    struct Case
    {
        const char* id;
        const char* plainValue;
        const char* expectedText;
    };

    // Float, Int, Choice (by text in any case, by index, with numeric texts) and Bool.
    const Case cases[]{
        {"filter_cutoff", "2000", "2000"}, {"filter_cutoff", "20", "20"}, {"filter_cutoff", " 3000 ", "3000"},
        {"seq1_length", "3", "3"},         {"vco1_tune", "-12", "-12"},   {"vco1_wave", "saw", "Saw"},
        {"vco1_wave", "1", "Square"},      {"sh_loop_length", "4", "4"},  {"sh_loop_length", "2", "2"},
        {"daw_sync", "off", "Off"},        {"daw_sync", "1", "On"},       {"daw_sync", "false", "Off"},
        {"daw_sync", "yes", "On"},
    };

    // For example, `sh_loop_length` = `2` lands on the value 2, not on index 2 (which is the value
    // 3). `vco1_wave` = `1` is read as an index and gives Square.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + c.plainValue);
        auto* parameter = e2e::findParameter (*plugin, c.id);
        ASSERT_NE (parameter, nullptr);
        // An empty returned string means the value was accepted; any other string is the error
        // text.
        EXPECT_EQ (hosting::ParameterAccess::setPlainValue (*parameter, c.plainValue), juce::String());
        EXPECT_EQ (parameter->getCurrentValueAsText(), c.expectedText);
    }
}

TEST_F (HostToolTest, HelpPrintsTheUsageOfEveryCommand)
{
    // `--help` has to succeed and print the usage to stdout.
    const auto usage = succeed ({"--help"});

    // One usage line per command, plus the `--load` and `--note` option forms.
    for (const auto* part : {"ornex-host info BUNDLE", "ornex-host render BUNDLE --out FILE.wav",
                             "ornex-host state BUNDLE --save FILE", "--load FILE", "--note N@S[:V[:L]]"})
        EXPECT_TRUE (usage.contains (part)) << part;
}

// Checks the descriptive header of `info`, then compares its table with the parameters of an
// in-process instance of the same bundle.
TEST_F (HostToolTest, InfoDescribesThePluginAndListsItsParametersInHostOrder)
{
    const auto output = succeed ({"info", "{bundle}"});

    EXPECT_TRUE (output.contains ("Name:     ORNEX"));
    EXPECT_TRUE (output.contains ("Vendor:   KORVELINE"));
    EXPECT_TRUE (output.contains ("Version:  1.0.0"));
    EXPECT_TRUE (output.contains ("VST3, instrument"));
    EXPECT_TRUE (output.contains ("Inputs:   none"));
    EXPECT_TRUE (output.contains ("Outputs:  \"Output\" Stereo (2 channels), also accepts Mono"));
    // Only the count of hidden parameters is printed without `--all`.
    EXPECT_TRUE (output.contains ("and 2080 hidden ones"));

    auto plugin = e2e::loadOrnex();
    ASSERT_NE (plugin, nullptr);

    std::vector<juce::AudioProcessorParameter*> visible;

    // Kept in `getParameters` order, which is the order `info` must list them in.
    for (auto* parameter : plugin->getParameters())
        if (!hosting::ParameterAccess::isHidden (*parameter))
            visible.push_back (parameter);

    const auto rows = readParameterRows (output);
    // One table row per visible parameter, no more and no fewer.
    ASSERT_EQ (rows.size(), visible.size());

    // Each listed id is the one the host sees at that index: the plug-in's string id
    // hashes to it (the bypass, the wrapper's own, shows its number).
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (rows[i].id.toStdString());
        // The index column must be the parameter's own index in the plug-in, even though hidden
        // parameters are skipped in between.
        EXPECT_EQ (rows[i].index, visible[i]->getParameterIndex());

        // The numeric id the host sees for this parameter.
        const auto number = hosting::ParameterAccess::vst3IdOf (*visible[i]);

        // The bypass is the one row allowed to show that number instead of a string id.
        if (visible[i] == plugin->getBypassParameter())
            EXPECT_EQ (rows[i].id, juce::String (number));
        else
            EXPECT_EQ (hosting::ParameterAccess::vst3IdForParameterId (rows[i].id), number);
    }

    // The bypass must be the last visible parameter.
    EXPECT_EQ (visible.back(), plugin->getBypassParameter()) << "the wrapper's bypass comes after the plug-in's own";

    // ORNEX's parameters come first, each shown under its string id, not a number.
    const auto count = (size_t)e2e::numOrnexParameters;
    // The plug-in's own visible parameters plus the wrapper's bypass.
    ASSERT_EQ (rows.size(), count + 1);
    EXPECT_EQ (rows[0].id, "vco1_wave");
    EXPECT_EQ (rows[16].id, "filter_cutoff");
    // The last of the plug-in's rows must be the last entry of the expected parameter list.
    EXPECT_EQ (rows[count - 1].id, loadExpectedParameters().back().id);

    // An all-digit id would mean a number was shown where a string id belongs.
    for (size_t i = 0; i < count; ++i)
        EXPECT_FALSE (rows[i].id.containsOnly ("0123456789")) << "row " << i << " shows the number " << rows[i].id;
}

// With `--all`, every parameter is listed, hidden ones included, with the indices 0, 1, 2 … in
// order.
TEST_F (HostToolTest, InfoWithAllListsTheHiddenParametersToo)
{
    auto plugin = e2e::loadOrnex();
    ASSERT_NE (plugin, nullptr);

    const auto rows = readParameterRows (succeed ({"info", "{bundle}", "--all"}));
    // The row count must match the full parameter count of an in-process instance.
    ASSERT_EQ (rows.size(), (size_t)plugin->getParameters().size());

    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i].index, (int)i);
}

// Every case must write a stereo WAV with the requested rate, bit depth and sample type, and
// exactly the requested number of samples.
TEST_F (HostToolTest, RenderWritesAWavOfTheRequestedLengthRateAndFormat)
{
    struct Case
    {
        juce::String format;
        double sampleRate;
        int blockSize;
        double seconds;
        // The rate times the length. For example, 48000 × 3.0001 = 144004.8 is expected as 144005,
        // which is 300 blocks of 480 plus 5 samples. 44100 × 0.5 = 22050 leaves 50 after 220
        // blocks of 100.
        int expectedSamples;
        int expectedBits;
    };

    // Lengths that are no multiple of the block, and one longer than the pieces the host writes in.
    const Case cases[]{
        {"float32", 48000.0, 512, 1.0, 48000, 32},
        {"int24", 44100.0, 100, 0.5, 22050, 24},
        {"float32", 96000.0, 1, 0.01, 960, 32},
        {"float32", 48000.0, 480, 3.0001, 144005, 32},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (
            (c.format + " " + juce::String (c.sampleRate) + " Hz, block " + juce::String (c.blockSize)).toStdString());
        // Named by format, so the three float32 cases write over one file. That is why only two
        // files remain at the end.
        const auto out = work.getChildFile ("render-" + c.format + ".wav");

        const auto printed = succeed ({"render", "{bundle}", "--out", out.getFullPathName(), "--format", c.format,
                                       "--rate", juce::String (c.sampleRate), "--block", juce::String (c.blockSize),
                                       "--seconds", juce::String (c.seconds), "--tempo", "90", "--play"});
        EXPECT_TRUE (printed.startsWith ("Wrote " + out.getFullPathName()));

        auto reader = openWav (out);
        ASSERT_NE (reader, nullptr);
        // Compared exactly: the rate must come back unchanged after passing through text and the
        // file header.
        EXPECT_EQ (reader->sampleRate, c.sampleRate);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->lengthInSamples, c.expectedSamples);
        EXPECT_EQ (reader->bitsPerSample, (unsigned int)c.expectedBits);
        EXPECT_EQ (reader->usesFloatingPointData, c.format == "float32");
    }

    // Two files after four renders shows that each render replaced its target and left nothing
    // else.
    EXPECT_EQ (filesInWork(), juce::StringArray ({"render-float32.wav", "render-int24.wav"}))
        << "a render replaces its target and leaves no temporary file";
}

// The same notes are played on the command line and from a MIDI file, and each result must equal
// the in-process render sample for sample.
TEST_F (HostToolTest, RenderedNotesMatchAnInProcessRenderSampleForSample)
{
    // The same notes, once given on the command line and once in a MIDI file, against
    // the hosting helpers' own render: block split and event timing must agree.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int numSamples = 48000;

    juce::MidiBuffer events = e2e::noteAt (48, 100, 12000, 24000);
    events.addEvents (e2e::noteAt (60, 64, 24000, 36000), 0, -1, 0);

    auto plugin = e2e::loadOrnex (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (e2e::setPlainValue (*plugin, "filter_cutoff", "2500"));
    ASSERT_TRUE (e2e::setPlainValue (*plugin, "vco1_wave", "Saw"));
    // Neither command passes `--tempo`, so the files match only if the host's default tempo
    // renders the same as the 120 BPM given here.
    const auto expected = e2e::render (*plugin, sampleRate, blockSize, numSamples, events, {120.0, true});

    // The same settings go to both commands, as they were given to the in-process instance.
    const juce::StringArray settings{"--set", "filter_cutoff=2500", "--set", "vco1_wave=Saw"};
    const auto fromNotes = work.getChildFile ("notes.wav");
    auto notesCommand = juce::StringArray{"render",
                                          "{bundle}",
                                          "--out",
                                          fromNotes.getFullPathName(),
                                          "--seconds",
                                          "1",
                                          "--block",
                                          "256",
                                          "--play",
                                          "--note",
                                          "48@0.25:100:0.25",
                                          "--note",
                                          "60@0.5:64:0.25"};
    notesCommand.addArray (settings);
    succeed (notesCommand);
    expectSameAudio (expected, readWav (fromNotes));

    // 120 BPM and 960 ticks per beat: a beat is half a second.
    juce::MidiMessageSequence track;
    // 500000 µs per quarter note is 120 BPM. With 960 ticks per quarter note, tick 480 is 0.25 s,
    // tick 960 is 0.5 s and tick 1440 is 0.75 s, which matches the sample positions above.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    track.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8)100), 480);
    track.addEvent (juce::MidiMessage::noteOff (1, 48), 960);
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)64), 960);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 1440);
    juce::MidiFile midiFile;
    // Has to agree with the tick values above, or the notes would land at other times.
    midiFile.setTicksPerQuarterNote (960);
    midiFile.addTrack (track);

    const auto midiPath = work.getChildFile ("notes.mid");
    {
        // Scoped so the stream is flushed and closed before the host reads the file.
        juce::FileOutputStream stream (midiPath);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (midiFile.writeTo (stream));
    }

    const auto fromMidiFile = work.getChildFile ("midi.wav");
    auto midiCommand =
        juce::StringArray{"render", "{bundle}", "--out",  fromMidiFile.getFullPathName(), "--seconds", "1", "--block",
                          "256",    "--play",   "--midi", midiPath.getFullPathName()};
    midiCommand.addArray (settings);
    succeed (midiCommand);
    expectSameAudio (expected, readWav (fromMidiFile));
}

TEST_F (HostToolTest, StateSavedThenLoadedRoundTrips)
{
    // Files for the two halves of the round trip.
    const auto first = work.getChildFile ("first.state");
    const auto second = work.getChildFile ("second.state");

    // Saves the default state.
    const auto saved = succeed ({"state", "{bundle}", "--save", first.getFullPathName()});
    EXPECT_TRUE (saved.startsWith ("Saved the state of ORNEX"));
    // A state file must not be empty.
    EXPECT_GT (first.getSize(), 0);

    // One run loads the first file and saves again, so the second file is what the host holds
    // after loading.
    const auto loaded =
        succeed ({"state", "{bundle}", "--load", first.getFullPathName(), "--save", second.getFullPathName()});
    EXPECT_TRUE (loaded.startsWith ("Loaded " + first.getFullPathName() + " into ORNEX"));

    juce::MemoryBlock firstBytes, secondBytes;
    ASSERT_TRUE (first.loadFileAsData (firstBytes));
    ASSERT_TRUE (second.loadFileAsData (secondBytes));
    // Byte equality shows that loading changes nothing the saved state records.
    EXPECT_EQ (firstBytes, secondBytes) << "loading a state and saving it again gives the same bytes";

    // The saved bytes are the state a DAW would store for a plug-in with these settings.
    const auto withSettings = work.getChildFile ("settings.state");
    // The same two settings are then given to an in-process instance, whose state must equal these
    // bytes.
    succeed ({"state", "{bundle}", "--save", withSettings.getFullPathName(), "--set", "filter_cutoff=2000", "--set",
              "vco1_wave=Square"});

    auto plugin = e2e::loadOrnex();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (e2e::setPlainValue (*plugin, "filter_cutoff", "2000"));
    ASSERT_TRUE (e2e::setPlainValue (*plugin, "vco1_wave", "Square"));
    // One block is rendered before the component state is read, and the file is compared with that
    // state.
    e2e::render (*plugin, 48000.0, 512, 512);

    juce::MemoryBlock settingsBytes;
    ASSERT_TRUE (withSettings.loadFileAsData (settingsBytes));
    // The host's saved file must equal the component state read through the hosting helper.
    EXPECT_EQ (settingsBytes, hosting::PluginLoader::getComponentState (*plugin));

    // The render takes the state file too.
    succeed ({"render", "{bundle}", "--out", "{work}/with-state.wav", "--seconds", "0.1", "--state",
              first.getFullPathName()});
}
