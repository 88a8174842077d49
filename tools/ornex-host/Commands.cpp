/*
 * Carries out the info, render and state commands. Each one first calls loadPlugin, which loads
 * the bundle, applies a state file and then the --set values, in that order. Info prints the
 * plug-in's description, its buses and a parameter table. State prints the visible parameters that
 * differ from their defaults and can save the component state. Render builds MIDI events, drives
 * the plug-in offline in pieces and streams each piece through WavFileWriter. Every failure goes
 * through reportFailure, which prints one line on stderr and gives exit code 1.
 */
#include "Commands.h"

#include "KnownParameterIds.h"
#include "MidiInput.h"
#include "OutputFiles.h"
#include "tools/hosting/OfflineRenderer.h"
#include "tools/hosting/ParameterAccess.h"
#include "tools/hosting/PluginLoader.h"

#include <array>
#include <cmath>
#include <iostream>
#include <map>

using hosting::ParameterAccess;
using hosting::PluginLoader;

namespace
{
// Info and state need no particular rate; a DAW's usual setting.
constexpr double defaultSampleRate = 48000.0;
// Used with defaultSampleRate when info and state load the plug-in, and as the length of the
// single block that state processes before saving.
constexpr int defaultBlockSize = 512;

// A render is written in pieces of about this many samples, so memory does not grow with its length.
constexpr int samplesPerPiece = 1 << 16;

// std::endl flushes after every line, so each line is out before the next step runs.
void print (const juce::String& line)
{
    std::cout << line << std::endl;
}

// Shows ORNEX's string ids for the numbers a VST3 host sees; other parameters keep their numbers.
class ParameterIds
{
public:
    // Hashes each known string id the same way ParameterAccess numbers VST3 parameters. If two ids
    // give the same number, the later one in host order wins, because operator[] overwrites.
    ParameterIds()
    {
        for (const auto& id : getKnownParameterIds())
            idsByNumber[ParameterAccess::vst3IdForParameterId (id)] = id;
    }

