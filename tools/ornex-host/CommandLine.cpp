/*
 * Turns the arguments of ornex-host into an Invocation, or into an error line. Parser reads the
 * command word first, then walks the remaining arguments once with a shared position index,
 * handing each option to the reader for that command; an option that takes a separate value
 * consumes the next argument by advancing the same index. The first failure is kept and stops the
 * walk, so the message names the first problem. After the walk, checkCombination tests the rules
 * that span several options, such as the required bundle and output file.
 */
#include "CommandLine.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace
{
// Limits that keep a render meaningful and its memory bounded.
constexpr double maxSeconds = 3600.0;
constexpr double minSampleRate = 8000.0;
constexpr double maxSampleRate = 384000.0;
constexpr int maxBlockSize = 8192;
constexpr double minTempo = 20.0;
constexpr double maxTempo = 3000.0;
constexpr int maxVelocity = 127;

// A whole-text decimal number: no units, no "inf", "nan" or hexadecimal.
bool parseNumber (const juce::String& text, double& result)
{
    // Any x, i or n letter rejects hexadecimal and inf/nan spellings before strtod sees them;
    // surrounding spaces are trimmed first.
    const auto utf8 = text.trim().toStdString();

    if (utf8.empty() || utf8.find_first_of ("xXiInN") != std::string::npos)
        return false;

    char* end = nullptr;
    result = std::strtod (utf8.c_str(), &end);
    // The whole text must be consumed, so "12abc" and "4 s" fail, while "  2.5 " gives 2.5.
    return end == utf8.c_str() + utf8.size() && std::isfinite (result);
}

juce::String describe (double value)
{
    // Six decimal places, then trailing zeros and the point are dropped: 4.0 becomes "4", 0.25
    // becomes "0.25".
    return juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

class Parser
{
public:
    explicit Parser (const juce::StringArray& argumentsToParse)
        : arguments (argumentsToParse)
    {
    }

    ParsedCommandLine parse()
    {
        if (arguments.isEmpty())
            return failure ("no command given (try ornex-host --help)");

        // Help anywhere in the arguments wins over everything else and returns the invocation as
        // it stands, with no error.
        if (arguments.contains ("--help") || arguments.contains ("-h") || arguments[0] == "help")
            return {invocation, {}};

        const auto& command = arguments[0];

        if (command == "info")
            invocation.command = Invocation::Command::info;
        else if (command == "render")
            invocation.command = Invocation::Command::render;
        else if (command == "state")
            invocation.command = Invocation::Command::state;
        else
            return failure ("unknown command \"" + command + "\" (use info, render or state)");

        // The loop stops as soon as an error is recorded; position is a member because option
        // readers advance it when they take a separate value.
        for (position = 1; position < arguments.size() && error.isEmpty(); ++position)
            readArgument (arguments[position]);

        if (error.isEmpty())
            checkCombination();

        // failure keeps the invocation parsed so far alongside the message.
        return error.isEmpty() ? ParsedCommandLine{invocation, {}} : failure (error);
    }

private:
    void readArgument (const juce::String& argument)
    {
        // Anything not starting with "-", and a lone "-", is the bundle path; a second one is an
        // error.
        if (!argument.startsWith ("-") || argument == "-")
        {
            if (bundleSeen)
                fail ("unexpected argument \"" + argument + "\"");

            invocation.bundle = toFile (argument);
            bundleSeen = true;
            return;
        }

        // "--name=value" is read like "--name value".
        optionName = argument.upToFirstOccurrenceOf ("=", false, false);
        // inlineValue is set whenever an "=" is present, even with nothing after it, so "--out="
        // later fails as needing a file name and "--play=" as taking no value.
        inlineValue = argument.containsChar ('=')
                          ? std::optional<juce::String> (argument.fromFirstOccurrenceOf ("=", false, false))
                          : std::nullopt;

        switch (invocation.command)
        {
        case Invocation::Command::info:
            readInfoOption();
            break;
        case Invocation::Command::render:
            readRenderOption();
            break;
        case Invocation::Command::state:
            readStateOption();
            break;
        // Not reached: options are read only after the command is set to info, render or state.
        case Invocation::Command::help:
            break;
        }
    }

    void readInfoOption()
    {
        if (optionName == "--all")
            invocation.listHiddenParameters = takeFlag();
        else
            unknownOption();
    }

    void readRenderOption()
    {
        if (optionName == "--out")
            invocation.outputFile = takeFile();
        else if (optionName == "--seconds")
            invocation.seconds = takeNumber (0.0, maxSeconds, false);
        else if (optionName == "--rate")
            invocation.sampleRate = takeNumber (minSampleRate, maxSampleRate, true);
        else if (optionName == "--block")
            invocation.blockSize = takeWholeNumber (1, maxBlockSize);
        else if (optionName == "--tempo")
            invocation.tempo = takeNumber (minTempo, maxTempo, true);
        else if (optionName == "--play")
            invocation.play = takeFlag();
        else if (optionName == "--set")
            takeSetting();
        else if (optionName == "--state")
            invocation.stateFile = takeFile();
        else if (optionName == "--midi")
            invocation.midiFile = takeFile();
        else if (optionName == "--note")
            takeNote();
        else if (optionName == "--format")
            takeFormat();
        else
            unknownOption();
    }

    void readStateOption()
    {
        if (optionName == "--save")
            invocation.saveFile = takeFile();
        else if (optionName == "--load")
            invocation.loadFile = takeFile();
        else if (optionName == "--set")
            takeSetting();
        else
            unknownOption();
    }

    void checkCombination()
    {
        if (!bundleSeen)
            return fail ("missing the BUNDLE argument (path of a .vst3 bundle)");

        if (invocation.command == Invocation::Command::render)
        {
            // A default-constructed File means the option never set one.
            if (invocation.outputFile == juce::File())
                return fail ("render needs --out FILE.wav");

            if (invocation.midiFile != juce::File() && !invocation.notes.empty())
                return fail ("use either --midi or --note, not both");

            // Each note must start before the render's length.
            for (const auto& note : invocation.notes)
                if (note.startSeconds >= invocation.seconds)
                    return fail ("--note " + juce::String (note.noteNumber) + "@" + describe (note.startSeconds) +
                                 " starts after the end of the render (" + describe (invocation.seconds) + " s)");
        }

        // state needs at least one of --save and --load; both together are allowed.
        if (invocation.command == Invocation::Command::state && invocation.loadFile == juce::File() &&
            invocation.saveFile == juce::File())
            return fail ("state needs --save FILE or --load FILE");
    }

    bool takeFlag()
    {
        // Any inline value, even an empty one, is refused for a flag.
        if (inlineValue)
            fail (optionName + " takes no value");

        return true;
    }

    juce::String takeValue()
    {
        if (inlineValue)
            return *inlineValue;

        if (position + 1 >= arguments.size())
        {
            fail (optionName + " needs a value");
            return {};
        }

        // Advancing position here makes the main loop skip the value argument.
        return arguments[++position];
    }

    juce::File takeFile()
    {
        const auto path = takeValue();

        if (error.isEmpty() && path.isEmpty())
            fail (optionName + " needs a file name");

        // On error an empty File is returned; the recorded error ends parsing anyway.
        return error.isEmpty() ? toFile (path) : juce::File();
    }

    double takeNumber (double lowest, double highest, bool lowestAllowed)
    {
        const auto text = takeValue();
        double value = 0.0;

        // A missing value has already been reported, so nothing is parsed.
        if (error.isNotEmpty())
            return 0.0;

        if (!parseNumber (text, value))
            fail (optionName + ": \"" + text + "\" is not a number");
        else if (value > highest || value < lowest || (value == lowest && !lowestAllowed))
            fail (optionName + " must be " + (lowestAllowed ? "from " : "above ") + describe (lowest) +
                  (lowestAllowed ? " to " : " and at most ") + describe (highest) + " (got " + text + ")");

        return value;
    }

    int takeWholeNumber (int lowest, int highest)
    {
        const auto text = takeValue();
        double value = 0.0;

        if (error.isNotEmpty())
            return 0;

        // Fractions fail: "512.5" is not a whole number, while "512.0" is read as 512.
        if (!parseNumber (text, value) || value != std::floor (value))
            fail (optionName + ": \"" + text + "\" is not a whole number");
        else if (value < lowest || value > highest)
            fail (optionName + " must be from " + juce::String (lowest) + " to " + juce::String (highest) + " (got " +
                  text + ")");

        return error.isEmpty() ? (int)value : 0;
    }

    void takeSetting()
    {
        const auto text = takeValue();

        if (error.isNotEmpty())
            return;

        // Split at the first "=", so in "cutoff=a=b" the id is "cutoff" and the value "a=b".
        const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = text.fromFirstOccurrenceOf ("=", false, false).trim();

        // Tested after splitting because without an "=" the whole text would come out as the id
        // with an empty value.
        if (!text.containsChar ('=') || id.isEmpty())
            return fail ("--set needs id=value (got \"" + text + "\")");

        if (value.isEmpty())
            return fail ("--set " + id + "= has no value");

        // Settings keep their command-line order.
        invocation.settings.push_back ({id, value});
    }

    // N@seconds[:velocity[:length]]
    void takeNote()
    {
        const auto text = takeValue();

        if (error.isNotEmpty())
            return;

        // Each note error repeats the whole note text given.
        const auto invalid = [this, &text] (const juce::String& why) { fail ("--note " + text + ": " + why); };

        if (!text.containsChar ('@'))
            return invalid ("expected NOTE@SECONDS[:VELOCITY[:LENGTH]]");

        Invocation::Note note;
        double number = 0.0;

        // The note number before "@" must be a whole number from 0 to 127.
        if (!parseNumber (text.upToFirstOccurrenceOf ("@", false, false), number) || number != std::floor (number) ||
            number < 0 || number > 127)
            return invalid ("the note number must be a whole number from 0 to 127");

        note.noteNumber = (int)number;

        auto fields = juce::StringArray::fromTokens (text.fromFirstOccurrenceOf ("@", false, false), ":", "");

        if (fields.size() > 3)
            return invalid ("expected NOTE@SECONDS[:VELOCITY[:LENGTH]]");

        // An empty start, as in "60@", fails here because fields[0] is then empty.
        if (!parseNumber (fields[0], note.startSeconds) || note.startSeconds < 0.0)
            return invalid ("the start must be a number of seconds, 0 or more");

        if (fields.size() > 1)
        {
            // Velocity 0 is refused, so the range is 1 to maxVelocity.
            if (!parseNumber (fields[1], number) || number != std::floor (number) || number < 1 || number > maxVelocity)
                return invalid ("the velocity must be a whole number from 1 to 127");

            note.velocity = (int)number;
        }

        // The length must be above 0 and at most maxSeconds.
        if (fields.size() > 2 && (!parseNumber (fields[2], note.lengthSeconds) || note.lengthSeconds <= 0.0 ||
                                  note.lengthSeconds > maxSeconds))
            return invalid ("the length must be a number of seconds above 0");

        invocation.notes.push_back (note);
    }

    void takeFormat()
    {
        const auto format = takeValue();

        // When takeValue failed, format is empty and no second error is recorded.
        if (format == "float32")
            invocation.writeInt24 = false;
        else if (format == "int24")
            invocation.writeInt24 = true;
        else if (error.isEmpty())
            fail ("--format must be float32 or int24 (got \"" + format + "\")");
    }

    void unknownOption()
    {
        fail ("unknown option " + optionName + " for " + arguments[0] + " (see ornex-host --help)");
    }

    static juce::File toFile (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    // Only the first message is kept, so later checks cannot overwrite the cause.
    void fail (const juce::String& message)
    {
        if (error.isEmpty())
            error = message;
    }

    ParsedCommandLine failure (const juce::String& message) const { return {invocation, message}; }

    // Held by reference; parseCommandLine builds and uses the Parser in one expression, so the
    // array outlives it.
    const juce::StringArray& arguments;
    Invocation invocation;
    juce::String error;
    int position = 0;
    bool bundleSeen = false;
    juce::String optionName;
    // Set for each option by readArgument and read by the take functions.
    std::optional<juce::String> inlineValue;
};
} // namespace

ParsedCommandLine parseCommandLine (const juce::StringArray& arguments)
{
    return Parser (arguments).parse();
}

juce::String getUsageText()
{
    // The ranges in this text repeat the limits defined at the top of this file, so the two must
    // be kept in step.
    return R"(ornex-host: loads a VST3 instrument (such as ORNEX.vst3) and runs it offline.

Usage:
  ornex-host info BUNDLE [--all]
      Name, vendor, version, buses and the parameters (index, id, name, default,
      current value). --all also lists hidden parameters (MIDI controller proxies).

  ornex-host render BUNDLE --out FILE.wav [options]
      --seconds S          length of the render (default 4, at most 3600)
      --rate R             sample rate in Hz (default 48000, 8000 to 384000)
      --block N            block size in samples (default 512, 1 to 8192)
      --tempo BPM          the host tempo (default 120, 20 to 3000)
      --play               the host transport plays (it is stopped otherwise)
      --set ID=VALUE       set a parameter in its own units: Hz, seconds, a choice
                           by text or index, a switch as 0/1/on/off/true/false
                           (repeatable; applied after --state)
      --state FILE         load a state file first (see the state command)
      --midi FILE.mid      play a standard MIDI file
      --note N@S[:V[:L]]   play note N at S seconds, velocity V (1 to 127, default
                           100), length L seconds (default 0.25); repeatable
      --format F           float32 (default) or int24

  ornex-host state BUNDLE --save FILE [--set ID=VALUE ...]
  ornex-host state BUNDLE --load FILE [--set ID=VALUE ...] [--save FILE]
      Write the plug-in's state (the bytes a DAW stores for it) to a file, or load
      one and list the parameters that differ from their defaults.

  ornex-host --help
)";
}
