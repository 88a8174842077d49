#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

// Where each shown control sits, in design pixels of the 1760 x 1376 canvas. Each section's
// file places the controls it sets up, so a control's set-up and its place are in one file.
class KVEditorPlacements
{
public:
    using Rect = juce::Rectangle<int>;
    using Placement = std::pair<juce::Component*, Rect>;

    // A voice knob under its caption: the caption is 7 px wider on each side.
    static constexpr int knobWidth = 80, knobHeight = 94, knobCaptionWidth = 94, knobCaptionHeight = 18;

    // The boxes along the bottom of the voice panel.
    static constexpr int boxCaptionY = 548, boxY = 568, boxCaptionHeight = 17, boxHeight = 27;

    // The patch cables' rows; the panel's dividers between them follow the same spacing.
    static constexpr int patchRowSpacing = 94;

    void add (juce::Component& component, Rect bounds) { placements.emplace_back (&component, bounds); }

    // A voice knob with its top left at x, y, under its caption.
    void addKnobCell (juce::Label& label, juce::Slider& knob, int x, int y)
    {
        add (label, {x - 7, y - knobCaptionHeight, knobCaptionWidth, knobCaptionHeight});
        add (knob, {x, y, knobWidth, knobHeight});
    }

    // A box along the bottom of the voice panel, under its caption.
    void addBoxCell (juce::Label& label, juce::ComboBox& box, int x, int width)
    {
        add (label, {x, boxCaptionY, width, boxCaptionHeight});
        add (box, {x, boxY, width, boxHeight});
    }

    std::vector<Placement> placements;
};
