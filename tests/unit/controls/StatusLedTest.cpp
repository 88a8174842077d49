/*
 * Checks the status LED's stored level and its painted look by rendering fresh LEDs to images and
 * sampling pixels. setLevel clamps to 0..1, stores 0 for non-finite input and ignores small moves.
 * Painting shows either a dark unlit lens or a halo, body and paler core, whose alphas grow with L
 * = 0.9 × level + 0.1.
 */
#include "support/ControlTestSupport.h"
#include "controls/KVStatusLed.h"

#include <limits>

using namespace controls_test;

namespace
{
const juce::Colour accent (0xffff6717);
const juce::Colour unlitLens (0xff22140c);

// Each call builds a new LED, so no level from another test carries over; the size is set before
// the level.
juce::Image paintLed (float level, int width = 20, int height = 20)
{
    KVStatusLed led;
    led.setSize (width, height);
    led.setLevel (level);
    return render (led);
}

juce::Colour alpha (juce::Colour c, float a)
{
    return c.withAlpha (a);
}
} // namespace

TEST (StatusLed, SetLevelClampsAndIgnoresChangesInsideTheDeadBand)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    struct Row
    {
        float from, to, stored;
    };
    // Each row sets from, then to, and expects stored. Moves of 0.003 or 0.0035 from 0.5, or
    // 0.0039 from 0, keep the old value, while 0.01 from 0.5 and 0.0101 from 0 are taken.
    // Out-of-range values clamp to 0 or 1, and NaN or ±infinity store 0.
    const Row rows[] = {
        {0.5f, 0.503f, 0.5f},  {0.5f, 0.51f, 0.51f},  {0.5f, -0.5f, 0.0f},      {0.5f, 7.0f, 1.0f},
        {0.5f, 0.4965f, 0.5f}, {0.0f, 0.0039f, 0.0f}, {0.0f, 0.0101f, 0.0101f}, {0.5f, nan, 0.0f},
        {0.5f, inf, 0.0f},     {0.5f, -inf, 0.0f},    {0.0f, nan, 0.0f},
    };

    for (const auto& row : rows)
    {
        KVStatusLed led;
        led.setLevel (row.from);
        led.setLevel (row.to);
        EXPECT_FLOAT_EQ (led.getLevel(), row.stored) << "from " << row.from << " to " << row.to;
    }
}

TEST (StatusLed, UnlitLedIsADarkLensWithNoHalo)
{
    const auto image = paintLed (0.0f);
    EXPECT_TRUE (coloursNear (image.getPixelAt (10, 15), unlitLens));
    // Column 0 lies outside the lens, so with no halo it stays fully transparent.
    EXPECT_EQ (image.getPixelAt (0, 10).getAlpha(), 0);
}

TEST (StatusLed, LitLedHasHaloBodyAndHotCore)
{
    for (const auto level : {1.0f, 0.5f})
    {
        SCOPED_TRACE ("level " + std::to_string (level));
        // At level 1, L is 1, giving halo alpha 0.32 and body alpha 0.72; at level 0.5, L is 0.55,
        // giving 0.212 and 0.468.
        const auto L = 0.9f * level + 0.1f;
        const auto image = paintLed (level);
        const auto halo = alpha (accent, 0.08f + 0.24f * L);

        // Outside the body, inside the halo that reaches 2L + 2 px further out.
        EXPECT_TRUE (coloursNear (image.getPixelAt (0, 10), halo));

        // Inside the body, outside the hot core (inset a fifth of the width).
        const auto body = over (alpha (accent, 0.16f + 0.56f * L), halo);
        EXPECT_TRUE (coloursNear (image.getPixelAt (10, 16), body));

        // The core is paler than the body: its centre colour is 0xffefdc.
        EXPECT_GT (image.getPixelAt (9, 10).getGreen(), body.getGreen() + 40);
    }
}

TEST (StatusLed, LitThresholdIsStrictlyAboveOneHundredth)
{
    const auto atThreshold = paintLed (0.01f);
    EXPECT_TRUE (coloursNear (atThreshold.getPixelAt (10, 15), unlitLens));

    const auto justAbove = paintLed (0.0101f);
    // Here L is about 0.109, so the halo alpha is about 0.106.
    EXPECT_TRUE (coloursNear (justAbove.getPixelAt (0, 10), alpha (accent, 0.08f + 0.24f * (0.9f * 0.0101f + 0.1f))));
}

TEST (StatusLed, WideFlatLedLosesItsCoreHeightButNotItsBody)
{
    const auto image = paintLed (1.0f, 60, 10);
    const auto halo = alpha (accent, 0.32f);
    // Though only 10 px high, the centre still shows the level-1 body over the level-1 halo, the
    // same alphas as in a square LED.
    EXPECT_TRUE (coloursNear (image.getPixelAt (30, 5), over (alpha (accent, 0.72f), halo)));
}

TEST (StatusLed, ZeroSizedLedPaintsNothingBroken)
{
    KVStatusLed led;
    led.setLevel (1.0f);
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    juce::Graphics g (image);
    led.paint (g);

    // The halo of an empty LED is a small disc about (2, 2).
    EXPECT_EQ (image.getPixelAt (12, 12).getAlpha(), 0);
}
