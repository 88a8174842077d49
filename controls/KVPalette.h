#pragma once

#include <juce_graphics/juce_graphics.h>

// The interface's colours, each named once, for the panel, the controls, the editor's
// buttons and the dialogs. Colours that only one drawing uses stay with that drawing.
namespace KVPalette
{
// The orange of every light, trace, lit button and highlight.
inline const juce::Colour accent{0xffff6717};

// Text buttons and dialogs.
inline const juce::Colour button{0xff1d2428};
inline const juce::Colour outline{0xff495054};
inline const juce::Colour text{0xffe1e2de};
inline const juce::Colour textOnAccent{0xff050c0f};
inline const juce::Colour dialogBackground{0xff121618};
inline const juce::Colour textFieldBackground{0xff0c0f11};
inline const juce::Colour textHighlight = accent.withAlpha ((juce::uint8)0x8c);

// The panel's near-black, also the rim of a knob's cap.
inline const juce::Colour panelBlack{0xff0a0b0c};
// Section titles, and the thumbs of the range sliders.
inline const juce::Colour title{0xffe0dfd8};

// The two sample-and-hold sources' traces, in the scope and in its legend.
inline const juce::Colour sampleHold1Trace{0xffff964c};
inline const juce::Colour sampleHold2Trace{0xffffd67a};
} // namespace KVPalette