    // A hit in the map gives ORNEX's string id. A miss gives the number in decimal, so a parameter
    // numbered 42 that is not in the table shows as "42".
    juce::String of (const juce::AudioProcessorParameter& parameter) const
    {
        const auto number = ParameterAccess::vst3IdOf (parameter);
        const auto known = idsByNumber.find (number);
        return known != idsByNumber.end() ? known->second : juce::String (number);
    }

private:
    std::map<juce::uint32, juce::String> idsByNumber;
};

// One printed line of a parameter table, with every column already turned into text.
struct TableRow
{
    juce::String index, id, name, defaultText, currentText;
};

// Sizes each of the first four columns to the longest cell among the header and all rows, then
// pads every cell two characters past that width. The last column needs no padding because nothing
// follows it. If the longest id is 12 characters, every id cell takes 14.
void printTable (const std::vector<TableRow>& rows)
{
    const TableRow header{"index", "id", "name", "default", "current"};
    // All widths start at zero and only grow while rows are measured.
    std::array<int, 4> widths{};

    const auto measure = [&widths] (const TableRow& row)
    {
        widths[0] = juce::jmax (widths[0], row.index.length());
        widths[1] = juce::jmax (widths[1], row.id.length());
        widths[2] = juce::jmax (widths[2], row.name.length());
        widths[3] = juce::jmax (widths[3], row.defaultText.length());
    };

    const auto printRow = [&widths] (const TableRow& row)
    {
        print (row.index.paddedRight (' ', widths[0] + 2) + row.id.paddedRight (' ', widths[1] + 2) +
               row.name.paddedRight (' ', widths[2] + 2) + row.defaultText.paddedRight (' ', widths[3] + 2) +
               row.currentText);
    };

    // The header is measured too, so a column is never narrower than its heading; "default" alone
    // makes that column at least 7 wide.
    measure (header);

    for (const auto& row : rows)
        measure (row);

    printRow (header);

    for (const auto& row : rows)
        printRow (row);
}

// The name is cut to at most 256 characters. The default value is turned into text through
// ParameterAccess::textFor, while the current value uses the plug-in's own text.
TableRow describeParameter (const juce::AudioProcessorParameter& parameter, const ParameterIds& ids)
{
    return {juce::String (parameter.getParameterIndex()), ids.of (parameter), parameter.getName (256),
            ParameterAccess::textFor (parameter, parameter.getDefaultValue()), parameter.getCurrentValueAsText()};
}

// Holds either a ready instance with an empty error, or a null instance with one line saying why.
struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

// Loads the bundle, then the state file (if any), then the parameter settings, so
// settings override what the state holds.
LoadedPlugin loadPlugin (const Invocation& invocation, double sampleRate, int blockSize, const juce::File& stateFile)
{
    // A null instance means the bundle could not be loaded, and the loader's error is passed on
    // unchanged.
    auto loaded = PluginLoader::load (invocation.bundle, sampleRate, blockSize);

    if (loaded.instance == nullptr)
        return {nullptr, loaded.error};

    auto& plugin = *loaded.instance;

    // A default-constructed File means no state file was given, so the plug-in keeps its freshly
    // loaded state.
    if (stateFile != juce::File())
    {
        const auto path = stateFile.getFullPathName();

        // Each stage of reading has its own message, so the user sees whether the file was
        // missing, could not be opened, could not be read or was empty. An empty block is refused
        // and never reaches setComponentState.
        if (!stateFile.existsAsFile())
            return {nullptr, "cannot read state file " + path + ": no such file"};

        juce::FileInputStream stream (stateFile);
        juce::MemoryBlock state;

        if (stream.failedToOpen())
            return {nullptr, "cannot read state file " + path + ": " + stream.getStatus().getErrorMessage()};

        stream.readIntoMemoryBlock (state);

        if (stream.getStatus().failed())
            return {nullptr, "cannot read state file " + path + ": " + stream.getStatus().getErrorMessage()};

        if (state.isEmpty())
            return {nullptr, "state file " + path + " is empty"};

        PluginLoader::setComponentState (plugin, state);
    }

    // Settings are applied in command-line order, so a later --set of the same id wins. The first
    // unknown id or rejected value stops loading, and the instance is discarded with loaded.
    for (const auto& setting : invocation.settings)
    {
        auto* parameter = ParameterAccess::find (plugin, setting.id);

        if (parameter == nullptr)
            return {nullptr, "unknown parameter id \"" + setting.id + "\" (ornex-host info BUNDLE lists them)"};

        if (auto problem = ParameterAccess::setPlainValue (*parameter, setting.value); problem.isNotEmpty())
            return {nullptr, "--set " + setting.id + "=" + setting.value + ": " + problem};
    }

    return {std::move (loaded.instance), {}};
}

// Gives the bus name, its current layout and its channel count. It then adds mono and stereo, each
// only if the bus supports it and it differs from the current layout, so a stereo bus that also
// takes mono gains ", also accepts" followed by mono's description.
juce::String describeBus (juce::AudioProcessor& plugin, bool isInput, int busIndex)
{
    auto* bus = plugin.getBus (isInput, busIndex);
    auto text = "\"" + bus->getName() + "\" " + bus->getCurrentLayout().getDescription() + " (" +
                juce::String (bus->getNumberOfChannels()) + " channels)";

    juce::StringArray alsoAccepted;

    for (const auto& layout : {juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()})
        if (layout != bus->getCurrentLayout() && bus->isLayoutSupported (layout))
            alsoAccepted.add (layout.getDescription());

    if (!alsoAccepted.isEmpty())
        text << ", also accepts " << alsoAccepted.joinIntoString (", ");

    return text;
}

// The label goes only on the first bus line, and later lines get the same width of spaces so the
// descriptions line up. A side with no buses prints a single "none" line.
void printBuses (juce::AudioProcessor& plugin, bool isInput)
{
    const auto label = isInput ? "Inputs:   " : "Outputs:  ";

    if (plugin.getBusCount (isInput) == 0)
        print (juce::String (label) + "none");

    for (int bus = 0; bus < plugin.getBusCount (isInput); ++bus)
        print ((bus == 0 ? juce::String (label) : juce::String ("          ")) + describeBus (plugin, isInput, bus));
}

// Accumulates over every piece of a render. peak is the largest absolute sample value seen after
// repair, and nonFiniteSamples counts every sample that was replaced.
struct AudioSummary
{
    float peak = 0.0f;
    juce::int64 nonFiniteSamples = 0;

