// The parameter set as a DAW sees it: the built ORNEX.vst3 loaded through JUCE's VST3
// hosting, checked against the hand-transcribed table in tests/fixtures/parameters.tsv.

#include "e2e/E2ETestSupport.h"
#include "support/ParameterFixture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
// The plug-in is loaded once per suite. release() hands ownership to the static pointer, which
// TearDownTestSuite deletes, so every test shares one instance.
class HostedParameterSurface : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { plugin = e2e::loadOrnex().release(); }

    static void TearDownTestSuite()
    {
        delete plugin;
        plugin = nullptr;
    }

    // If loading failed, each test stops here instead of dereferencing null.
    void SetUp() override { ASSERT_NE (plugin, nullptr); }

    static inline juce::AudioPluginInstance* plugin = nullptr;
};
} // namespace

TEST_F (HostedParameterSurface, PluginIdentifiesItselfAsTheInstrument)
{
    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "ORNEX");
    EXPECT_EQ (description.manufacturerName, "KORVELINE");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_TRUE (description.isInstrument);
}

TEST_F (HostedParameterSurface, OurParametersComeFirstInOrderThenTheWrappersBypass)
{
    // The table must cover exactly the plug-in's own parameters before its host indices are
    // trusted.
    const auto expected = loadExpectedParameters();
    ASSERT_EQ (expected.size(), (size_t)e2e::numOrnexParameters);

    const auto& parameters = plugin->getParameters();
    // Strictly greater, because the wrapper appends Bypass and further parameters after the
    // plug-in's own.
    ASSERT_GT (parameters.size(), e2e::numOrnexParameters);

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.describe().toStdString());
        auto* parameter = parameters[e.hostIndex];
        EXPECT_EQ (parameter->getName (100), e.name);
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        ASSERT_NE (hosted, nullptr);
        // The host sees the ID that vst3IdForParameterId derives from the table's string ID.
        EXPECT_EQ (hosted->getParameterID(), juce::String (hosting::ParameterAccess::vst3IdForParameterId (e.id)));
        EXPECT_TRUE (parameter->isAutomatable());
    }

    EXPECT_EQ (parameters[e2e::numOrnexParameters]->getName (100), "Bypass");

    // The rest are the wrapper's hidden stand-ins for MIDI controllers.
    for (int i = e2e::numOrnexParameters + 1; i < parameters.size(); ++i)
        EXPECT_FALSE (parameters[i]->isAutomatable()) << parameters[i]->getName (100);
}

TEST_F (HostedParameterSurface, DefaultsArriveAsTheRightNormalisedValues)
{
    const auto& parameters = plugin->getParameters();

    for (const auto& e : loadExpectedParameters())
    {
        SCOPED_TRACE (e.describe().toStdString());
        auto* parameter = parameters[e.hostIndex];
        EXPECT_NEAR (parameter->getDefaultValue(), e.normalisedDefault(), 1.0e-5f);
        // A freshly loaded instance must hold its defaults, so the current value matches the
        // default too.
        EXPECT_NEAR (parameter->getValue(), e.normalisedDefault(), 1.0e-5f);

        if (e.kind == "Choice")
        {
            // For a choice, the table's default is an index into its choices, so the default's
            // text must be that choice and the step count must equal the number of choices.
            EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 100),
                       e.choices[static_cast<int> (e.defaultValue)]);
            EXPECT_EQ (parameter->getNumSteps(), e.choices.size());
        }
    }
}
