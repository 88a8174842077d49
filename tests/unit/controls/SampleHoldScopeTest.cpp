/*
 * Tests the sample-and-hold scope: its two clamped value histories, the mapping from history to
 * trace path, and the rendered colours. pushValues appends one value per source and shifts out the
 * oldest. getHistoryA and getHistoryB expose the buffers oldest first, and the static
 * buildTracePath turns a buffer into points inside a plot rectangle. The rendering tests sample
 * pixels at four times the component size and compare them with the trace core colours, the glow
 * and the centre line composited over the panel colour.
 */
#include "support/ControlTestSupport.h"
#include "controls/KVSampleHoldScope.h"

#include <limits>
#include <vector>

using namespace controls_test;

namespace
{
constexpr float scale = 4.0f;
const juce::Colour panelColour (0xff060809);
// coreA and coreB are the expected centre colours of traces A and B.
const juce::Colour coreA (0xffff964c);
const juce::Colour coreB (0xffffd67a);

std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    // Collects one point per path element, which for a trace made of lines is one point per
    // history sample.
    for (juce::Path::Iterator it (path); it.next();)
        points.emplace_back (it.x1, it.y1);
    return points;
}

void pushMany (KVSampleHoldScope& scope, int count, float a, float b)
{
    for (int i = 0; i < count; ++i)
        scope.pushValues (a, b);
}
} // namespace

TEST (SampleHoldScope, HistoryKeepsTheLast72ClampedValuesOldestFirst)
{
    KVSampleHoldScope scope;
    for (const auto value : scope.getHistoryA())
        EXPECT_EQ (value, 0.0f);

    // Values outside the range are clamped, so 3 is stored as 1 and -3 as -1.
    scope.pushValues (3.0f, -3.0f);
    EXPECT_EQ (scope.getHistoryA().back(), 1.0f);
    EXPECT_EQ (scope.getHistoryB().back(), -1.0f);

    // Pushes 71 more pairs, for 72 in all, so the clamped 1.0 has just reached the front.
    for (int i = 1; i < KVSampleHoldScope::historySize; ++i)
        scope.pushValues ((float)i / 100.0f, -(float)i / 100.0f);

    EXPECT_EQ (scope.getHistoryA().front(), 1.0f);
    EXPECT_EQ (scope.getHistoryB().front(), -1.0f);
    EXPECT_FLOAT_EQ (scope.getHistoryA()[1], 0.01f);
    // The newest value is from i = 71, which is 0.71.
    EXPECT_FLOAT_EQ (scope.getHistoryA().back(), 0.71f);

    // A 73rd push drops the clamped value, and 0.01 becomes the oldest.
    scope.pushValues (0.5f, 0.25f);
    EXPECT_FLOAT_EQ (scope.getHistoryA().front(), 0.01f);
    EXPECT_FLOAT_EQ (scope.getHistoryA().back(), 0.5f);
    EXPECT_FLOAT_EQ (scope.getHistoryB().back(), 0.25f);
}

TEST (SampleHoldScope, NonFiniteValuesAreStoredAsZero)
{
    KVSampleHoldScope scope;
    scope.pushValues (std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
    EXPECT_EQ (scope.getHistoryA().back(), 0.0f);
    EXPECT_EQ (scope.getHistoryB().back(), 0.0f);
    scope.pushValues (-std::numeric_limits<float>::infinity(), 0.5f);
    EXPECT_EQ (scope.getHistoryA().back(), 0.0f);
}

TEST (SampleHoldScope, TraceRunsOldestLeftToNewestRightWithPlusOneAtTheTop)
{
    KVSampleHoldScope::History history{};
    history.front() = 1.0f;
    history.back() = -1.0f;
    history[36] = 0.5f;

    const juce::Rectangle<float> plot (8.0f, 7.0f, 142.0f, 46.0f);
    // x = 8 + i × 142 / 71 = 8 + 2i, and y = 30 - v × 23. For index 36 with v = 0.5, that gives
    // (80, 18.5); v = 1 gives y = 7 and v = -1 gives y = 53.
    const auto points = pointsOf (KVSampleHoldScope::buildTracePath (history, plot));

    ASSERT_EQ (points.size(), (size_t)KVSampleHoldScope::historySize);
    EXPECT_EQ (points.front(), juce::Point<float> (8.0f, 7.0f));
    EXPECT_FLOAT_EQ (points.back().x, 150.0f);
    EXPECT_FLOAT_EQ (points.back().y, 53.0f);
    EXPECT_FLOAT_EQ (points[1].x, 10.0f);
    EXPECT_FLOAT_EQ (points[1].y, 30.0f);
    EXPECT_FLOAT_EQ (points[36].x, 80.0f);
    EXPECT_FLOAT_EQ (points[36].y, 18.5f);
}

TEST (SampleHoldScope, FreshScopeShowsBothTracesOnTheCentreLine)
{
    KVSampleHoldScope scope;
    scope.setSize (160, 60);
    const auto image = render (scope, scale);

    // Trace B is drawn over trace A, both at the plot's middle, y = 30.
    EXPECT_TRUE (coloursNear (pixelAt (image, 80.0f, 29.8f, scale), coreB));
    // x = 4 lies left of the plot, which starts at x = 8, so only the panel shows there.
    EXPECT_TRUE (coloursNear (pixelAt (image, 4.0f, 30.0f, scale), panelColour));
}

TEST (SampleHoldScope, TracesSpanThePlotAndUncoverTheCentreLine)
{
    KVSampleHoldScope scope;
    scope.setSize (160, 60);
    // Fills the whole history, so no sample is left at 0 on either trace.
    pushMany (scope, KVSampleHoldScope::historySize, 1.0f, -1.0f);
    const auto image = render (scope, scale);

    // Plot area (8, 7, 144, 46): +1 at its top edge, -1 at its bottom edge.
    EXPECT_TRUE (coloursNear (pixelAt (image, 80.0f, 7.0f, scale), coreA));
    EXPECT_TRUE (coloursNear (pixelAt (image, 80.0f, 53.0f, scale), coreB));
    // With both traces moved to the edges, the centre line shows at y = 30.5, composited over the
    // panel.
    EXPECT_TRUE (coloursNear (pixelAt (image, 80.0f, 30.5f, scale), over (juce::Colour (0x1fff6717), panelColour)));

    // The glow of trace A, outside its core.
    EXPECT_TRUE (coloursNear (pixelAt (image, 80.0f, 8.6f, scale), over (juce::Colour (0x2eff6717), panelColour)));
}

TEST (SampleHoldScope, NarrowScopeHasNoCentreLineAndNoBrokenGeometry)
{
    KVSampleHoldScope scope;
    // A 16 px width leaves no room for the plot between its margins.
    scope.setSize (16, 40);
    pushMany (scope, 10, 0.5f, -0.5f);
    const auto image = render (scope, scale);

    // Plot width 0: no centre line at y = 20, and the traces collapse onto x = 8.
    EXPECT_TRUE (coloursNear (pixelAt (image, 12.0f, 20.0f, scale), panelColour));

    // This zero-sized scope paints onto a small canvas. The check is only that painting completes.
    KVSampleHoldScope empty;
    juce::Image canvas (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (canvas);
    empty.paint (g);
}
