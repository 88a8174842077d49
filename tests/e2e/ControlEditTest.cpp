// A control of the built ORNEX.vst3's editor, operated the way a user does: the plug-in is
// loaded through JUCE's VST3 hosting, its view shown in a real host window, and the FLAM
// button clicked with the X server's own mouse events. The host must hear the edit as a
// parameter change inside a begin/end gesture, and the button must follow the host's own
// automation of the same parameter at the editor's next refresh. The plug-in's components
// live in the module's own copy of JUCE, so the test sees them only as input and pixels.
// Needs a display (xvfb-run).

#include "E2ETestSupport.h"
#include "support/XScreen.h"
#include "support/ParameterGestureRecorder.h"

#include <cstdlib>

namespace
{
// The FLAM button's place on the editor's 1760 x 1376 design canvas (the editor's layout),
// and a patch of it left of its text, where only the button's fill shows.
constexpr int designWidth = 1760;
const juce::Rectangle<int> flamButtonBounds{1406, 974, 96, 36};
const juce::Rectangle<int> flamFillPatch{1412, 984, 14, 16};

// The button's fill: the accent while on, the dark button colour while off.
bool looksOn (const XScreen::Colour& c)
{
    return c.red > 200 && c.green > 70 && c.green < 140 && c.blue < 70;
}

bool looksOff (const XScreen::Colour& c)
{
    return c.red < 70 && c.green < 70 && c.blue < 80;
}

std::string describe (const std::optional<XScreen::Colour>& c)
{
    if (!c)
        return "no pixels";
    return "rgb(" + std::to_string (c->red) + ", " + std::to_string (c->green) + ", " + std::to_string (c->blue) + ")";
}

constexpr int blockSize = 512;

// Renders a few blocks, as a host's audio engine would: the component takes the host's
// queued parameter changes and the plug-in pulls them into its snapshot.
void processBlocks (juce::AudioProcessor& plugin, int blocks)
{
    juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
    }
}

std::vector<ParameterGestureRecorder::Event> eventsOf (const ParameterGestureRecorder& recorder, int index)
{
    std::vector<ParameterGestureRecorder::Event> found;
    for (const auto& event : recorder.events)
        if (event.parameterIndex == index)
            found.push_back (event);
    return found;
}
} // namespace

TEST (EditorControlEdit, AClickOnFlamReachesTheHostInAGestureAndHostAutomationMovesTheButtonBack)
{
    if (!e2e::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    e2e::ScopedTemporaryHome home;
    auto plugin = e2e::loadOrnex();
    ASSERT_NE (plugin, nullptr);
    auto* flam = e2e::findParameter (*plugin, "trig_flam");
    ASSERT_NE (flam, nullptr);
    ASSERT_EQ (flam->getValue(), 0.0f) << "FLAM starts off";
    plugin->prepareToPlay (48000.0, blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> window (plugin->createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    e2e::showOnScreen (*window, {40, 30});
    processBlocks (*plugin, 4);
    e2e::runMessageLoop (700);

    // Design pixels to screen pixels: the view is the window's whole area, scaled uniformly.
    const auto scale = (float)window->getWidth() / (float)designWidth;
    const auto onScreen = [&] (juce::Rectangle<int> design)
    { return (design.toFloat() * scale).getSmallestIntegerContainer().reduced (1) + window->getScreenPosition(); };
    const auto button = onScreen (flamButtonBounds);
    const auto patch = onScreen (flamFillPatch);
    const auto fill = [&]
    { return XScreen::meanColour (patch.getX(), patch.getY(), patch.getWidth(), patch.getHeight()); };

    const auto before = fill();
    ASSERT_TRUE (before && looksOff (*before)) << "FLAM off shows the dark fill, not " << describe (before);

    // The user's click: the pointer onto the button, pressed and released.
    ParameterGestureRecorder recorder (*plugin);
    ASSERT_TRUE (XScreen::movePointerTo (button.getCentreX(), button.getCentreY())) << "no XTest extension";
    e2e::runMessageLoop (150);
    ASSERT_TRUE (XScreen::setLeftButton (true));
    e2e::runMessageLoop (100);
    ASSERT_TRUE (XScreen::setLeftButton (false));
    e2e::runMessageLoop (200);
    XScreen::movePointerTo (2, 2); // off the window, so the button shows its plain colours
    e2e::runMessageLoop (200);

    using Kind = ParameterGestureRecorder::Kind;
    const auto flamIndex = flam->getParameterIndex();
    const std::vector<ParameterGestureRecorder::Event> edit{
        {Kind::begin, flamIndex, 0.0f}, {Kind::value, flamIndex, 1.0f}, {Kind::end, flamIndex, 0.0f}};
    EXPECT_EQ (eventsOf (recorder, flamIndex), edit) << "the click is one edit inside its own gesture";
    EXPECT_EQ (recorder.events.size(), edit.size()) << "and nothing else reaches the host";
    EXPECT_EQ (flam->getValue(), 1.0f);

    const auto clicked = fill();
    EXPECT_TRUE (clicked && looksOn (*clicked)) << "FLAM on shows the accent, not " << describe (clicked);

    // The host automates FLAM off: after the next block and one refresh tick the button shows it.
    recorder.events.clear();
    flam->setValue (0.0f);
    processBlocks (*plugin, 2);
    e2e::runMessageLoop (200);

    const auto automated = fill();
    EXPECT_TRUE (automated && looksOff (*automated))
        << "automated off shows the dark fill, not " << describe (automated);
    EXPECT_TRUE (recorder.events.empty()) << "the refresh echoes nothing back to the host";

    // The recorder goes before the plug-in whose parameters it listens to.
    window.reset();
    e2e::runMessageLoop (100);
    plugin->releaseResources();
}
