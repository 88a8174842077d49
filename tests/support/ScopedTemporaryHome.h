#pragma once

// Points HOME at a fresh temporary folder while the object lives, so nothing a test (or a
// program it starts) does reaches the real home: JUCE derives the documents and
// application-data folders from HOME at every call. Header-only and JUCE-core-only, so the
// end-to-end tests, which do not link the plug-in's code, can use it too.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome()
    {
        if (const char* current = std::getenv ("HOME"))
        {
            hadHome = true;
            previousHome = current;
        }

        // Unique per process too: ctest runs tests in parallel, each in its own process.
        const auto name = "ornex-test-home-" + juce::String (getpid()) + "-" +
                          juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
        EXPECT_TRUE (home.createDirectory());
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryHome()
    {
        if (hadHome)
            setenv ("HOME", previousHome.toRawUTF8(), 1);
        else
            unsetenv ("HOME");

        home.deleteRecursively();
    }

    const juce::File& folder() const noexcept { return home; }

    // Sets HOME to an arbitrary text (an empty or relative home, say) until destruction.
    void setHomeText (const juce::String& text) { setenv ("HOME", text.toRawUTF8(), 1); }

    // Makes a folder of the home the documents folder, named in the XDG dirs file as a
    // desktop names it, and returns it.
    juce::File useDocumentsFolder (const juce::String& name) const
    {
        const auto documents = home.getChildFile (name);
        const auto dirsFile = home.getChildFile (".config/user-dirs.dirs");
        EXPECT_TRUE (documents.createDirectory() && dirsFile.getParentDirectory().createDirectory());
        EXPECT_TRUE (dirsFile.replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/" + name + "\"\n"));
        return documents;
    }

private:
    juce::File home;
    juce::String previousHome;
    bool hadHome = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedTemporaryHome)
};
