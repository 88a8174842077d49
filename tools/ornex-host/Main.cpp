// ornex-host: a command-line VST3 host for ORNEX (or any VST3 instrument) that prints
// a plug-in's description, renders it offline to a WAV file, and saves or loads its state.

#include "CommandLine.h"
#include "Commands.h"

#include <juce_events/juce_events.h>
#include <iostream>

int main (int argc, char** argv)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String (juce::CharPointer_UTF8 (argv[i])));

    const auto parsed = parseCommandLine (arguments);

    // Usage errors exit with 2, failures while running with 1.
    if (parsed.error.isNotEmpty())
        return reportFailure (parsed.error) + 1;

    if (parsed.invocation.command == Invocation::Command::help)
    {
        std::cout << getUsageText();
        return 0;
    }

    // Plug-ins expect JUCE's message thread; this thread is it.
    juce::ScopedJuceInitialiser_GUI juce;

    switch (parsed.invocation.command)
    {
    case Invocation::Command::info:
        return runInfo (parsed.invocation);
    case Invocation::Command::render:
        return runRender (parsed.invocation);
    case Invocation::Command::state:
        return runState (parsed.invocation);
    case Invocation::Command::help:
        break;
    }

    return 0;
}
