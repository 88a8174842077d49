/*
 * Makes one processor and hands it out as a type-erased shared pointer, so callers need not
 * include its header.
 */
#include "processor/KVQuorbelAudioProcessor.h"

#include <memory>

std::shared_ptr<void> makePluginInstance()
{
    return std::make_shared<KVQuorbelAudioProcessor>();
}