    // Non-finite samples would make the file unusable; they are written as silence and counted.
    void checkAndRepair (juce::AudioBuffer<float>& audio, int numChannels)
    {
        // Only channels below numChannels are scanned and repaired.
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = audio.getWritePointer (channel);

            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                if (!std::isfinite (samples[i]))
                {
                    samples[i] = 0.0f;
                    ++nonFiniteSamples;
                }

                // The peak is taken after repair, so a replaced sample adds 0 rather than infinity
                // or NaN.
                peak = juce::jmax (peak, std::abs (samples[i]));
            }
        }
    }

    // A positive peak is given in dBFS to one decimal, so a peak of 0.5 reads "peak -6.0 dBFS". A
    // peak of exactly 0 reads "silent".
    juce::String describe() const
    {
        auto text = peak > 0.0f ? "peak " + juce::String (juce::Decibels::gainToDecibels (peak, -200.0f), 1) + " dBFS"
                                : juce::String ("silent");

        if (nonFiniteSamples > 0)
            text << ", " << juce::String (nonFiniteSamples) << " non-finite samples written as 0";

        return text;
    }
};

// Uses three decimals, so 4 seconds prints as "4.000 s".
juce::String describeSeconds (double seconds)
{
    return juce::String (seconds, 3) + " s";
}
} // namespace

// Returns 1 so a caller can return its result directly as the exit code.
int reportFailure (const juce::String& message)
{
    std::cerr << "ornex-host: " << message << std::endl;
    return 1;
}

// No state file is loaded, so the table shows defaults except where --set changed them. Hidden
// parameters are only counted unless listHiddenParameters is set.
int runInfo (const Invocation& invocation)
{
    auto loaded = loadPlugin (invocation, defaultSampleRate, defaultBlockSize, {});

    if (loaded.instance == nullptr)
        return reportFailure (loaded.error);

    auto& plugin = *loaded.instance;
    const auto description = plugin.getPluginDescription();

    print ("Name:     " + description.name);
    print ("Vendor:   " + description.manufacturerName);
    print ("Version:  " + description.version);
    print ("Format:   " + description.pluginFormatName + (description.isInstrument ? ", instrument" : "") +
           (description.category.isNotEmpty() ? " (" + description.category + ")" : juce::String()));
    print ("Bundle:   " + invocation.bundle.getFullPathName());
    print (juce::String ("MIDI:     ") + (plugin.acceptsMidi() ? "input" : "no input") + ", " +
           (plugin.producesMidi() ? "output" : "no output"));
    printBuses (plugin, true);
    printBuses (plugin, false);

    const ParameterIds ids;
    std::vector<TableRow> rows;
    int hidden = 0;

    for (auto* parameter : plugin.getParameters())
    {
        if (ParameterAccess::isHidden (*parameter) && !invocation.listHiddenParameters)
            ++hidden;
        else
            rows.push_back (describeParameter (*parameter, ids));
    }

    print ("");
    // The number counts listed rows only. With 40 parameters, 3 of them hidden and no --all, it
    // prints 37 and mentions the 3 hidden ones.
    print ("Parameters: " + juce::String ((int)rows.size()) +
           (hidden > 0 ? " (and " + juce::String (hidden) + " hidden ones; --all lists them)" : juce::String()));
    printTable (rows);
    return 0;
}

