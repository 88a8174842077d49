#pragma once

#include "support/ScopedTemporaryHome.h"
#include "support/XScreen.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <utility>

namespace controls_test
{
// A snapshot of the component at the given scale, on a transparent background.
juce::Image render (juce::Component& component, float scale = 1.0f);

// The pixel under a point given in the component's own (unscaled) coordinates.
juce::Colour pixelAt (const juce::Image& image, float x, float y, float scale = 1.0f);

// Every channel, alpha included, within the tolerance (premultiplied).
testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 3);

testing::AssertionResult imagesEqual (const juce::Image& a, const juce::Image& b);

// Source-over compositing of top onto bottom, the way the renderer blends.
juce::Colour over (juce::Colour top, juce::Colour bottom);

// The colour of a linear gradient (stops as proportion/colour pairs) at a point.
juce::Colour linearGradientAt (juce::Point<float> from, juce::Point<float> to,
                               std::initializer_list<std::pair<float, juce::Colour>> stops, juce::Point<float> at);

// Points HOME at a fresh temporary folder while it lives.
using ::ScopedTemporaryHome;

using XScreen::hasDisplay;

// Writes the image as a PNG file, replacing the file; false when anything fails.
bool writePng (const juce::Image& image, const juce::File& file);
} // namespace controls_test
