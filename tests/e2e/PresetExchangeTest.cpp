// User presets and host states are one format: a preset the user preset store saves with
// the plug-in's own code loads into the built bundle as a host's project state, and a host's
// project state written to a preset file loads through the store. The store runs in the
// preset driver (the plug-in's code in a process of its own), the bundle here.

#include "E2ETestSupport.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace
{
class PresetExchange : public testing::Test
{
protected:
    juce::File presetFolder() const { return home.folder().getChildFile ("Documents/Korveline/ORNEX/Presets"); }
    juce::File work() const { return home.folder().getChildFile ("work"); }

    // Runs the driver; true when it finished with exit code 0.
    bool drive (const juce::StringArray& arguments) const { return run (driverCommand (arguments)); }

    // A session of a host whose files may grow to at most 512 bytes (a quota, a network
    // folder): the driver runs under the shell's file-size limit with SIGXFSZ ignored, so a
    // write beyond it is cut short and the next one fails.
    bool driveUnderFileSizeLimit (const juce::StringArray& arguments) const
    {
        juce::StringArray command{"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""};
        command.addArray (driverCommand (arguments));
        return run (command);
    }

    static juce::StringArray driverCommand (const juce::StringArray& arguments)
    {
        juce::StringArray command{ORNEX_PRESET_DRIVER};
        command.addArray (arguments);
        return command;
    }

    static bool run (const juce::StringArray& command)
    {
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

    // A name of exactly these bytes, which need not be UTF-8.
    static juce::String bytesName (const std::string& bytes)
    {
        return juce::String (juce::CharPointer_UTF8 (bytes.data()),
                             juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
    }

    static juce::File rawChild (const juce::File& folder, const std::string& name)
    {
        return juce::File::createFileWithoutCheckingPath (folder.getFullPathName() + "/" + bytesName (name));
    }

    static bool existsRaw (const juce::File& file)
    {
        struct stat info;
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
    }

    static void writeRaw (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        std::FILE* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
        ASSERT_NE (out, nullptr);
        ASSERT_EQ (std::fwrite (bytes.getData(), 1, bytes.getSize(), out), bytes.getSize());
        std::fclose (out);
    }

    // The preset files in the preset folder, by name, joined by "|".
    juce::String presetFiles() const
    {
        juce::StringArray names;
        for (const auto& file : presetFolder().findChildFiles (juce::File::findFiles, false, "*.kvornexpreset"))
            names.add (file.getFileName());
        names.sort (false);
        return names.joinIntoString ("|");
    }

    juce::File legacyFolder() const { return home.folder().getChildFile ("Documents/Korveline/ZOKT/Presets"); }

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

// A file name need not be UTF-8: the preset of such a file loads under its own name, and a
// legacy file of such a name is copied under its own bytes, in a process of its own.
TEST_F (PresetExchange, PresetsWhoseFileNamesAreNotUtf8LoadAndMigrateUnderTheirOwnNames)
{
    auto source = randomInstance (21);
    ASSERT_NE (source, nullptr);
    const auto projectState = hosting::PluginLoader::getComponentState (*source);
    writeRaw (rawChild (presetFolder(), "bad\xff\xfe.kvornexpreset"), projectState);
    writeRaw (rawChild (legacyFolder(), "leg\xff.kvmoxpreset"), projectState);

    for (const std::string name : {"bad\xff\xfe", "leg\xff"})
    {
        SCOPED_TRACE (name);
        const auto loadedFile = work().getChildFile ("loaded.state");
        ASSERT_TRUE (drive ({"load", bytesName (name), loadedFile.getFullPathName()}));
        const auto loaded = bytesOf (loadedFile);
        EXPECT_EQ (fixedFields (loaded), fixedFields (projectState));
        EXPECT_EQ (std::string (static_cast<const char*> (loaded.getData()) + e2e::blobNameOffset), name)
            << "named after its file, byte for byte";
    }
    EXPECT_TRUE (existsRaw (rawChild (presetFolder(), "leg\xff.kvornexpreset")));
    EXPECT_FALSE (existsRaw (rawChild (presetFolder(), "leg\xff.kv.kvornexpreset")));
}

// Hosts are sessions: one under a file-size limit copies the small legacy preset and cannot
// copy the larger one; the next copies it; neither brings back a copy the user deleted.
TEST_F (PresetExchange, ALegacyPresetAFileSizeLimitRefusedIsCopiedByTheNextHostSession)
{
    auto source = randomInstance (31);
    ASSERT_NE (source, nullptr);
    const auto projectState = e2e::withoutTrailer (hosting::PluginLoader::getComponentState (*source));
    ASSERT_GT (projectState.getSize(), 512u);
    writeRaw (legacyFolder().getChildFile ("Big.kvmoxpreset"), projectState);
    writeRaw (legacyFolder().getChildFile ("Small.kvmoxpreset"), juce::MemoryBlock ("small", 5));

    ASSERT_TRUE (driveUnderFileSizeLimit ({"list"}));
    EXPECT_EQ (presetFiles(), "Small.kvornexpreset");
    EXPECT_TRUE (presetFolder().getChildFile (".ornex_presets_migrated_v1").existsAsFile());
    ASSERT_TRUE (presetFolder().getChildFile ("Small.kvornexpreset").deleteFile());

    ASSERT_TRUE (drive ({"list"}));
    EXPECT_EQ (presetFiles(), "Big.kvornexpreset");
    EXPECT_EQ (bytesOf (presetFolder().getChildFile ("Big.kvornexpreset")), projectState);
    ASSERT_TRUE (presetFolder().getChildFile ("Big.kvornexpreset").deleteFile());

    ASSERT_TRUE (drive ({"list"}));
    EXPECT_EQ (presetFiles(), "");
}
