#pragma once

// Reads tests/fixtures/parameters.tsv, the hand-transcribed table of every parameter
// that both the in-process and the end-to-end surface tests check against. Header-only
// and JUCE-core-only, so the end-to-end tests (which do not link the plug-in's code)
// can use it too.

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

struct ExpectedParameter
{
    int hostIndex = -1;
    juce::String id, name, kind;          // kind: "Float", "Int", "Choice" or "Bool"
    float minimum = 0.0f, maximum = 1.0f; // Float and Int
    float interval = 0.0f;                // Float
    float skewCentre = 0.0f;              // Float; 0 = no skew
    juce::StringArray choices;            // Choice
    float defaultValue = 0.0f;            // plain value, integer, index, or 0/1

    bool isSkewed() const { return skewCentre > 0.0f; }

    // The range the host converts with: the fixture's own numbers, not the plug-in's.
    juce::NormalisableRange<float> range() const
    {
        if (kind == "Float")
        {
            juce::NormalisableRange<float> r (minimum, maximum, interval);
            if (isSkewed())
                r.setSkewForCentre (skewCentre);
            return r;
        }
        if (kind == "Int")
            return {minimum, maximum, 1.0f};
        if (kind == "Choice")
            return {0.0f, static_cast<float> (choices.size() - 1), 1.0f};
        return {0.0f, 1.0f, 1.0f};
    }

    float normalisedDefault() const { return range().convertTo0to1 (defaultValue); }

    juce::String describe() const { return "#" + juce::String (hostIndex) + " \"" + id + "\""; }
};

inline std::vector<ExpectedParameter> loadExpectedParameters()
{
    const juce::File file (juce::String (ORNEX_TEST_FIXTURES) + "/parameters.tsv");
    juce::StringArray lines;
    file.readLines (lines);

    std::map<juce::String, juce::StringArray> lists;
    std::vector<ExpectedParameter> parameters;

    for (const auto& line : lines)
    {
        if (line.isEmpty() || line.startsWith ("#"))
            continue;

        const auto cells = juce::StringArray::fromTokens (line, "\t", "");
        if (cells[0] == "list")
        {
            lists[cells[1]] = juce::StringArray::fromTokens (cells[2], ";", "");
            continue;
        }

        ExpectedParameter p;
        p.hostIndex = cells[0].getIntValue();
        p.id = cells[1];
        p.name = cells[2];
        p.kind = cells[3];

        const auto range = cells[4];
        if (range.startsWith ("@"))
            p.choices = lists[range.substring (1)];
        else if (range.contains (".."))
        {
            p.minimum = range.upToFirstOccurrenceOf ("..", false, false).getFloatValue();
            p.maximum = range.fromFirstOccurrenceOf ("..", false, false).getFloatValue();
        }

        p.interval = cells[5] == "-" ? 0.0f : cells[5].getFloatValue();
        p.skewCentre = cells[6] == "-" ? 0.0f : cells[6].getFloatValue();

        if (cells[7] == "true" || cells[7] == "false")
            p.defaultValue = cells[7] == "true" ? 1.0f : 0.0f;
        else
            p.defaultValue = cells[7].getFloatValue();

        parameters.push_back (p);
    }

    return parameters;
}
