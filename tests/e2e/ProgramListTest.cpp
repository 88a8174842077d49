// The program list a VST3 host reads from the plug-in's units (what DAWs show as its
// factory presets), read through the hosted bundle's audio component.

#include "E2ETestSupport.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace
{
// Visitor that captures the hosted instance's VST3 component; only the VST3 case is overridden, so
// for any other format `component` stays null and the test stops at the check below.
struct ComponentOf : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override
    {
        // getIComponentPtr hands back an untyped pointer, so it is cast to IComponent to reach
        // queryInterface.
        component = static_cast<Steinberg::Vst::IComponent*> (client.getIComponentPtr());
    }

    Steinberg::Vst::IComponent* component = nullptr;
};
} // namespace

TEST (ProgramList, TheOneProgramOfTheFactoryListHasAName)
{
    e2e::ScopedTemporaryHome home;
    auto plugin = e2e::loadOrnex();
    ASSERT_NE (plugin, nullptr);

    ComponentOf visitor;
    plugin->getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    // On success queryInterface adds a reference to the returned interface, which the release at
    // the end gives back.
    ASSERT_EQ (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**)&units),
               Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list{};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    EXPECT_EQ (list.programCount, 1);

    Steinberg::Vst::String128 name{};
    // Programs are addressed by the list's id from getProgramListInfo, not by its index 0.
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
    // String128 holds UTF-16 code units; zero-initialising it keeps it terminated, and the
    // CharPointer_UTF16 view turns it into a juce::String to compare.
    EXPECT_EQ (
        juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))),
        "Default");

    // Balances only the reference queryInterface added; the component pointer taken from the
    // visitor is not released.
    units->release();
}
