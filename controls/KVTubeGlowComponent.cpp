/*
 * Paints a glowing tube in a wooden frame from glowLevel, clamped to 0..1 with non-finite values
 * treated as 0. Layers go back to front: shadow, wood, inner frame, glass, background glow and
 * three halos. Then, clipped to the glass, come the envelope, glints, plates, supports, a central
 * glow and two filament wires. After the clip is lifted, the glass rim, a top glint and, once the
 * glow passes 0.05, an accent outline are drawn. gg keeps a floor of 0.2, so glass and halos stay
 * faintly warm at zero glow.
 */
#include "controls/KVTubeGlowComponent.h"
#include "controls/KVPalette.h"

#include <cmath>

namespace
{
using juce::Colour;

// The faint reflections on the glass.
const Colour glassGlint (0x0effffff);

float paintedGlow (float level)
{
    return std::isfinite (level) ? juce::jlimit (0.0f, 1.0f, level) : 0.0f;
}

juce::ColourGradient radial (Colour inner, juce::Point<float> centre, Colour outer, juce::Point<float> edge)
{
    // The final true makes the gradient radial: inner at the centre, fading to outer at the
    // distance from centre to edge.
    return juce::ColourGradient (inner, centre, outer, edge, true);
}
} // namespace

KVTubeGlowComponent::~KVTubeGlowComponent() = default;

