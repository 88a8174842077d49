// Test programs start JUCE's message manager once, so components, timers and
// plug-in hosting behave as they do inside a host.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

void installXErrorHandler();

int main (int argc, char** argv)
{
    installXErrorHandler();
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
