#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What one run of ornex-host was asked to do, read from its arguments. Parsing checks
// the form and the ranges of every option; whether files can be read or a parameter
// exists is found out when the command runs.
struct Invocation
{
    enum class Command
    {
        help,
        info,
        render,
        state
    };

    struct ParameterSetting
    {
        juce::String id;
        juce::String value;
    };

    struct Note
    {
        int noteNumber = 60;
        double startSeconds = 0.0;
        int velocity = 100;
        double lengthSeconds = 0.25;
    };

    Command command = Command::help;
    juce::File bundle;
    std::vector<ParameterSetting> settings;

    // info
    bool listHiddenParameters = false;

    // render
    juce::File outputFile;
    double seconds = 4.0;
    double sampleRate = 48000.0;
    int blockSize = 512;
    double tempo = 120.0;
    bool play = false;
    juce::File stateFile;
    juce::File midiFile;
    std::vector<Note> notes;
    bool writeInt24 = false;

    // state
    juce::File loadFile;
    juce::File saveFile;
};

struct ParsedCommandLine
{
    Invocation invocation;
    juce::String error; // one line, empty when the arguments are fine
};

ParsedCommandLine parseCommandLine (const juce::StringArray& arguments);

juce::String getUsageText();
