/*
 * Paints a toggle button as a bezel, a hexagonal nut, a dark hole and a lever ending in a ball,
 * all sized from the bounds at each paint. The toggle state puts the lever's tip above or below
 * the centre. Pressing shifts the tip 1.5 px down, and hovering lightens the lever. Clicks flip
 * the state through the base button, so the lever moves on the next paint.
 */
#include "controls/KVMetalToggleSwitch.h"

#include <cmath>

namespace
{
using juce::Colour;

// The shadow under the bat and under its lever.
const Colour shadow (0x94000000);

juce::Rectangle<float> circle (float px, float py, float r)
{
    return {px - r, py - r, 2.0f * r, 2.0f * r};
}
} // namespace

KVMetalToggleSwitch::KVMetalToggleSwitch()
    : juce::Button ("Vintage Toggle")
{
    // Without this, a click would fire the callback but leave the toggle state, and so the lever,
    // unchanged.
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
}

void KVMetalToggleSwitch::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w8 = (float)std::max (getWidth() - 8, 0);
    const auto h8 = (float)std::max (getHeight() - 8, 0);
    const auto cx = 4.0f + w8 / 2.0f;
    const auto cy = 4.0f + h8 / 2.0f + 5.0f;

    // For a 60 x 60 button, w8 = 52, o is about 15.1, r about 11.5, rh about 5.4 and rb about 3.0.
    const auto o = 0.29f * std::min (w8, h8);
    const auto r = 0.76f * o;
    const auto rh = 0.47f * r;
    const auto rb = 0.2f * o;

    // When on, s = -o, so the tip sits 1.28 o above and 0.22 o left of the centre. With o = 15,
    // that is about 19 px up, beyond the bezel's edge.
    const auto s = getToggleState() ? -o : o;
    const auto tx = cx + 0.22f * s;
    const auto ty = cy + 1.28f * s + (down ? 1.5f : 0.0f);

    g.setColour (shadow);
    g.fillEllipse (circle (cx + 1.5f, cy + 2.5f, o));

    // Gradients need two distinct points; with o = 0 every shape is empty anyway.
    if (o > 0.0f)
    {
        g.setGradientFill (
            juce::ColourGradient (Colour (0xff3a3935), cx - o, cy - o, Colour (0xff080909), cx + o, cy + o, false));
        g.fillEllipse (circle (cx, cy, o));
    }

    g.setColour (Colour (0xff020202));
    g.drawEllipse (circle (cx, cy, o), 1.6f);

    juce::Path nut;
    for (int i = 0; i < 6; ++i)
    {
        // Subtracting halfPi puts the first vertex straight up, so the nut has points at its top
        // and bottom.
        const auto a = (float)i * juce::MathConstants<float>::twoPi / 6.0f - juce::MathConstants<float>::halfPi;
        const juce::Point<float> vertex (cx + r * std::cos (a), cy + r * std::sin (a));

        if (i == 0)
            nut.startNewSubPath (vertex);
        else
            nut.lineTo (vertex);
    }
    nut.closeSubPath();

    if (r > 0.0f)
    {
        juce::ColourGradient nutGradient (Colour (0xffe8e7dd), cx - r, cy - r, Colour (0xff484a48), cx + r, cy + r,
                                          false);
        nutGradient.addColour (0.42, Colour (0xffa6a8a3));
        g.setGradientFill (nutGradient);
        g.fillPath (nut);
    }

    g.setColour (Colour (0xff242524));
    g.strokePath (nut, juce::PathStrokeType (1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (Colour (0xff181918));
    g.fillEllipse (circle (cx, cy, rh));
    g.setColour (Colour (0x9e787974));
    g.drawEllipse (circle (cx, cy, rh), 1.0f);

    g.setColour (shadow);
    // The shadow is drawn before the lever, 2.1 px down-right and wider, so it shows beside it.
    g.drawLine (cx + 2.1f, cy + 2.1f, tx + 2.1f, ty + 2.1f, 7.4f);

    g.setColour (highlighted ? Colour (0xffefeee5) : Colour (0xffbfc0ba));
    g.drawLine (cx, cy, tx, ty, 6.0f);

    g.setColour (Colour (0xb8faf9f0));
    // A thin light line along the lever's upper-left edge reads as a reflection.
    g.drawLine (cx - 1.3f, cy - 1.2f, tx - 1.3f, ty - 1.2f, 1.2f);

    if (rb > 0.0f)
    {
        g.setGradientFill (
            juce::ColourGradient (Colour (0xfff5f4eb), tx - rb, ty - rb, Colour (0xff5c5e5b), tx + rb, ty + rb, false));
        g.fillEllipse (circle (tx, ty, rb));
    }

    g.setColour (Colour (0xff282928));
    g.drawEllipse (circle (tx, ty, rb), 0.8f);
}
