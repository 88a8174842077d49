#pragma once

// Points HOME (and with it the documents and settings folders) at a fresh temporary folder
// while it lives, so nothing a test does, nor a program it starts, reaches the real home
// folder. The folder is removed with its contents. Header-only and JUCE-core-only, so the
// in-process and the end-to-end tests share it.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <unistd.h>

class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome()
    {
        if (const char* current = std::getenv ("HOME"))
            previousHome = juce::String (juce::CharPointer_UTF8 (current));

        // Unique per process too: ctest runs tests in parallel, each in its own process.
        const auto name = "ornex-test-home-" + juce::String (getpid()) + "-" +
                          juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
        EXPECT_TRUE (home.createDirectory()) << home.getFullPathName();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryHome()
    {
        if (previousHome)
            setenv ("HOME", previousHome->toRawUTF8(), 1);
        else
            unsetenv ("HOME");

        home.deleteRecursively();
    }

    const juce::File& folder() const noexcept { return home; }

    // Sets HOME to an arbitrary text (an empty or relative home, say) until destruction.
    void setHomeText (const char* text) { setenv ("HOME", text, 1); }

private:
    juce::File home;
    std::optional<juce::String> previousHome;

    JUCE_DECLARE_NON_COPYABLE (ScopedTemporaryHome)
};
