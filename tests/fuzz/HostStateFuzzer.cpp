// Feeds arbitrary bytes to the plug-in's VST3 component as a host restores a project
// (IComponent::setState), so damage reaches the wrapper's own trailer handling before the
// plug-in's reader. The fuzzer links the same mended wrapper code ORNEX.so is built from.
// After every input the component still saves a state that ends with the wrapper's trailer;
// a crash, a sanitizer report or a broken save stops the run.
//
// With ORNEX_HOST_STATE_CORPUS set to a folder, the start-up also writes seeds there: a fresh
// instance's host state, and every state-*.bin blob in that folder with the wrapper's trailer.

#include "processor/KVProcessorState.h"
#include "tests/support/WrapperTrailer.h"

#include <juce_core/juce_core.h>

// The SDK's definitions are compiled once, with the wrapper.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace
{
using namespace Steinberg;

void require (bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf (stderr, "host state fuzzer: %s\n", what);
    std::abort();
}

struct Harness
{
    Vst::IComponent* component = nullptr;

    Harness()
    {
        auto* factory = GetPluginFactory();
        require (factory != nullptr, "no plug-in factory");

        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info;
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
        }
        require (component != nullptr, "no audio component");
        require (component->initialize (nullptr) == kResultOk, "the component does not initialise");
    }

    juce::MemoryBlock save()
    {
        MemoryStream stream;
        require (component->getState (&stream) == kResultOk, "the component does not save");
        return {stream.getData(), (size_t)stream.getSize()};
    }

    void load (const void* data, size_t size)
    {
        // Read only: the stream does not own the bytes.
        MemoryStream stream (const_cast<void*> (data), (TSize)size);
        component->setState (&stream);
    }
};

Harness& harness()
{
    static Harness instance;
    return instance;
}

void writeSeeds (const juce::File& folder)
{
    auto& h = harness();
    const auto fresh = h.save();
    folder.getChildFile ("host-fresh.state").replaceWithData (fresh.getData(), fresh.getSize());

    const juce::MemoryBlock trailer (
        static_cast<const char*> (fresh.getData()) + fresh.getSize() - WrapperTrailer::bytes, WrapperTrailer::bytes);
    for (const auto& blob : folder.findChildFiles (juce::File::findFiles, false, "state-*.bin"))
    {
        juce::MemoryBlock seed;
        blob.loadFileAsData (seed);
        seed.append (trailer.getData(), trailer.getSize());
        folder.getChildFile ("host-" + blob.getFileName()).replaceWithData (seed.getData(), seed.getSize());
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    if (const auto* corpus = std::getenv ("ORNEX_HOST_STATE_CORPUS"))
        writeSeeds (juce::File (corpus));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& h = harness();
    h.load (data, size);

    const auto saved = h.save();
    require (saved.getSize() >= (size_t)KVProcessorState::fixedBytes + 1 + WrapperTrailer::bytes,
             "a saved state is shorter than the blob and its trailer");
    require (
        std::memcmp (static_cast<const char*> (saved.getData()) + saved.getSize() - WrapperTrailer::identifierBytes,
                     WrapperTrailer::identifier, WrapperTrailer::identifierBytes) == 0,
        "a saved state does not end with the wrapper's trailer");
    return 0;
}
