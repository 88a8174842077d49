#pragma once

#include "CommandLine.h"

// The three commands of ornex-host. Each returns the program's exit code; on failure
// it has printed one line naming the problem on stderr.
int runInfo (const Invocation& invocation);
int runRender (const Invocation& invocation);
int runState (const Invocation& invocation);

int reportFailure (const juce::String& message);
