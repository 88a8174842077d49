#include "EditorTestSupport.h"

using controls_test::coloursNear;
using controls_test::linearGradientAt;
using controls_test::over;

namespace
{
const juce::Colour background (0xff0a0b0c);
const juce::Colour scanLine = juce::Colour (0xff37393b).withAlpha (0.08f);
} // namespace

using EditorPaint = editor_test::EditorFixture;

TEST_F (EditorPaint, BackgroundHeaderAndPanelsAtDesignSize)
{
    editor->setSize (1760, 1376);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const auto pixel = [&image] (int x, int y) { return image.getPixelAt (x, y); };

    // In the gap between the clock panel and the patch bay; rows 150, 155, ... carry a scan line.
    EXPECT_TRUE (coloursNear (pixel (1340, 151), background));
    EXPECT_TRUE (coloursNear (pixel (1340, 150), over (scanLine, background)));

    const auto header = juce::Colour (0xff1b1d1f).interpolatedWith (juce::Colour (0xff060708), 41.5f / 82.0f);
    EXPECT_TRUE (coloursNear (pixel (1300, 41), header));

    const auto headerBottom = juce::Colour (0xff1b1d1f).interpolatedWith (juce::Colour (0xff060708), 81.5f / 82.0f);
    EXPECT_TRUE (coloursNear (pixel (1000, 81), over (juce::Colour (0xffff6717).withAlpha (0.28f), headerBottom)));

    // The voice panel: its dark rim, and the inner gradient in the empty noise column.
    EXPECT_TRUE (coloursNear (pixel (14, 401), juce::Colour (0xff020304)));
    const auto inner =
        linearGradientAt ({14.0f, 240.0f}, {1336.0f, 610.0f},
                          {{0.0f, juce::Colour (0xff202122)}, {1.0f, juce::Colour (0xff111213)}}, {700.5f, 561.5f});
    EXPECT_TRUE (coloursNear (pixel (700, 561), inner));
}

TEST_F (EditorPaint, ScanLinesAreFiveWindowPixelsApartAtEverySize)
{
    for (const auto& size : {juce::Point<int> (968, 757), juce::Point<int> (2000, 1564)})
    {
        editor->setSize (size.x, size.y);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

        // The left margin beside the panels, below the header.
        for (int y = 300; y < 310; ++y)
            EXPECT_TRUE (coloursNear (image.getPixelAt (3, y), y % 5 == 0 ? over (scanLine, background) : background))
                << size.x << " wide, row " << y;
    }
}
