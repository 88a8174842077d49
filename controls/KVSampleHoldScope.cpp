/*
 * Keeps two fixed-length histories. Each push shifts a history left by one and stores the new
 * value, clamped, at the end, then repaints. Painting draws a rounded panel, a faint centre line
 * and, for each history, a polyline from buildTracePath stroked twice, wide and faint then narrow
 * and bright. Values are clamped again when building the path, so any History passed to the static
 * method still stays inside the plot.
 */
#include "controls/KVSampleHoldScope.h"
#include "controls/KVPalette.h"

#include <algorithm>
#include <cmath>

namespace
{
float clampedSample (float value)
{
    // NaN and infinities become 0, the centre line. For example, 1.7 becomes 1 and -3 becomes -1.
    return std::isfinite (value) ? juce::jlimit (-1.0f, 1.0f, value) : 0.0f;
}

void push (KVSampleHoldScope::History& history, float value)
{
    // rotate moves the oldest value to the back, where it is overwritten; each push costs one pass
    // over the 72 entries.
    std::rotate (history.begin(), history.begin() + 1, history.end());
    history.back() = clampedSample (value);
}

void strokeTrace (juce::Graphics& g, const juce::Path& trace, juce::Colour colour, float width)
{
    g.setColour (colour);
    g.strokePath (trace, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace

KVSampleHoldScope::~KVSampleHoldScope() = default;

void KVSampleHoldScope::pushValues (float a, float b)
{
    push (historyA, a);
    push (historyB, b);
    repaint();
}

juce::Path KVSampleHoldScope::buildTracePath (const History& history, juce::Rectangle<float> plot)
{
    // The 72 points leave 71 gaps, so the last point lands on the plot's right edge; a width of
    // 142 gives a step of 2.
    const auto step = plot.getWidth() / (float)(historySize - 1);
    const auto bottom = plot.getBottom();

    juce::Path trace;
    for (int i = 0; i < historySize; ++i)
    {
        // For a plot at y = 7 with height 40 (bottom at 47), the value 0.5 maps to 47 - 40 * 1.5 /
        // 2 = 17.
        const juce::Point<float> point (plot.getX() + (float)i * step,
                                        bottom + (plot.getY() - bottom) * (clampedSample (history[(size_t)i]) + 1.0f) /
                                                     2.0f);
        if (i == 0)
            trace.startNewSubPath (point);
        else
            trace.lineTo (point);
    }
    return trace;
}

void KVSampleHoldScope::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> panel (1.0f, 1.0f, (float)std::max (getWidth() - 2, 0),
                                        (float)std::max (getHeight() - 2, 0));
    g.setColour (juce::Colour (0xff060809));
    g.fillRoundedRectangle (panel, 4.0f);
    g.setColour (juce::Colour (0xb84d4f50));
    g.drawRoundedRectangle (panel, 4.0f, 1.0f);

    // For a 100 x 60 component, the panel is 98 x 58 and the plot is 84 x 46, starting at (8, 7).
    const juce::Rectangle<float> plot (8.0f, 7.0f, std::max (panel.getWidth() - 14.0f, 0.0f),
                                       std::max (panel.getHeight() - 12.0f, 0.0f));

    if (plot.getWidth() > 0.0f)
    {
        g.setColour (KVPalette::accent.withAlpha ((juce::uint8)0x1f));
        g.drawHorizontalLine (juce::roundToInt (plot.getY() + plot.getHeight() / 2.0f), plot.getX(), plot.getRight());
    }

    const auto traceA = buildTracePath (historyA, plot);
    // The wide, faint stroke goes under the narrow one, so the trace appears to glow.
    strokeTrace (g, traceA, KVPalette::accent.withAlpha ((juce::uint8)0x2e), 4.0f);
    strokeTrace (g, traceA, KVPalette::sampleHold1Trace, 1.35f);

    const auto traceB = buildTracePath (historyB, plot);
    strokeTrace (g, traceB, juce::Colour (0x29ffca52), 3.4f);
    strokeTrace (g, traceB, KVPalette::sampleHold2Trace, 1.2f);
}
