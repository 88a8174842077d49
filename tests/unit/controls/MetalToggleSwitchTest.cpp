#include "support/ControlTestSupport.h"
#include "controls/KVMetalToggleSwitch.h"

using namespace controls_test;

namespace
{
constexpr float scale = 4.0f;

// The geometry of a 60 x 90 switch: centre (30, 50), bezel radius 15.08.
constexpr float cx = 30.0f;
constexpr float cy = 50.0f;
constexpr float o = 0.29f * 52.0f;
constexpr float nutRadius = 0.76f * o;
constexpr float ballRadius = 0.2f * o;

juce::Point<float> tip (bool on)
{
    const auto s = on ? -o : o;
    return {cx + 0.22f * s, cy + 1.28f * s};
}

// A point on the lever, 70% of the way out, 1.5 px right of its axis (away from the highlight).
juce::Point<float> onLever (bool on)
{
    const juce::Point<float> centre (cx, cy);
    const auto t = tip (on);
    const auto along = centre + (t - centre) * 0.7f;
    const auto direction = (t - centre) / centre.getDistanceFrom (t);
    const juce::Point<float> right (-direction.y, direction.x);
    return along + right * (on ? 1.5f : -1.5f);
}

struct Switch
{
    Switch() { button.setSize (60, 90); }

    juce::Image paint (bool on, juce::Button::ButtonState state = juce::Button::buttonNormal)
    {
        button.setToggleState (on, juce::dontSendNotification);
        button.setState (state);
        return render (button, scale);
    }

    juce::Colour at (const juce::Image& image, juce::Point<float> p) const { return pixelAt (image, p.x, p.y, scale); }

    KVMetalToggleSwitch button;
};
} // namespace

TEST (MetalToggleSwitch, IsAClickToggledButtonWithoutKeyboardFocus)
{
    KVMetalToggleSwitch button;
    EXPECT_EQ (button.getName(), "Vintage Toggle");
    EXPECT_TRUE (button.getClickingTogglesState());
    EXPECT_FALSE (button.getWantsKeyboardFocus());
}

TEST (MetalToggleSwitch, LeverPointsUpWhenOnAndDownWhenOff)
{
    Switch sw;
    const juce::Colour lever (0xffbfc0ba);

    const auto on = sw.paint (true);
    EXPECT_TRUE (coloursNear (sw.at (on, onLever (true)), lever));
    EXPECT_LT (sw.at (on, onLever (false)).getBrightness(), 0.3f);

    const auto off = sw.paint (false);
    EXPECT_TRUE (coloursNear (sw.at (off, onLever (false)), lever));
    EXPECT_LT (sw.at (off, onLever (true)).getBrightness(), 0.3f);
}

TEST (MetalToggleSwitch, HoverOnlyLightensTheLever)
{
    Switch sw;
    const auto normal = sw.paint (true);
    const auto hovered = sw.paint (true, juce::Button::buttonOver);

    EXPECT_TRUE (coloursNear (sw.at (hovered, onLever (true)), juce::Colour (0xffefeee5)));

    // The nut, right of the hole and clear of the lever, does not change.
    const juce::Point<float> onNut (cx + 0.7f * nutRadius, cy);
    EXPECT_EQ (sw.at (hovered, onNut), sw.at (normal, onNut));
}

TEST (MetalToggleSwitch, NutHasItsDiagonalGradient)
{
    Switch sw;
    const auto image = sw.paint (true);
    const juce::Point<float> onNut (cx + 0.7f * nutRadius, cy);

    EXPECT_TRUE (coloursNear (
        sw.at (image, onNut),
        linearGradientAt (
            {cx - nutRadius, cy - nutRadius}, {cx + nutRadius, cy + nutRadius},
            {{0.0f, juce::Colour (0xffe8e7dd)}, {0.42f, juce::Colour (0xffa6a8a3)}, {1.0f, juce::Colour (0xff484a48)}},
            onNut)));

    // The hole at the centre, beside the lever's foot.
    EXPECT_TRUE (
        coloursNear (sw.at (image, {cx + 0.3f * nutRadius, cy + 0.25f * nutRadius}), juce::Colour (0xff181918)));
}

TEST (MetalToggleSwitch, PressingLowersTheLeverTip)
{
    Switch sw;
    // Above the tip of the raised lever: inside the ball, until the pressed tip drops 1.5 px.
    const auto aboveTip = tip (true) - juce::Point<float> (0.0f, 0.76f * ballRadius);

    EXPECT_GT (sw.at (sw.paint (true), aboveTip).getAlpha(), 250);
    EXPECT_EQ (sw.at (sw.paint (true, juce::Button::buttonDown), aboveTip).getAlpha(), 0);
}

TEST (MetalToggleSwitch, TinySwitchCollapsesOntoItsCentre)
{
    for (const int size : {0, 8, 9})
    {
        KVMetalToggleSwitch button;
        button.setSize (size, size);
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        button.paintEntireComponent (g, true);

        // Every shape collapses onto the centre (4, 9); nothing spreads away from it.
        EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 0) << "size " << size;
    }
}
