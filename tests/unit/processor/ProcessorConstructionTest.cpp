#include <gtest/gtest.h>
#include "processor/KVQuorbelAudioProcessor.h"

TEST (ProcessorConstruction, DeclaresOneStereoOutputBusAndNoInput)
{
    KVQuorbelAudioProcessor processor;
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBusCount (true), 0);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (std::isinf (processor.getTailLengthSeconds()));
}
