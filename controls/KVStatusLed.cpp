/*
 * Stores a level clamped to 0..1 and repaints only when it moves by at least deadBand. Above
 * litThreshold, painting stacks a halo, a body and a radial-gradient core whose alphas rise with
 * the level; otherwise it draws a dark lens with a rim. Both cases end with a white specular
 * ellipse, brighter when lit.
 */
#include "controls/KVStatusLed.h"
#include "controls/KVPalette.h"

#include <cmath>

namespace
{
const auto& accent = KVPalette::accent;
}

void KVStatusLed::setLevel (float newLevel)
{
    const auto clamped = std::isfinite (newLevel) ? juce::jlimit (0.0f, 1.0f, newLevel) : 0.0f;

    // Small moves are dropped: from a level of 0.5, a new level of 0.503 is ignored, while 0.505
    // is stored.
    if (std::abs (clamped - level) < deadBand)
        return;

    level = clamped;
    repaint();
}

void KVStatusLed::paint (juce::Graphics& g)
{
    const auto w4 = (float)std::max (getWidth() - 4, 0);
    const auto h4 = (float)std::max (getHeight() - 4, 0);
    const juce::Rectangle<float> area (2.0f, 2.0f, w4, h4);
    const auto cx = 2.0f + w4 / 2.0f;
    const auto cy = 2.0f + h4 / 2.0f;

    float specularAlpha = 0.08f;

    if (level > litThreshold)
    {
        // L maps the level into 0.1..1, so a barely lit LED still shows: a level of 0.02 gives L
        // of about 0.118.
        const auto L = 0.9f * level + 0.1f;

        // The halo reaches e px beyond the body on each side, from about 2.2 px just above the
        // threshold to 4 px at full level.
        const auto e = 2.0f * L + 2.0f;
        g.setColour (accent.withAlpha (0.08f + 0.24f * L));
        g.fillEllipse (2.0f - e, 2.0f - e, std::max (w4 + 2.0f * e, 0.0f), std::max (h4 + 2.0f * e, 0.0f));

        g.setColour (accent.withAlpha (0.16f + 0.56f * L));
        g.fillEllipse (area);

        // The width sets the inset on both axes, so a wide flat LED can lose its core's height.
        const auto d = 0.2f * w4;
        const juce::Rectangle<float> core (2.0f + d, 2.0f + d, std::max (w4 - 2.0f * d, 0.0f),
                                           std::max (h4 - 2.0f * d, 0.0f));

        // A radial gradient of radius 0 has no defined colour; the core is empty then anyway.
        if (!core.isEmpty())
        {
            g.setGradientFill (
                juce::ColourGradient (juce::Colour (0xffffefdc).withAlpha (0.35f + 0.65f * L),
                                      core.getX() + 0.3f * core.getWidth(), core.getY() + 0.22f * core.getHeight(),
                                      accent.withAlpha (0.4f + 0.6f * L), core.getRight(), core.getBottom(), true));
            g.fillEllipse (core);
        }

        // The specular dot follows the raw level, not L, so it brightens from 0.18 up to 0.6.
        specularAlpha = 0.18f + 0.42f * level;
    }
    else
    {
        g.setColour (juce::Colour (0xff22140c));
        g.fillEllipse (area);
        g.setColour (juce::Colour (0xff4e3428));
        g.drawEllipse (area, 1.0f);
    }

    g.setColour (juce::Colours::white.withAlpha (specularAlpha));
    g.fillEllipse (cx - 0.18f * w4, cy - 0.25f * h4, 0.24f * w4, 0.18f * h4);
}
