/*
 * Paints a rotary slider as a layered knob, with every radius computed from the slider's bounds at
 * each paint. The layers are a drop shadow, a gradient body with a dark rim, a shadowed ring, a
 * gradient cap, knurl lines turned by the value angle, and a pointer with its own offset shadow.
 * The angle theta is interpolated from the proportional position between the rotary start and end
 * angles, and both the knurling and the pointer use it. Three local helpers turn centre-and-radius
 * or polar arguments into JUCE drawing calls. The slider's text box is the base class's, with its
 * box colours made transparent.
 */
#include "controls/KVAnalogKnobLookAndFeel.h"
#include "controls/KVPalette.h"
#include "controls/KVTypeface.h"

#include <cmath>

namespace
{
using juce::Colour;

void fillCircle (juce::Graphics& g, float cx, float cy, float r)
{
    // fillEllipse takes a bounding box, so its corner is the centre minus r and its size is the
    // diameter: r = 10 at (50, 50) gives (40, 40, 20, 20).
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
}

void strokeCircle (juce::Graphics& g, float cx, float cy, float r, float width)
{
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, width);
}

// A radial line at angle phi (0 up, clockwise) from radius r1 to radius r2.
void radialLine (juce::Graphics& g, float cx, float cy, float phi, float r1, float r2, float width)
{
    const auto s = std::sin (phi);
    const auto c = std::cos (phi);
    // Screen y grows downwards, so y subtracts the cosine: phi = 0 points straight up, and phi =
    // pi/2 ends at (cx + r, cy), to the right.
    g.drawLine (cx + r1 * s, cy - r1 * c, cx + r2 * s, cy - r2 * c, width);
}
} // namespace

KVAnalogKnobLookAndFeel::KVAnalogKnobLookAndFeel()
{
    KVTypeface::pinDefaultSansSerif (*this);
}

void KVAnalogKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                float sliderPosProportional, float rotaryStartAngle,
                                                float rotaryEndAngle, juce::Slider&)
{
    // A non-finite position would turn every knurl line and the pointer into NaN geometry.
    const auto position = std::isfinite (sliderPosProportional) ? sliderPosProportional : 0.0f;

    // A 3 px margin per side leaves room for the offset shadow, and widths under 6 give 0 rather
    // than a negative radius. For a 60 x 50 slider, the usable area is 54 x 44, R = 22 and the
    // centre is (x + 30, y + 25).
    const auto usableW = (float)std::max (width - 6, 0);
    const auto usableH = (float)std::max (height - 6, 0);
    const auto R = std::min (usableW, usableH) / 2.0f;
    const auto cx = (float)x + 3.0f + usableW / 2.0f;
    const auto cy = (float)y + 3.0f + usableH / 2.0f;
    // For example, start -2.4, end 2.4 and position 0.25 give theta = -2.4 + 0.25 * 4.8 = -1.2
    // rad.
    const auto theta = rotaryStartAngle + position * (rotaryEndAngle - rotaryStartAngle);

    // The pointer later runs from 0.68 R to 0.9 R, so it lies over the ring and body, outside the
    // cap at 0.46 R.
    const auto rb = 0.91f * R;
    const auto rr = 0.61f * R;
    const auto rc = 0.46f * R;

    g.setColour (Colour (0x9e000000));
    fillCircle (g, cx + 1.6f, cy + 3.0f, rb);

    // A gradient between two equal points has no direction; the circles are empty then anyway.
    if (R > 0.0f)
    {
        juce::ColourGradient body (Colour (0xff434547), cx - 0.46f * rb, cy - 0.62f * rb, Colour (0xff0c0d0f),
                                   cx + 0.48f * rb, cy + 0.66f * rb, false);
        body.addColour (0.38, Colour (0xff2e3032));
        body.addColour (0.72, Colour (0xff18191b));
        g.setGradientFill (body);
        fillCircle (g, cx, cy, rb);
    }

    g.setColour (Colour (0xff040506));
    // The rim scales with R but never drops below 1 px: R = 20 gives 1 px, and R = 40 gives 1.4
    // px.
    strokeCircle (g, cx, cy, rb, std::max (0.035f * R, 1.0f));

    g.setColour (Colour (0x73000000));
    fillCircle (g, cx + 0.8f, cy + 1.5f, rr);

    g.setColour (Colour (0x52585a5c));
    strokeCircle (g, cx, cy, rr, 1.0f);

    if (R > 0.0f)
    {
        juce::ColourGradient cap (Colour (0xffdcdedd), cx - 0.45f * rc, cy - 0.62f * rc, Colour (0xff36393b),
                                  cx + 0.48f * rc, cy + 0.68f * rc, false);
        cap.addColour (0.3, Colour (0xffacafae));
        cap.addColour (0.53, Colour (0xff535658));
        cap.addColour (0.77, Colour (0xffb1b3b2));
        g.setGradientFill (cap);
        fillCircle (g, cx, cy, rc);
    }

    g.setColour (KVPalette::panelBlack);
    strokeCircle (g, cx, cy, rc, 1.15f);

    // The outer radius follows sin(1.41 i), not the angle, so the machining looks
    // irregular; every line carries theta, so the pattern turns with the value.
    constexpr int numKnurls = 46;
    for (int i = 0; i < numKnurls; ++i)
    {
        const auto phi = theta + (float)i * juce::MathConstants<float>::twoPi / (float)numKnurls;
        // The outer end ranges from 0.62 rc to 0.90 rc, so every line stays inside the cap. For
        // example, i = 0 gives 0.76 rc, and i = 1 gives about 0.90 rc.
        const auto outer = (0.76f + 0.14f * std::sin (1.41f * (float)i)) * rc;
        g.setColour (i % 2 == 0 ? Colour (0x0dffffff) : Colour (0x09000000));
        radialLine (g, cx, cy, phi, 0.08f * rc, outer, 0.45f);
    }

    g.setColour (Colour (0x17ffffff));
    // This small highlight is centred on cx and 0.02 rc above cy.
    g.fillEllipse (cx - 0.1f * rc, cy - 0.12f * rc, 0.2f * rc, 0.2f * rc);

    g.setColour (Colour (0x80000000));
    // The shadow is drawn first, 1 px down-right and wider (at least 2.7 px against 2.2 px), so it
    // shows along the pointer's lower edge.
    radialLine (g, cx + 1.0f, cy + 1.0f, theta, 0.68f * R, 0.9f * R, std::max (0.085f * R, 2.7f));

    g.setColour (Colour (0xfff6f6f0));
    radialLine (g, cx, cy, theta, 0.68f * R, 0.9f * R, std::max (0.07f * R, 2.2f));
}

juce::Label* KVAnalogKnobLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // Only the two box colours are changed, so the value text is drawn without a filled or
    // outlined box.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    return label;
}
