// Renders every control in its typical states to PNG files under the build
// folder, so a person can look at them: build ornex_controls_tests and run
//   ctest --test-dir build -R '^controls\.Gallery\.'
// then open build/control-gallery/. Nothing here is compared against stored images.

#include "support/ControlTestSupport.h"
#include "controls/KVAnalogKnobLookAndFeel.h"
#include "controls/KVDownwardComboLookAndFeel.h"
#include "controls/KVMetalToggleSwitch.h"
#include "controls/KVSampleHoldScope.h"
#include "controls/KVSingleClickComboBox.h"
#include "controls/KVStatusLed.h"
#include "controls/KVTubeGlowComponent.h"
#include "editor/KVAboutBox.h"
#include "editor/KVDialogTheme.h"

#include <cmath>
#include <vector>

namespace
{
// The default magnification for onPanel. Small controls pass a larger factor instead.
constexpr float galleryScale = 2.0f;
const juce::Colour panelBackground (0xff181c1f);

// The name becomes both the PNG file name and the caption on the contact sheet.
struct Picture
{
    juce::String name;
    juce::Image image;
};

// The control as it would sit on the dark panel, at twice its size.
juce::Image onPanel (juce::Component& component, float scale = galleryScale)
{
    // The render keeps its transparency, so it is composited over an opaque panel-coloured RGB
    // image of the same size. Transparent areas then show the panel, as in the editor.
    const auto snapshot = controls_test::render (component, scale);
    juce::Image picture (juce::Image::RGB, snapshot.getWidth(), snapshot.getHeight(), true);
    juce::Graphics g (picture);
    g.fillAll (panelBackground);
    g.drawImageAt (snapshot, 0, 0);
    return picture;
}

juce::File galleryFolder()
{
    // The folder path comes from the ORNEX_CONTROL_GALLERY_DIR build definition.
    return juce::File (ORNEX_CONTROL_GALLERY_DIR);
}

// Every picture in a labelled grid, for a look at everything at once.
juce::Image contactSheet (const std::vector<Picture>& pictures)
{
    constexpr int columns = 4;
    constexpr int cell = 420;
    constexpr int caption = 28;
    // Ceiling division. With 17 pictures, (17 + 3) / 4 = 5 rows, giving a sheet of 1680 × 2240 px
    // (5 × 448).
    const auto rows = ((int)pictures.size() + columns - 1) / columns;

    // Each row is a 420 px cell followed by a 28 px caption strip.
    juce::Image sheet (juce::Image::RGB, columns * cell, rows * (cell + caption), true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff0e1113));
    g.setFont (juce::Font (16.0f));

