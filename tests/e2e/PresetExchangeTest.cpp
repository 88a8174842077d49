// User presets and host states are one format: a preset the user preset store saves with
// the plug-in's own code loads into the built bundle as a host's project state, and a host's
// project state written to a preset file loads through the store. The store runs in the
// preset driver (the plug-in's code in a process of its own), the bundle here.

#include "E2ETestSupport.h"

namespace
{
class PresetExchange : public testing::Test
{
protected:
    juce::File presetFolder() const { return home.folder().getChildFile ("Documents/Korveline/ORNEX/Presets"); }
    juce::File work() const { return home.folder().getChildFile ("work"); }

    // Runs the driver; true when it finished with exit code 0.
    bool drive (const juce::StringArray& arguments) const
    {
        juce::StringArray command{ORNEX_PRESET_DRIVER};
        command.addArray (arguments);
        juce::ChildProcess process;
        if (!process.start (command, juce::ChildProcess::wantStdErr))
            return false;
        const auto messages = process.readAllProcessOutput();
        if (!process.waitForProcessToFinish (60000))
        {
            process.kill();
            return false;
        }
        EXPECT_TRUE (messages.isEmpty()) << messages;
        return process.getExitCode() == 0;
    }

    // A hosted instance with random settings, as a musician's session leaves it.
    std::unique_ptr<juce::AudioPluginInstance> randomInstance (int seed) const
    {
        auto plugin = e2e::loadOrnex();
        if (plugin != nullptr)
        {
            juce::Random random (seed);
            e2e::randomise (*plugin, random);
        }
        return plugin;
    }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    static juce::MemoryBlock fixedFields (const juce::MemoryBlock& blob)
    {
        return {blob.getData(), juce::jmin (blob.getSize(), e2e::blobNameOffset)};
    }

    // The offsets at which two blobs differ, for a failure message.
    static std::string differences (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        std::string offsets;
        for (size_t i = 0; i < juce::jmin (a.getSize(), b.getSize()); ++i)
            if (a[i] != b[i])
                offsets += " " + std::to_string (i);
        return offsets;
    }

    static juce::String nameIn (const juce::MemoryBlock& blob)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + e2e::blobNameOffset,
                                       (int)(blob.getSize() - e2e::blobNameOffset) - 1);
    }

    void SetUp() override { ASSERT_TRUE (work().createDirectory()); }

    ScopedTemporaryHome home;
};
} // namespace

TEST_F (PresetExchange, APresetSavedByOrnexLoadsBitIdenticallyAsTheHostedPluginsState)
{
    for (int seed = 1; seed <= 5; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        auto source = randomInstance (seed);
        ASSERT_NE (source, nullptr);
        const auto sessionState = e2e::withoutTrailer (hosting::PluginLoader::getComponentState (*source));
        const auto sessionFile = work().getChildFile ("session.state");
        ASSERT_TRUE (sessionFile.replaceWithData (sessionState.getData(), sessionState.getSize()));

        const auto name = "Kick " + juce::String (seed);
        ASSERT_TRUE (drive ({"save-as", sessionFile.getFullPathName(), name}));
        const auto preset = bytesOf (presetFolder().getChildFile (name + ".kvornexpreset"));
        ASSERT_EQ (preset.getSize(), e2e::blobNameOffset + (size_t)name.length() + 1);
        EXPECT_EQ (fixedFields (preset), fixedFields (sessionState)) << "the session's sound, bit for bit";
        EXPECT_EQ (nameIn (preset), name);

        auto copy = e2e::loadOrnex();
        ASSERT_NE (copy, nullptr);
        hosting::PluginLoader::setComponentState (*copy, preset);
        EXPECT_EQ (e2e::withoutTrailer (hosting::PluginLoader::getComponentState (*copy)), preset)
            << "the host stores the preset's bytes";
    }
}

TEST_F (PresetExchange, AHostedPluginsStateSavedAsAPresetFileLoadsThroughTheStore)
{
    for (int seed = 11; seed <= 15; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        auto source = randomInstance (seed);
        ASSERT_NE (source, nullptr);

        // The whole project state, the wrapper's trailer included, as a host would hand it out.
        const auto projectState = hosting::PluginLoader::getComponentState (*source);
        ASSERT_TRUE (presetFolder().createDirectory());
        ASSERT_TRUE (presetFolder()
                         .getChildFile ("Snare.kvornexpreset")
                         .replaceWithData (projectState.getData(), projectState.getSize()));

        const auto loadedFile = work().getChildFile ("loaded.state");
        ASSERT_TRUE (drive ({"load", "Snare", loadedFile.getFullPathName()}));
        const auto loaded = bytesOf (loadedFile);
        EXPECT_EQ (fixedFields (loaded), fixedFields (projectState))
            << "the project's sound, bit for bit; differing bytes:" << differences (loaded, projectState);
        EXPECT_EQ (nameIn (loaded), "Snare") << "named after its file";

        auto copy = e2e::loadOrnex();
        ASSERT_NE (copy, nullptr);
        hosting::PluginLoader::setComponentState (*copy, loaded);
        EXPECT_EQ (fixedFields (hosting::PluginLoader::getComponentState (*copy)), fixedFields (projectState));
    }
}
