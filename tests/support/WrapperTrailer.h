#pragma once

#include <cstddef>

// What JUCE's VST3 wrapper appends to the plug-in's own state in a host's project: its
// private data (the bypass) and then its length and this identifier, 60 bytes in all.
namespace WrapperTrailer
{
constexpr std::size_t bytes = 60;
constexpr char identifier[] = "JUCEPrivateData";
constexpr std::size_t identifierBytes = sizeof (identifier) - 1;
} // namespace WrapperTrailer
