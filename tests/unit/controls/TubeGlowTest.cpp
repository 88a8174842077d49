/*
 * Renders the valve at set glow levels and compares sampled pixels with the panel's wood gradient,
 * the dark recess, the filament colour and the accent rim. It also checks that valve layers stay
 * clipped to the glass. Levels outside 0..1, and non-finite ones, paint as the clamped value,
 * while the glowLevel field keeps what was written.
 */
#include "support/ControlTestSupport.h"
#include "controls/KVTubeGlowComponent.h"

#include <limits>

using namespace controls_test;

namespace
{
const juce::Colour recess (0xff070707);

// A 120 x 200 valve: panel (1, 1, 118, 198), glass (9, 8, 102, 184), centre (60, 100).
juce::Image paintValve (float glow, float scale = 1.0f, int width = 120, int height = 200)
{
    KVTubeGlowComponent valve;
    valve.setSize (width, height);
    valve.glowLevel = glow;
    return render (valve, scale);
}

// Expected wood colour on the panel's left-to-right gradient from x 1 to x 119 along the row y
// 100. Callers pass 3.5, the centre of pixel column 3.
juce::Colour woodAt (float x)
{
    return linearGradientAt ({1.0f, 100.0f}, {119.0f, 100.0f},
                             {{0.0f, juce::Colour (0xff5c4d40)},
                              {0.22f, juce::Colour (0xff443a32)},
                              {0.48f, juce::Colour (0xff6f5946)},
                              {0.72f, juce::Colour (0xff36312d)},
                              {1.0f, juce::Colour (0xff212222)}},
                             {x, 100.0f});
}
} // namespace

TEST (TubeGlow, PanelLayersHaveTheirFixedColours)
{
    const auto image = paintValve (0.0f);

    // Right of the panel, inside the shadow moved by (1.4, 2).
    EXPECT_TRUE (coloursNear (image.getPixelAt (119, 100), juce::Colour (0xc7000000)));
    // Column 3 lies on the wood and column 6 already in the recess, while the glass starts at x 9.
    EXPECT_TRUE (coloursNear (image.getPixelAt (3, 100), woodAt (3.5f)));
    EXPECT_TRUE (coloursNear (image.getPixelAt (6, 100), recess));
    // The panel begins at (1, 1), so the corner pixel is outside everything painted.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (TubeGlow, ValveLayersStayInsideTheGlass)
{
    for (const auto glow : {0.0f, 1.0f})
    {
        const auto image = paintValve (glow);
        // Above the glass, where the plates, a reflection and the rods would run on unclipped.
        for (const int x : {41, 42, 50, 69})
            EXPECT_TRUE (coloursNear (image.getPixelAt (x, 6), recess)) << "x " << x << ", glow " << glow;
    }
}

TEST (TubeGlow, FilamentCoreTurnsFromDeepOrangeToPaleYellow)
{
    // The image is rendered at four times, and pixelAt reads it at the same scale, so the points
    // below stay in component coordinates.
    constexpr float scale = 4.0f;
    const auto e = 0.57f * 102.0f;
    const auto GH = 184.0f;

    // The middle (t = 0.5) of filament A's upper curve, clear of filament B.
    const juce::Point<float> p0 (60.0f - 0.02f * e, 100.0f - 0.06f * GH);
    const juce::Point<float> p1 (60.0f + 0.24f * e, 100.0f - 0.26f * GH);
    const juce::Point<float> p2 (60.0f - 0.17f * e, 8.0f + 0.18f * GH);
    const juce::Point<float> p3 (60.0f + 0.05f * e, 8.0f - 0.42f * GH - 8.0f);
    // A cubic Bézier at t = 0.5 weighs its four points 1, 3, 3, 1 over 8. With e = 58.14 and GH =
    // 184, this lands near (61.7, 36.4).
    const auto onWire = (p0 + p1 * 3.0f + p2 * 3.0f + p3) / 8.0f;

    EXPECT_TRUE (
        coloursNear (pixelAt (paintValve (1.0f, scale), onWire.x, onWire.y, scale), juce::Colour (0xffffe07e)));

    const auto dim = pixelAt (paintValve (0.0f, scale), onWire.x, onWire.y, scale);
    EXPECT_LT (dim.getGreen(), 0x60);
    // Unlit, the wire stays dim with red above green, unlike the pale lit colour.
    EXPECT_GT (dim.getRed(), dim.getGreen());
}

TEST (TubeGlow, AccentRimAppearsOnlyAboveFivePercent)
{
    const auto rimPixel = [] (float glow) { return paintValve (glow).getPixelAt (3, 100); };

    // At exactly 0.05 the rim pixel equals the unlit one, so the rim needs a glow strictly above
    // 0.05.
    EXPECT_EQ (rimPixel (0.05f), rimPixel (0.0f));
    EXPECT_TRUE (coloursNear (rimPixel (1.0f), over (juce::Colour (0xffff6717).withAlpha (0.12f), woodAt (3.5f))));
}

TEST (TubeGlow, OutOfRangeAndNonFiniteLevelsDrawClamped)
{
    const auto atZero = paintValve (0.0f);
    const auto atOne = paintValve (1.0f);

    for (const auto level : {-3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()})
        EXPECT_TRUE (imagesEqual (paintValve (level), atZero)) << "level " << level;

    EXPECT_TRUE (imagesEqual (paintValve (7.0f), atOne));

    KVTubeGlowComponent valve;
    valve.setSize (60, 100);
    valve.glowLevel = 7.0f;
    render (valve);
    // Painting clamps only what it draws; the stored 7 is left unchanged.
    EXPECT_EQ (valve.glowLevel, 7.0f);
}

TEST (TubeGlow, NarrowValveHasAnEmptyGlass)
{
    // 18 px wide: glass width 0, so the recess shows where the glass would be.
    const auto image = paintValve (1.0f, 1.0f, 18, 40);
    EXPECT_TRUE (coloursNear (image.getPixelAt (9, 20), recess));

    // This component is never given a size; the test passes if painting it completes.
    KVTubeGlowComponent empty;
    empty.glowLevel = 1.0f;
    juce::Image canvas (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (canvas);
    empty.paint (g);
}
