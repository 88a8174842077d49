#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The window system's view of the host window that holds the editor. A host may hide its
// window and keep the plug-in's view attached: the plug-in's own window stays mapped inside
// it, so the framework still calls the editor showing, while the window system knows that
// nothing of it can be seen. And a dialog the editor opens is a top-level window of its own
// that the window manager keeps above the host's window only when told it belongs to it.
// All from the message thread; without X11 every answer comes from the framework alone.
namespace KVHostWindow
{
// Whether the component is on a native window of which no pixel can be seen (it or an
// ancestor unmapped); false on no native window (drawn off screen, or not yet attached).
// One round trip to the window system.
bool nothingCanBeSeen (const juce::Component& component);

// The host's top-level window that holds the component's native window: the window the
// window manager manages (the ancestor it marked with WM_STATE), or the child of the root
// window where no manager marks one. 0 when the component is on no native window.
juce::pointer_sized_uint topLevelWindowHolding (const juce::Component& component);

// Marks a top-level component's window transient for that window, so a window manager keeps
// it above it; call before the window is shown. Nothing when either is missing.
void makeTransientFor (juce::Component& topLevel, juce::pointer_sized_uint window);
} // namespace KVHostWindow
