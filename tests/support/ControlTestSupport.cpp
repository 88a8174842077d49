/*
 * Helpers for control tests: a component is rendered to an image at a scale, then pixels are read
 * back in component coordinates and compared with expected colours that over and linearGradientAt
 * compute. Comparisons return gtest AssertionResults whose failure text gives colours as hex ARGB.
 * A global test environment pins the sans-serif face before any test runs, and writePng saves an
 * image for inspection.
 */
#include "support/ControlTestSupport.h"
#include "controls/KVTypeface.h"

#include <cstdlib>

namespace controls_test
{
namespace
{
// Pins the face before any test draws text, so snapshots do not depend on which
// font packages the machine has.
class PinnedTypefaceEnvironment : public testing::Environment
{
public:
    void SetUp() override { KVTypeface::pinDefaultSansSerif(); }
};

// Registered during static initialisation; gtest owns the environment and runs its SetUp once
// before the first test.
[[maybe_unused]] testing::Environment* const pinnedTypeface =
    testing::AddGlobalTestEnvironment (new PinnedTypefaceEnvironment());

juce::String describe (juce::Colour c)
{
    // true includes alpha, so the text reads as AARRGGBB.
    return "0x" + c.toDisplayString (true);
}
} // namespace

juce::Image render (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

juce::Colour pixelAt (const juce::Image& image, float x, float y, float scale)
{
    // Component coordinates are scaled, then floored: (10.5, 3) at scale 2 reads pixel (21, 6).
    return image.getPixelAt ((int)std::floor (x * scale), (int)std::floor (y * scale));
}

testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    // Compared premultiplied, as the renderer stores them: a faint colour's own
    // channels carry little precision once divided by its alpha.
    const auto a = actual.getPixelARGB();
    const auto e = expected.getPixelARGB();

    if (near (a.getAlpha(), e.getAlpha()) && near (a.getRed(), e.getRed()) && near (a.getGreen(), e.getGreen()) &&
        near (a.getBlue(), e.getBlue()))
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "colour " << describe (actual) << " is not within " << tolerance << " of "
                                       << describe (expected);
}

// Reports only the first differing pixel, scanning row by row.
testing::AssertionResult imagesEqual (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return testing::AssertionFailure() << "sizes differ";

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") differs: " << describe (a.getPixelAt (x, y)) << " vs "
                       << describe (b.getPixelAt (x, y));

    return testing::AssertionSuccess();
}

juce::Colour over (juce::Colour top, juce::Colour bottom)
{
    const auto ta = top.getFloatAlpha();
    const auto ba = bottom.getFloatAlpha();
    const auto outA = ta + ba * (1.0f - ta);

    // Both fully transparent: returns transparent black instead of dividing by zero.
    if (outA <= 0.0f)
        return juce::Colour (0x00000000);

    const auto channel = [&] (float t, float b) { return (t * ta + b * ba * (1.0f - ta)) / outA; };
    return juce::Colour::fromFloatRGBA (channel (top.getFloatRed(), bottom.getFloatRed()),
                                        channel (top.getFloatGreen(), bottom.getFloatGreen()),
                                        channel (top.getFloatBlue(), bottom.getFloatBlue()), outA);
}

juce::Colour linearGradientAt (juce::Point<float> from, juce::Point<float> to,
                               std::initializer_list<std::pair<float, juce::Colour>> stops, juce::Point<float> at)
{
    const auto axis = to - from;
    // Projects the point onto the from→to axis and clamps, so points beyond either end take the
    // end's position.
    const auto t = juce::jlimit (0.0f, 1.0f, (at - from).getDotProduct (axis) / axis.getDotProduct (axis));

    // Stops must be non-empty and ascending; starting from the first stop makes its span zero, so
    // t at or before it yields its colour.
    auto previous = *stops.begin();
    for (const auto& stop : stops)
    {
        if (t <= stop.first)
        {
            const auto span = stop.first - previous.first;
            const auto f = span > 0.0f ? (t - previous.first) / span : 0.0f;
            return previous.second.interpolatedWith (stop.second, f);
        }
        previous = stop;
    }
    // t past the last stop keeps the last colour.
    return previous.second;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // Deleted first, since the output stream writes into an existing file rather than replacing
    // it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    // True only if the file opened, the image encoded and the flush left no error.
    return out.openedOk() && png.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
}
} // namespace controls_test