    for (size_t i = 0; i < pictures.size(); ++i)
    {
        // For example, picture 5 lands in column 1, row 1, at (420, 448).
        const auto x = (int)(i % columns) * cell;
        const auto y = (int)(i / columns) * (cell + caption);
        const auto& image = pictures[i].image;
        const auto fit = juce::Rectangle<int> (x + 10, y + 10, cell - 20, cell - 20);
        // The 10 px inset leaves a 400 × 400 box. onlyReduceInSize shrinks larger images to fit
        // and leaves smaller ones at their own size, centred.
        g.drawImageWithin (image, fit.getX(), fit.getY(), fit.getWidth(), fit.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        g.setColour (juce::Colour (0xffe1e2de));
        // The caption fills the strip directly below its cell.
        g.drawText (pictures[i].name, x, y + cell, cell, caption, juce::Justification::centred);
    }
    return sheet;
}

std::vector<Picture> knobs()
{
    KVAnalogKnobLookAndFeel lookAndFeel;
    juce::Slider knob;
    // The same rotary setup as the knob tests, at the editor's 84 px size.
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    knob.setRange (0.0, 1.0);
    knob.setLookAndFeel (&lookAndFeel);
    knob.setSize (84, 84);

    std::vector<Picture> pictures;
    for (const auto value : {0.0, 0.5, 1.0})
    {
        knob.setValue (value, juce::dontSendNotification);
        // juce::String (value, 1) gives names ending in 0.0, 0.5 and 1.0.
        pictures.push_back ({"knob-" + juce::String (value, 1), onPanel (knob, 3.0f)});
    }
    // Detaches the local look-and-feel before the function returns.
    knob.setLookAndFeel (nullptr);
    return pictures;
}

std::vector<Picture> switches()
{
    KVMetalToggleSwitch toggle;
    toggle.setSize (56, 84);

    std::vector<Picture> pictures;
    toggle.setToggleState (true, juce::dontSendNotification);
    pictures.push_back ({"switch-on", onPanel (toggle, 3.0f)});
    toggle.setToggleState (false, juce::dontSendNotification);
    pictures.push_back ({"switch-off", onPanel (toggle, 3.0f)});
    // The pressed and hovered shots both start from the on state, since setState does not change
    // the toggle state.
    toggle.setToggleState (true, juce::dontSendNotification);
    toggle.setState (juce::Button::buttonDown);
    pictures.push_back ({"switch-on-pressed", onPanel (toggle, 3.0f)});
    toggle.setState (juce::Button::buttonOver);
    pictures.push_back ({"switch-on-hovered", onPanel (toggle, 3.0f)});
    return pictures;
}

std::vector<Picture> leds()
{
    std::vector<Picture> pictures;
    // A fresh LED is made per level, so no state carries over between shots. The 6x scale enlarges
    // the 22 px LED.
    for (const auto& [name, level] : {std::pair{"led-off", 0.0f}, {"led-half", 0.5f}, {"led-lit", 1.0f}})
    {
        KVStatusLed led;
        led.setSize (22, 22);
        led.setLevel (level);
        pictures.push_back ({name, onPanel (led, 6.0f)});
    }
    return pictures;
}

Picture scope()
{
    KVSampleHoldScope scope;
    scope.setSize (300, 120);

    // Source 1: a held random-looking staircase; source 2: a slow sine, clipped at the top.
    juce::Random random (0x53A4D17B);
    // The fixed seed on the line above makes the staircase the same on every run.
    float held = 0.0f;
    // Fills exactly one history's worth of samples. The held value, in -1..1, changes every 6th
    // push, and the sine peaks at ±1.3, beyond the ±1 range.
    for (int i = 0; i < KVSampleHoldScope::historySize; ++i)
    {
        if (i % 6 == 0)
            held = random.nextFloat() * 2.0f - 1.0f;
        scope.pushValues (held, 1.3f * std::sin ((float)i * 0.15f));
    }
    return {"scope", onPanel (scope)};
}

std::vector<Picture> valves()
{
    std::vector<Picture> pictures;
    for (const auto glow : {0.0f, 0.5f, 1.0f})
    {
        KVTubeGlowComponent valve;
        valve.setSize (120, 190);
        // glowLevel is set directly as a member, before rendering.
        valve.glowLevel = glow;
        pictures.push_back ({"valve-" + juce::String (glow, 1), onPanel (valve)});
    }
    return pictures;
}

std::vector<Picture> comboBoxes()
{
    KVDownwardComboLookAndFeel downward;
    std::vector<Picture> pictures;

    KVSingleClickComboBox box;
    // The item ids start at 1: Triangle is 1, Square 2 and Saw 3.
    box.addItemList ({"Triangle", "Square", "Saw"}, 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setSize (180, 28);
    pictures.push_back ({"combo", onPanel (box)});

    // The second shot uses the downward look-and-feel with Saw selected. The look-and-feel is
    // removed again before the local goes out of scope.
    box.setLookAndFeel (&downward);
    box.setSelectedId (3, juce::dontSendNotification);
    pictures.push_back ({"combo-downward", onPanel (box)});
    box.setLookAndFeel (nullptr);
    return pictures;
}

Picture aboutBox()
{
    juce::AlertWindow window (KVAboutBox::title, KVAboutBox::message(), juce::MessageBoxIconType::NoIcon);
    window.addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));
    applyDialogTheme (window);
    // Scale 1 is used because the window is already large.
    return {"about-box", onPanel (window, 1.0f)};
}
} // namespace

TEST (Gallery, RendersEveryControlToPng)
{
    const auto folder = galleryFolder();
    ASSERT_TRUE (folder.createDirectory());

    std::vector<Picture> pictures;
    // The group order here sets the order of both the files and the contact-sheet grid.
    for (auto group : {knobs(), switches(), leds(), valves(), comboBoxes()})
        pictures.insert (pictures.end(), group.begin(), group.end());
    pictures.push_back (scope());

    // An alert window needs a monitor to lay itself out on.
    if (controls_test::hasDisplay())
        pictures.push_back (aboutBox());

    // The sheet is built before it is appended, so it shows every other picture but not itself.
    pictures.push_back ({"contact-sheet", contactSheet (pictures)});

    for (const auto& picture : pictures)
    {
        const auto file = folder.getChildFile (picture.name + ".png");
        ASSERT_TRUE (picture.image.isValid()) << picture.name;
        ASSERT_TRUE (controls_test::writePng (picture.image, file)) << file.getFullPathName();

        // Reading the file back checks that the PNG decodes to the same size that was written.
        const auto readBack = juce::ImageFileFormat::loadFrom (file);
        EXPECT_EQ (readBack.getBounds(), picture.image.getBounds()) << picture.name;
    }
}
