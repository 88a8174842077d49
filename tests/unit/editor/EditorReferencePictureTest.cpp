// The whole editor at its design size compared with a reference picture, so a change of
// the painted panel (a divider, a caption, a colour) cannot pass unseen. The engine never
// runs, so every pixel is the same from run to run. After an intended change of look,
// rewrite the reference and commit it:
//   ORNEX_REGENERATE_PICTURES=1 xvfb-run -a ctest --test-dir build -R '^editor\.EditorReferencePicture\.'
// On a failure the render and an amplified difference image are written next to the
// editor pictures (build/editor-pictures/).

#include "EditorTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
constexpr int width = KVQuorbelAudioProcessorEditor::designWidth;
constexpr int height = KVQuorbelAudioProcessorEditor::designHeight;

// Blocks, not the whole window: a dropped 1-pixel divider moves the mean of the whole
// window by a thousandth of a level but the mean of its 8 x 8 blocks by over 3 levels, while
// every glyph drawn 1/16 pixel aside moves no block by more than 1.5, and a renderer that
// rounds each channel one level apart moves none by more than 1.
constexpr int blockSize = 8;
constexpr double blockMeanLimit = 2.0; // levels of 0..255, per RGB channel

juce::File referenceFile()
{
    return juce::File (ORNEX_TEST_FIXTURES).getChildFile ("editor-1760x1376.png");
}

juce::File picturesFolder()
{
    return juce::File (ORNEX_EDITOR_PICTURES_DIR);
}

bool regenerating()
{
    const char* flag = std::getenv ("ORNEX_REGENERATE_PICTURES");
    return flag != nullptr && std::strcmp (flag, "1") == 0;
}

// A fresh processor that is never prepared, so no block runs: the step LEDs rest on step 1,
// the scope's traces are flat and the valve is dark. The ticks settle the transport display.
juce::Image renderStoppedEditor()
{
    editor_test::ScopedEditorHome home;
    KVQuorbelAudioProcessor processor;
    KVQuorbelAudioProcessorEditor editor (processor);
    editor.setSize (width, height);
    for (int i = 0; i < 3; ++i)
        editor.timerCallback();

    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::RGB);
}

struct Difference
{
    double largestMean = 0.0; // of the worst block and channel
    juce::Point<int> worstBlock;
};

// For each block and channel, the mean of the rendered pixels' differences from the
// reference's, signed: a glyph edge rasterised a little to one side moves light within its
// block and leaves the mean alone, while a line that is missing or a text in another colour
// changes the light of its blocks.
Difference compare (const juce::Image& reference, const juce::Image& rendered)
{
    const juce::Image::BitmapData a (reference, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (rendered, juce::Image::BitmapData::readOnly);

    Difference d;
    for (int by = 0; by < height; by += blockSize)
    {
        for (int bx = 0; bx < width; bx += blockSize)
        {
            int red = 0, green = 0, blue = 0, pixels = 0;
            for (int y = by; y < std::min (by + blockSize, height); ++y)
            {
                for (int x = bx; x < std::min (bx + blockSize, width); ++x, ++pixels)
                {
                    const auto p = a.getPixelColour (x, y), q = b.getPixelColour (x, y);
                    red += q.getRed() - p.getRed();
                    green += q.getGreen() - p.getGreen();
                    blue += q.getBlue() - p.getBlue();
                }
            }
            const auto mean = std::max ({std::abs (red), std::abs (green), std::abs (blue)}) / (double)pixels;
            if (mean > d.largestMean)
            {
                d.largestMean = mean;
                d.worstBlock = {bx, by};
            }
        }
    }
    return d;
}

// Black where the pictures agree; each channel's difference 8 times brighter elsewhere.
juce::Image differenceImage (const juce::Image& reference, const juce::Image& rendered)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    const auto amplified = [] (int p, int q) { return (juce::uint8)std::min (255, 8 * std::abs (p - q)); };
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto p = reference.getPixelAt (x, y), q = rendered.getPixelAt (x, y);
            image.setPixelAt (x, y,
                              juce::Colour (amplified (p.getRed(), q.getRed()), amplified (p.getGreen(), q.getGreen()),
                                            amplified (p.getBlue(), q.getBlue())));
        }
    }
    return image;
}
} // namespace

TEST (EditorReferencePicture, TheStoppedEditorAtDesignSizeLooksAsTheReference)
{
    const auto rendered = renderStoppedEditor();
    ASSERT_TRUE (controls_test::imagesEqual (renderStoppedEditor(), rendered)) << "two renders differ";

    if (regenerating())
    {
        ASSERT_TRUE (controls_test::writePng (rendered, referenceFile())) << referenceFile().getFullPathName();
        std::cout << "reference written to " << referenceFile().getFullPathName() << "\n";
        return;
    }

    const auto reference = juce::ImageFileFormat::loadFrom (referenceFile());
    ASSERT_EQ (reference.getBounds(), rendered.getBounds())
        << "no reference picture of the design size at " << referenceFile().getFullPathName()
        << " (ORNEX_REGENERATE_PICTURES=1 writes it)";

    const auto d = compare (reference, rendered);
    std::cout << "mean difference from the reference: " << d.largestMean << " in the worst " << blockSize << " x "
              << blockSize << " block (at " << d.worstBlock.x << ", " << d.worstBlock.y << ")\n";

    if (d.largestMean >= blockMeanLimit)
    {
        const auto folder = picturesFolder();
        ASSERT_TRUE (folder.createDirectory());
        const auto renderedFile = folder.getChildFile ("reference-rendered.png");
        const auto differenceFile = folder.getChildFile ("reference-difference.png");
        EXPECT_TRUE (controls_test::writePng (rendered, renderedFile));
        EXPECT_TRUE (controls_test::writePng (differenceImage (reference, rendered), differenceFile));
        ADD_FAILURE() << "the editor no longer looks as the reference: mean difference " << d.largestMean
                      << " per channel in the block at (" << d.worstBlock.x << ", " << d.worstBlock.y << "), limit "
                      << blockMeanLimit << "; see " << differenceFile.getFullPathName() << " and "
                      << renderedFile.getFullPathName()
                      << "; after an intended change of look, ORNEX_REGENERATE_PICTURES=1 rewrites the reference";
    }
}
