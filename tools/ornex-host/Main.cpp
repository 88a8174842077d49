#include <juce_audio_processors/juce_audio_processors.h>
#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::cerr << "usage: ornex-host info|render|state BUNDLE ..." << std::endl;
    return 2;
}
