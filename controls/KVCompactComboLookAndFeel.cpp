/*
 * Draws a narrow combo box as a rounded rectangle in the box's own colours, with a small chevron
 * in a right-hand zone. The text label is laid out left of that zone. Both methods use
 * arrowZoneWidth, so the chevron and the label meet without overlapping.
 */
#include "controls/KVCompactComboLookAndFeel.h"

void KVCompactComboLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                              juce::ComboBox& box)
{
    const auto bounds = juce::Rectangle<int> (0, 0, width, height).toFloat();
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    // The outline is inset half a pixel so the 1 px stroke falls inside the bounds instead of
    // being half clipped.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);

    const auto arrow =
        juce::Rectangle<float> ((float)(width - arrowZoneWidth), 0.0f, (float)arrowZoneWidth - 3.0f, (float)height);
    juce::Path path;
    path.startNewSubPath (arrow.getX(), arrow.getCentreY() - 2.0f);
    path.lineTo (arrow.getCentreX(), arrow.getCentreY() + 2.0f);
    path.lineTo (arrow.getRight(), arrow.getCentreY() - 2.0f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (path, juce::PathStrokeType (1.5f));
}

void KVCompactComboLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // For an 80 px box, the label spans x = 1 to 68, which is where the chevron's zone starts.
    label.setBounds (1, 1, box.getWidth() - arrowZoneWidth - 1, box.getHeight() - 2);
    label.setBorderSize ({1, 3, 1, 1});
    label.setFont (getComboBoxFont (box));
}