void KVTubeGlowComponent::paint (juce::Graphics& g)
{
    const auto glow = paintedGlow (glowLevel);
    // Glow 0 gives 0.2, and glow 1 gives 1.0.
    const auto gg = juce::jlimit (0.0f, 1.0f, 0.8f * glow + 0.2f);

    const auto W = (float)std::max (getWidth() - 2, 0);
    const auto H = (float)std::max (getHeight() - 2, 0);

    // The frame spans (1, 1, W, H), and the glass is inset by 8 px on the left and right, 7 px at
    // the top and 7 px at the bottom. A 100 x 140 component gives W = 98, H = 138 and glass (9, 8,
    // 82, 124).
    const juce::Rectangle<float> glass (9.0f, 8.0f, std::max (W - 16.0f, 0.0f), std::max (H - 14.0f, 0.0f));
    const auto GW = glass.getWidth();
    const auto GH = glass.getHeight();
    const auto cx = glass.getCentreX();
    const auto cy = glass.getCentreY();
    const juce::Point<float> centre (cx, cy);

    // With that glass, e is about 46.7 and cx = 50, so xL is about 26.6 and xR about 73.4.
    const auto e = 0.57f * GW;
    const auto xL = cx - e / 2.0f;
    const auto xR = cx + e / 2.0f;
    // Top and bottom extend 0.42 GH past the glass, to about -44 and 184 in the example, so the
    // clip removes the envelope's rounded ends and only its sides show.
    const auto top = 8.0f - 0.42f * GH;
    const auto bottom = glass.getBottom() + 0.42f * GH;
    const auto eh = bottom - top;

    // Radial and linear gradients need a non-zero extent; every shape that uses
    // one is empty when the glass is, so those layers are skipped then.
    const auto hasGlass = !glass.isEmpty();

    g.setColour (Colour (0xc7000000));
    g.fillRoundedRectangle ({2.4f, 3.0f, W, H}, 8.0f);

    // The wood gradient runs horizontally; it is skipped at W = 0, where its two points would
    // coincide.
    if (W > 0.0f)
    {
        juce::ColourGradient wood (Colour (0xff5c4d40), 1.0f, H / 2.0f + 1.0f, Colour (0xff212222), W + 1.0f,
                                   H / 2.0f + 1.0f, false);
        wood.addColour (0.22, Colour (0xff443a32));
        wood.addColour (0.48, Colour (0xff6f5946));
        wood.addColour (0.72, Colour (0xff36312d));
        g.setGradientFill (wood);
        g.fillRoundedRectangle ({1.0f, 1.0f, W, H}, 8.0f);
    }

    g.setColour (Colour (0xff070707));
    g.fillRoundedRectangle ({5.0f, 5.0f, std::max (W - 8.0f, 0.0f), std::max (H - 8.0f, 0.0f)}, 6.5f);

    g.setColour (Colour (0xff050403));
    g.fillRoundedRectangle (glass, 4.5f);

    if (hasGlass)
    {
        g.setGradientFill (radial (Colour (0xffa2390a).withAlpha (0.18f + 0.3f * gg), centre, Colour (0x00150702),
                                   {glass.getRight(), cy}));
        g.fillRoundedRectangle (glass, 4.5f);

        // The halos are painted before the clip, so they may spread beyond the glass.
        for (int i = 0; i < 3; ++i)
        {
            // Successive halos scale by 1, 1.28 and 1.56 while their alpha divides by 1, 1.8 and
            // 2.6. At glow 0 the alphas are about 0.085, 0.047 and 0.033.
            const auto k = 1.0f + 0.28f * (float)i;
            const auto haloW = (0.54f + 0.18f * glow) * GW * k;
            const auto haloH = 0.86f * GH * k;
            const auto alpha = (0.055f + 0.15f * gg) / (1.0f + 0.8f * (float)i);
            g.setGradientFill (
                radial (Colour (0xffff640d).withAlpha (alpha), centre, Colour (0x00ff3d04), {cx + haloW / 2.0f, cy}));
            g.fillEllipse (cx - haloW / 2.0f, cy - haloH / 2.0f, haloW, haloH);
        }
    }

    // Paired with restoreState below: everything in between is clipped to the glass, rounded to
    // whole pixels.
    g.saveState();
    g.reduceClipRegion (glass.toNearestInt());

    juce::Path envelope;
    envelope.startNewSubPath (xL + 0.13f * e, bottom);
    // The outline climbs the left side to a shoulder at 0.12 eh below top, crosses the crown and
    // descends the right side; closing the path runs along the bottom.
    envelope.cubicTo (xL - 0.02f * e, bottom - 0.16f * eh, xL, top + 0.22f * eh, xL + 0.17f * e, top + 0.12f * eh);
    envelope.cubicTo (xL + 0.29f * e, top + 0.04f * eh, xR - 0.29f * e, top + 0.04f * eh, xR - 0.17f * e,
                      top + 0.12f * eh);
    envelope.cubicTo (xR, top + 0.22f * eh, xR + 0.02f * e, bottom - 0.16f * eh, xR - 0.13f * e, bottom);
    envelope.closeSubPath();

    if (hasGlass)
    {
        juce::ColourGradient envelopeFill (Colour (0x334e5353), xL, cy, Colour (0x750f1112), xR, cy, false);
        envelopeFill.addColour (0.45, Colour (0x1f262828));
        g.setGradientFill (envelopeFill);
        g.fillPath (envelope);
    }

    g.setColour (Colour (0x33a8aeab));
    g.strokePath (envelope, juce::PathStrokeType (0.9f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (Colour (0x1affffff));
    g.drawLine (cx - 0.31f * e, 4.0f, cx - 0.31f * e, glass.getBottom() + 4.0f, 1.0f);
    g.setColour (glassGlint);
    g.drawLine (cx + 0.32f * e, 4.0f, cx + 0.32f * e, glass.getBottom() + 4.0f, 0.8f);

    g.setColour (Colour (0xe6232627));
    // The plates are symmetric about cx, spanning 0.09 e to 0.22 e on each side, which leaves a
    // 0.18 e gap down the middle.
    g.fillRect (juce::Rectangle<float> (cx - 0.22f * e, top + 0.18f * eh, 0.13f * e, 0.72f * eh));
    g.fillRect (juce::Rectangle<float> (cx + 0.09f * e, top + 0.18f * eh, 0.13f * e, 0.72f * eh));

    g.setColour (Colour (0x4272716a));
    g.drawLine (cx - 0.155f * e, 4.0f, cx - 0.155f * e, glass.getBottom() + 4.0f, 0.7f);
    g.drawLine (cx + 0.155f * e, 4.0f, cx + 0.155f * e, glass.getBottom() + 4.0f, 0.7f);

    if (hasGlass)
    {
        // At 1.28 to 1.5 GH, this glow is taller than the glass, so the clip cuts its ends.
        const auto fw = (0.29f + 0.11f * glow) * GW;
        const auto fh = (1.28f + 0.22f * glow) * GH;
        g.setGradientFill (radial (Colour (0xffff7a16).withAlpha (0.13f + 0.5f * glow), centre, Colour (0x00ff3703),
                                   {cx + fw / 2.0f, cy}));
        g.fillEllipse (cx - fw / 2.0f, cy - fh / 2.0f, fw, fh);
    }

    juce::Path filamentA;
    // Both filaments start below the glass and end above it, so the clip trims their ends.
    filamentA.startNewSubPath (cx - 0.1f * e, bottom + 8.0f);
    filamentA.cubicTo (cx - 0.33f * e, glass.getBottom() - 0.12f * GH, cx + 0.22f * e, cy + 0.1f * GH, cx - 0.02f * e,
                       cy - 0.06f * GH);
    filamentA.cubicTo (cx + 0.24f * e, cy - 0.26f * GH, cx - 0.17f * e, 8.0f + 0.18f * GH, cx + 0.05f * e, top - 8.0f);

    juce::Path filamentB;
    filamentB.startNewSubPath (cx + 0.08f * e, bottom + 5.0f);
    filamentB.cubicTo (cx + 0.27f * e, glass.getBottom() - 0.22f * GH, cx - 0.22f * e, cy + 2.0f, cx + 0.02f * e, 0.0f);

    const auto wire = [&g] (const juce::Path& path, Colour colour, float width)
    {
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    // The core blends from the first colour at glow 0 to the second at glow 1.
    const auto coreColour = Colour (0xffff5909).interpolatedWith (Colour (0xffffe07e), glow);
    // Filament A gets a wide faint stroke and a narrow bright one on top; filament B gets a single
    // thin stroke.
    wire (filamentA, Colour (0xffff5b09).withAlpha (0.13f + 0.42f * glow), 5.4f + 3.2f * glow);
    wire (filamentA, coreColour.withAlpha (0.18f + 0.82f * glow), 1.25f + 1.1f * glow);
    wire (filamentB, Colour (0xffff841f).withAlpha (0.14f + 0.66f * glow), 0.75f + 0.7f * glow);

    g.restoreState();

    // An empty glass has no rim: stroking a zero-sized rectangle would leave a stray dot or line.
    if (hasGlass)
    {
        g.setColour (Colour (0x5778685b));
        g.drawRoundedRectangle (glass, 4.5f, 1.2f);
    }

    g.setColour (glassGlint);
    // This glint is drawn after the restore, so it is not clipped; it runs at y = 11 from x = 15
    // to 6 px short of the glass's right edge.
    g.drawLine (15.0f, 11.0f, glass.getRight() - 6.0f, 11.0f, 0.8f);

    // The outline's width grows from 1 px toward 2.2 px as the glow rises.
    if (glow > 0.05f)
    {
        g.setColour (KVPalette::accent.withAlpha (0.12f * glow));
        g.drawRoundedRectangle ({3.5f, 3.5f, std::max (W - 5.0f, 0.0f), std::max (H - 5.0f, 0.0f)}, 7.0f,
                                1.0f + 1.2f * glow);
    }
}