// Opens the WAV writer before rendering, so an unwritable target fails before any audio is
// produced. Each piece is then rendered, repaired, measured and written in turn.
int runRender (const Invocation& invocation)
{
    auto loaded = loadPlugin (invocation, invocation.sampleRate, invocation.blockSize, invocation.stateFile);

    if (loaded.instance == nullptr)
        return reportFailure (loaded.error);

    auto& plugin = *loaded.instance;
    // Rounded to the nearest sample: 4 s at 48000 Hz gives 192000 samples. MidiInput drops events
    // at or after this count.
    const auto totalSamples = (juce::int64)std::llround (invocation.seconds * invocation.sampleRate);

    juce::MidiBuffer events;

    // A MIDI file takes precedence; the --note values are used only when no MIDI file was given.
    if (invocation.midiFile != juce::File())
    {
        if (auto problem = MidiInput::readMidiFile (invocation.midiFile, invocation.sampleRate, totalSamples, events);
            problem.isNotEmpty())
            return reportFailure (problem);
    }
    else
    {
        events = MidiInput::fromNotes (invocation.notes, invocation.sampleRate, totalSamples);
    }

    // The WAV file gets exactly as many channels as the plug-in has output channels in total.
    const int numChannels = plugin.getTotalNumOutputChannels();
    WavFileWriter wav (invocation.outputFile, invocation.sampleRate, numChannels, invocation.writeInt24 ? 24 : 32);

    if (wav.getOpenError().isNotEmpty())
        return reportFailure (wav.getOpenError());

    AudioSummary summary;

    {
        // The renderer lives in its own scope, so it is destroyed before wav.finish() completes
        // the file.
        hosting::OfflineRenderer renderer (plugin, invocation.sampleRate, invocation.blockSize);
        renderer.playHead.bpm = invocation.tempo;
        renderer.playHead.playing = invocation.play;
        renderer.addMidiEvents (events);

        // Whole blocks per piece, so the block boundaries fall where one long render puts them.
        const int pieceLength = juce::jmax (1, samplesPerPiece / invocation.blockSize) * invocation.blockSize;

        // With 512-sample blocks each piece is 65536 samples, and with 1000-sample blocks it is
        // 65000. A block longer than 65536 samples makes each piece one block. The last piece is
        // cut to what remains, so exactly totalSamples are rendered.
        while (renderer.getSamplesRendered() < totalSamples)
        {
            auto audio = renderer.render (
                (int)juce::jmin ((juce::int64)pieceLength, totalSamples - renderer.getSamplesRendered()));
            summary.checkAndRepair (audio, numChannels);

            // A failed write stops the loop. finish() then reports the failure, so every write
            // error is reported from a single place.
            if (!wav.write (audio))
                break;
        }
    }

    // Only now does the temporary file replace the target, and only if all writes succeeded.
    if (auto problem = wav.finish(); problem.isNotEmpty())
        return reportFailure (problem);

    print ("Wrote " + invocation.outputFile.getFullPathName() + ": " + describeSeconds (invocation.seconds) + ", " +
           juce::String (invocation.sampleRate, 0) + " Hz, " + juce::String (numChannels) + " channels, " +
           (invocation.writeInt24 ? "24-bit" : "32-bit float") + ", " + summary.describe());
    return 0;
}

// Loads with --load as the state file and reports the parameters that differ from their defaults,
// then saves if --save was given. Because loadPlugin applies --set after the state, both the table
// and the saved state include those overrides.
int runState (const Invocation& invocation)
{
    auto loaded = loadPlugin (invocation, defaultSampleRate, defaultBlockSize, invocation.loadFile);

    if (loaded.instance == nullptr)
        return reportFailure (loaded.error);

    auto& plugin = *loaded.instance;

    if (invocation.loadFile != juce::File())
    {
        print ("Loaded " + invocation.loadFile.getFullPathName() + " into " + plugin.getName());

        const ParameterIds ids;
        std::vector<TableRow> changed;

        // Values are compared in their normalised form. A difference of 1e-6 or less counts as
        // equal, and hidden parameters are never listed.
        for (auto* parameter : plugin.getParameters())
            if (!ParameterAccess::isHidden (*parameter) &&
                std::abs (parameter->getValue() - parameter->getDefaultValue()) > 1.0e-6f)
                changed.push_back (describeParameter (*parameter, ids));

        if (changed.empty())
        {
            print ("Every parameter is at its default.");
        }
        else
        {
            print (juce::String ((int)changed.size()) + " parameters differ from their defaults:");
            printTable (changed);
        }
    }

    if (invocation.saveFile != juce::File())
    {
        // One processed block hands the settings to the audio component, as in a DAW;
        // some plug-ins take parameter changes only while processing.
        {
            hosting::OfflineRenderer renderer (plugin, defaultSampleRate, defaultBlockSize);
            renderer.render (defaultBlockSize);
        }

        // The state is read after the block has run, so it reflects what the audio component
        // received.
        const auto state = PluginLoader::getComponentState (plugin);

        // writeBytes goes through a temporary file, so a failed save leaves any existing file
        // unchanged.
        if (auto problem = OutputFiles::writeBytes (invocation.saveFile, state); problem.isNotEmpty())
            return reportFailure (problem);

        print ("Saved the state of " + plugin.getName() + " (" + juce::String ((int)state.getSize()) + " bytes) to " +
               invocation.saveFile.getFullPathName());
    }

    return 0;
}
