/*
 * Tests the rotary knob look-and-feel by rendering a slider at four times its size and sampling
 * pixels at polar positions about the knob's centre. The Knob helper sets up a rotary slider that
 * runs from 1.25π to 2.75π, installs the look-and-feel, and detaches it again in its destructor.
 * at() sets a value without notification and returns a fresh render. Tests compare the sampled
 * colours with the pointer colour, with gradients computed by linearGradientAt, or with full
 * transparency. The last tests call drawRotarySlider directly to check non-finite positions, tiny
 * sizes and the text box colours.
 */
#include "support/ControlTestSupport.h"
#include "controls/KVAnalogKnobLookAndFeel.h"

#include <cmath>

using namespace controls_test;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// Both render() and the at() helper use this factor, so every probe point below is given in
// component pixels rather than image pixels.
constexpr float scale = 4.0f;
const juce::Colour pointerColour (0xfff6f6f0);

// A knob set up as the editor's knob style does: 270 degrees through the top.
struct Knob
{
    explicit Knob (int width = 100, int height = 100)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // Angles are measured clockwise from the top, so value 0 sits at 225°, value 0.5 at 360°
        // (straight up) and value 1 at 495° (the 135° position). The true flag keeps a drag from
        // wrapping past either end.
        slider.setRotaryParameters (1.25f * pi, 2.75f * pi, true);
        slider.setRange (0.0, 1.0);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSize (width, height);
    }

    // Clearing the look-and-feel here, before the members are destroyed, means the slider never
    // refers to a look-and-feel that has already gone.
    ~Knob() { slider.setLookAndFeel (nullptr); }

    juce::Image at (double value)
    {
        // dontSendNotification keeps listeners out of the way, so each call only moves the pointer
        // before the render.
        slider.setValue (value, juce::dontSendNotification);
        return render (slider, scale);
    }

    // Declared before the slider, so it is constructed first and destroyed last, and it outlives
    // the component that uses it.
    KVAnalogKnobLookAndFeel lookAndFeel;
    juce::Slider slider;
};

// A point at radius r and angle phi about the centre (0 up, clockwise).
juce::Point<float> polar (juce::Point<float> centre, float r, float phi)
{
    // For example, phi = 0 gives (cx, cy - r), the top, and phi = π/2 gives (cx + r, cy), the
    // right side. This matches the slider's clockwise-from-top angles.
    return {centre.x + r * std::sin (phi), centre.y - r * std::cos (phi)};
}

juce::Colour at (const juce::Image& image, juce::Point<float> p)
{
    // Converts the component-space point to a pixel of the 4x image.
    return pixelAt (image, p.x, p.y, scale);
}
} // namespace

TEST (AnalogKnob, PointerSitsAtTheRotaryAngleOfTheValue)
{
    Knob knob;
    const juce::Point<float> centre (50.0f, 50.0f);
    // The probes sit at 0.79 × 47 ≈ 37.1 px from the centre, along each value's angle.
    const auto R = 47.0f;

    struct Row
    {
        double value;
        float angle;
    };
    // Each angle is start + value × (end - start): 0 maps to 1.25π, 0.5 to 2π and 1 to 2.75π.
    const Row rows[] = {{0.0, 1.25f * pi}, {0.5, 2.0f * pi}, {1.0, 2.75f * pi}};

    for (const auto& row : rows)
    {
        // Labels any failure inside the loop with the value being drawn.
        SCOPED_TRACE ("value " + std::to_string (row.value));
        const auto image = knob.at (row.value);

        EXPECT_TRUE (coloursNear (at (image, polar (centre, 0.79f * R, row.angle)), pointerColour));

        for (const auto& other : rows)
        {
            // The two other angles must stay dark (brightness below 0.3), which shows exactly one
            // pointer is drawn and that it does not smear across positions.
            if (other.value != row.value)
            {
                EXPECT_LT (at (image, polar (centre, 0.79f * R, other.angle)).getBrightness(), 0.3f);
            }
        }
    }
}

