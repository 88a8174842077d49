// Draws the two logos that the editor embeds (resources/maker-logo.png, 640 x 123, and
// resources/title-logo.png, 900 x 300, both RGBA) with JUCE's software renderer and
// writes them as PNG files. Run by hand after changing a design:
//   build/tools/ornex-logo-generator resources
// The text is set in the pinned sans-serif face, so the pictures come out the same on
// every machine that has that face installed.

#include "controls/KVTypeface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
const juce::Colour accent (0xffff6717);
const juce::Colour amber (0xffffb347);
const juce::Colour paleText (0xffe1e2de);

// The text's outline, scaled to fill the area (aspect kept) and centred in it.
juce::Path textPath (const juce::String& text, float kerning, juce::Rectangle<float> area)
{
    juce::Font font (200.0f, juce::Font::bold);
    font.setExtraKerningFactor (kerning);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    path.applyTransform (path.getTransformToScaleToFit (area, true, juce::Justification::centred));
    return path;
}

// A soft glow: the shape in a colour, blurred, under the shape itself.
void drawGlow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int width, int height, float radius)
{
    juce::Image glow (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics glowGraphics (glow);
        glowGraphics.setColour (colour);
        glowGraphics.fillPath (shape);
    }
    juce::ImageConvolutionKernel blur ((int)radius);
    blur.createGaussianBlur (radius / 3.0f);
    blur.applyToImage (glow, glow, glow.getBounds());
    g.drawImageAt (glow, 0, 0);
}

juce::Image makerLogo()
{
    constexpr int width = 640, height = 123;
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    // The mark: an orange ring with a notch, like a knob's pointer at twelve o'clock.
    const juce::Rectangle<float> mark (12.0f, 14.0f, 95.0f, 95.0f);
    g.setColour (accent);
    g.drawEllipse (mark.reduced (7.0f), 12.0f);
    g.fillRoundedRectangle (mark.getCentreX() - 6.0f, mark.getY() + 2.0f, 12.0f, 42.0f, 5.0f);
    g.setColour (paleText);
    g.fillEllipse (mark.withSizeKeepingCentre (22.0f, 22.0f));

    const juce::String name ("KORVELINE");
    const juce::Rectangle<float> nameArea (128.0f, 30.0f, 500.0f, 63.0f);
    g.setColour (paleText);
    g.fillPath (textPath (name, 0.06f, nameArea));
    return image;
}

juce::Image titleLogo()
{
    constexpr int width = 900, height = 300;
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    const juce::String name ("ORNEX");
    const juce::Rectangle<float> nameArea (40.0f, 50.0f, 820.0f, 200.0f);
    const auto letters = textPath (name, 0.1f, nameArea);

    drawGlow (g, letters, accent.withAlpha (0.75f), width, height, 31.0f);

    const auto bounds = letters.getBounds();
    g.setGradientFill (juce::ColourGradient (amber, 0.0f, bounds.getY(), accent, 0.0f, bounds.getBottom(), false));
    g.fillPath (letters);

    // A thin dark line through the letters, as if they were cut from one plate.
    g.reduceClipRegion (letters);
    g.setColour (juce::Colour (0xff0a0b0c).withAlpha (0.55f));
    g.fillRect (juce::Rectangle<float> (bounds.getX(), bounds.getCentreY() - 3.0f, bounds.getWidth(), 6.0f));
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: ornex-logo-generator OUTPUT_FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    KVTypeface::pinDefaultSansSerif();

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (!folder.isDirectory())
    {
        std::cerr << "not a folder: " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& [name, image] :
         {std::pair{"maker-logo.png", makerLogo()}, std::pair{"title-logo.png", titleLogo()}})
    {
        const auto file = folder.getChildFile (name);
        if (!writePng (image, file))
        {
            std::cerr << "could not write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    }
    return 0;
}