TEST (AnalogKnob, BodyCapAndShadowHaveTheirFixedColours)
{
    Knob knob;
    const auto image = knob.at (0.0);
    const juce::Point<float> centre (50.0f, 50.0f);
    // rb ≈ 42.77 and rc = 21.62 for this 100 px knob. The gradient endpoints below are offsets
    // from the centre scaled by these radii.
    const auto rb = 0.91f * 47.0f;
    const auto rc = 0.46f * 47.0f;

    // Right of the centre, between the cap ring and the body's outline: the body gradient alone.
    const auto onBody = polar (centre, 35.5f, 0.5f * pi);
    // onBody is (85.5, 50). Its expected colour is the four-stop gradient evaluated at that point.
    EXPECT_TRUE (coloursNear (at (image, onBody), linearGradientAt ({50.0f - 0.46f * rb, 50.0f - 0.62f * rb},
                                                                    {50.0f + 0.48f * rb, 50.0f + 0.66f * rb},
                                                                    {{0.0f, juce::Colour (0xff434547)},
                                                                     {0.38f, juce::Colour (0xff2e3032)},
                                                                     {0.72f, juce::Colour (0xff18191b)},
                                                                     {1.0f, juce::Colour (0xff0c0d0f)}},
                                                                    onBody)));

    // Below the centre, outside the longest knurl line and inside the cap's outline.
    const auto onCap = polar (centre, 0.94f * rc, pi);
    // onCap is about (50, 70.3), and the cap has its own five-stop gradient on a shorter diagonal.
    EXPECT_TRUE (coloursNear (at (image, onCap), linearGradientAt ({50.0f - 0.45f * rc, 50.0f - 0.62f * rc},
                                                                   {50.0f + 0.48f * rc, 50.0f + 0.68f * rc},
                                                                   {{0.0f, juce::Colour (0xffdcdedd)},
                                                                    {0.3f, juce::Colour (0xffacafae)},
                                                                    {0.53f, juce::Colour (0xff535658)},
                                                                    {0.77f, juce::Colour (0xffb1b3b2)},
                                                                    {1.0f, juce::Colour (0xff36393b)}},
                                                                   onCap)));

    // Just below the body, inside the shadow moved by (1.6, 3).
    EXPECT_TRUE (coloursNear (at (image, {51.0f, 50.0f + rb + 2.0f}), juce::Colour (0x9e000000)));
    // The top-left corner lies outside both the body and its shadow, so it must be fully
    // transparent.
    EXPECT_EQ (at (image, {1.0f, 1.0f}).getAlpha(), 0);
}

TEST (AnalogKnob, NonSquareKnobUsesTheSmallerSideAndIsCentred)
{
    // In a 160 × 100 slider the smaller side, 100, sets the size. The knob must centre at (80, 50)
    // with the same radius as the square case.
    Knob knob (160, 100);
    const auto image = knob.at (0.0);
    EXPECT_TRUE (coloursNear (at (image, polar ({80.0f, 50.0f}, 0.79f * 47.0f, 1.25f * pi)), pointerColour));
    // The point (20, 50) is 60 px left of the centre, beyond the body, so it would only be painted
    // if the knob were stretched to the full width.
    EXPECT_EQ (at (image, {20.0f, 50.0f}).getAlpha(), 0);
}

TEST (AnalogKnob, LooksTheSameWhateverTheSliderState)
{
    Knob knob;
    const auto enabled = knob.at (0.3);

    knob.slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);
    knob.slider.setColour (juce::Slider::thumbColourId, juce::Colours::green);
    knob.slider.setEnabled (false);
    // Colour overrides and the disabled state must leave every pixel unchanged.
    EXPECT_TRUE (imagesEqual (knob.at (0.3), enabled));
}

TEST (AnalogKnob, NonFinitePositionDrawsAsZeroAndTinyKnobsDrawNothingBroken)
{
    KVAnalogKnobLookAndFeel lookAndFeel;
    juce::Slider slider;

    // Draws into a cleared 24 × 24 ARGB image, with the knob's square bounds starting at (2, 2)
    // and sized as given.
    const auto draw = [&] (int size, float position)
    {
        juce::Image image (juce::Image::ARGB, 24, 24, true);
        juce::Graphics g (image);
        lookAndFeel.drawRotarySlider (g, 2, 2, size, size, position, 1.25f * pi, 2.75f * pi, slider);
        return image;
    };

    // A NaN or infinite position must give exactly the same pixels as position 0.
    EXPECT_TRUE (imagesEqual (draw (20, std::numeric_limits<float>::quiet_NaN()), draw (20, 0.0f)));
    EXPECT_TRUE (imagesEqual (draw (20, std::numeric_limits<float>::infinity()), draw (20, 0.0f)));

    // R = 0: every circle collapses onto the centre; nothing may spread over the image.
    for (const int size : {0, 3, 6})
    {
        // Even the 6 px knob covers only (2..8), so a painted pixel at (20, 20) would mean
        // geometry escaped its bounds.
        const auto image = draw (size, 0.5f);
        EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0) << "size " << size;
    }
}

TEST (AnalogKnob, SliderTextBoxIsTransparent)
{
    KVAnalogKnobLookAndFeel lookAndFeel;
    juce::Slider slider;
    // The unique_ptr takes ownership of the returned label, so it is freed at the end of the test.
    std::unique_ptr<juce::Label> label (lookAndFeel.createSliderTextBox (slider));

    ASSERT_NE (label, nullptr);
    // Both the background and the outline must be fully transparent (alpha 0).
    EXPECT_EQ (label->findColour (juce::Label::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (label->findColour (juce::Label::outlineColourId), juce::Colour (0x00000000));
}
