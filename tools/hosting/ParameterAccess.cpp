/*
 * Converts text in a parameter's own units into a normalised value, and finds parameters by id,
 * for setting a hosted plug-in's parameters. toNormalised trims the text and sends discrete
 * parameters with 2 to maxListedSteps steps to discreteToNormalised, which renders every step's
 * text and matches by text, switch word, number or index. Everything else goes to
 * continuousToNormalised, which parses a number, lets the plug-in convert its digits, and reads
 * the result back to refuse clamped or snapped values. setPlainValue applies a value only when its
 * conversion succeeded; find compares hashed VST3 ids first and decimal numbers second.
 */
#include "tools/hosting/ParameterAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace hosting
{
namespace
{
// Discrete parameters with more steps than this are read like continuous ones
// instead of by listing every step's text.
constexpr int maxListedSteps = 4096;
// describeSteps lists up to this many step texts in full; longer lists are shown as first .. last
// with a count.
constexpr int maxStepsInMessage = 16;

// A parsed number kept with its digits, so they can be handed to the plug-in's own text conversion
// without the unit.
struct PlainNumber
{
    double value = 0.0;
    juce::String digits; // the number as written
    juce::String unit;   // what follows it, without digits
};

// A finite decimal number, optionally followed by a unit ("2000", "-12.5 dB", "50%").
std::optional<PlainNumber> parseNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();

    // The first character must be a digit, sign or point, so words are refused early; signed
    // spellings such as "+inf" get past this and are caught after strtod.
    if (utf8.empty() || !(std::isdigit ((unsigned char)utf8[0]) || utf8[0] == '-' || utf8[0] == '+' || utf8[0] == '.'))
        return std::nullopt;

    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);
    // digits holds exactly the characters strtod consumed; end points at the rest, which becomes
    // the unit.
    const std::string digits (utf8.c_str(), (size_t)(end - utf8.c_str()));

    // strtod also reads "inf", "nan" and hexadecimal; none of them is a plain value.
    if (digits.empty() || !std::isfinite (value) || digits.find_first_of ("xXiInN") != std::string::npos)
        return std::nullopt;

    const auto unit = juce::String (juce::CharPointer_UTF8 (end)).trim();

    // Digits in the remainder, as in "12 3", mean the text is not one number followed by a unit.
    if (unit.containsAnyOf ("0123456789"))
        return std::nullopt;

    return PlainNumber{value, juce::String (digits), unit};
}

bool isOnWord (const juce::String& text)
{
    return text.equalsIgnoreCase ("on") || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes") ||
           text == "1";
}

bool isOffWord (const juce::String& text)
{
    return text.equalsIgnoreCase ("off") || text.equalsIgnoreCase ("false") || text.equalsIgnoreCase ("no") ||
           text == "0";
}

ParameterAccess::Conversion accept (float normalisedValue)
{
    return {true, normalisedValue, {}};
}

ParameterAccess::Conversion reject (const juce::String& error)
{
    return {false, 0.0f, error};
}

juce::String describeSteps (const juce::StringArray& texts)
{
    if (texts.size() <= maxStepsInMessage)
        return texts.joinIntoString (", ");

    // Example: 100 steps shown as "0" to "99" become "0 .. 99 (100 steps)".
    return texts[0] + " .. " + texts[texts.size() - 1] + " (" + juce::String (texts.size()) + " steps)";
}

// A unit after the number is allowed when it is the one the parameter uses.
bool unitMatches (const juce::AudioProcessorParameter& parameter, const PlainNumber& number,
                  const juce::String& displayedUnit)
{
    // An empty unit always matches; otherwise the unit is compared without case to the parameter's
    // label and to the unit in its displayed text.
    return number.unit.isEmpty() || number.unit.equalsIgnoreCase (parameter.getLabel().trim()) ||
           number.unit.equalsIgnoreCase (displayedUnit);
}

ParameterAccess::Conversion discreteToNormalised (const juce::AudioProcessorParameter& parameter,
                                                  const juce::String& text)
{
    const int numSteps = parameter.getNumSteps();
    // Step k maps to k / (numSteps - 1): with 5 steps the values are 0, 0.25, 0.5, 0.75 and 1.
    // toNormalised only calls this with at least 2 steps, so the divisor is never zero.
    const auto stepValue = [numSteps] (int step) { return (float)step / (float)(numSteps - 1); };

    juce::StringArray texts;
    std::vector<std::optional<PlainNumber>> numbers;

    // Each step's text is rendered once and kept with its parsed number, so all later matching
    // works on what the plug-in displays.
    for (int step = 0; step < numSteps; ++step)
    {
        texts.add (ParameterAccess::textFor (parameter, stepValue (step)));
        numbers.push_back (parseNumber (texts[step]));
    }

    // An exact text match, ignoring case, wins before any numeric reading.
    for (int step = 0; step < numSteps; ++step)
        if (texts[step].equalsIgnoreCase (text))
            return accept (stepValue (step));

    // A two-step parameter shown as an off word then an on word is a switch: it takes any of the
    // switch words and nothing else.
    if (numSteps == 2 && isOffWord (texts[0]) && isOnWord (texts[1]))
    {
        if (isOnWord (text))
            return accept (1.0f);

        if (isOffWord (text))
            return accept (0.0f);

        return reject ("\"" + text + "\" is not a switch value (use 0/1, on/off, true/false or yes/no)");
    }

    const auto number = parseNumber (text);
    // The steps count as numeric only if every step's text parses as a number; a single word among
    // them sends the value to the index rules below.
    const bool numericSteps = std::all_of (numbers.begin(), numbers.end(), [] (auto& n) { return n.has_value(); });

    if (numericSteps)
    {
        if (!number)
            return reject ("\"" + text + "\" is not a number (values: " + describeSteps (texts) + ")");

        // The unit to match is taken from the first step's text.
        if (!unitMatches (parameter, *number, numbers[0]->unit))
            return reject ("\"" + text + "\" is not in the parameter's unit (values: " + describeSteps (texts) + ")");

        double lowest = numbers[0]->value;
        double highest = lowest;

        for (int step = 0; step < numSteps; ++step)
        {
            const double stepNumber = numbers[(size_t)step]->value;

            // The tolerance is relative, scaled by the value or by 1 for values below 1 in
            // magnitude, so only float rounding in the printed steps is forgiven.
            if (std::abs (stepNumber - number->value) <= 1.0e-9 * juce::jmax (1.0, std::abs (number->value)))
                return accept (stepValue (step));

            lowest = juce::jmin (lowest, stepNumber);
            highest = juce::jmax (highest, stepNumber);
        }

        // A value below or above every step is out of range; one lying between steps is reported
        // as not one of the values, never rounded to the nearest.
        if (number->value < lowest || number->value > highest)
            return reject (text + " is out of range (" + describeSteps (texts) + ")");

        return reject (text + " is not one of the parameter's values (" + describeSteps (texts) + ")");
    }

    const auto indexText = "an index 0.." + juce::String (numSteps - 1);

    // Only reached when some step text is not a number: a whole number with no unit is then an
    // index. Example: with 3 steps "2" gives 1.0 and "3" is out of range.
    if (number && number->unit.isEmpty() && number->value == std::floor (number->value))
    {
        if (number->value >= 0.0 && number->value < numSteps)
            return accept (stepValue ((int)number->value));

        return reject ("index " + text + " is out of range 0.." + juce::String (numSteps - 1));
    }

    return reject ("\"" + text + "\" is not one of: " + describeSteps (texts) + " (or " + indexText + ")");
}

ParameterAccess::Conversion continuousToNormalised (const juce::AudioProcessorParameter& parameter,
                                                    const juce::String& text)
{
    // The texts at both ends give the range for messages and, when they parse, the bounds for the
    // out-of-range test below.
    const auto lowestText = ParameterAccess::textFor (parameter, 0.0f);
    const auto highestText = ParameterAccess::textFor (parameter, 1.0f);
    const auto range = "(" + lowestText + " .. " + highestText + ")";
    const auto number = parseNumber (text);

    if (!number)
    {
        // A word the parameter itself displays, such as "Off" at one end, reads back as itself.
        const float value = parameter.getValueForText (text);

        // getValueForText may return any value for a word it does not know, so the value is
        // accepted only when its text reads back as the same word.
        if (std::isfinite (value) && ParameterAccess::textFor (parameter, value).equalsIgnoreCase (text))
            return accept (value);

        return reject ("\"" + text + "\" is not a number " + range);
    }

    // The displayed unit comes from the top end's text, such as "dB" from "12.0 dB"; it is empty
    // when that text does not parse.
    const auto displayedUnit = parseNumber (highestText) ? parseNumber (highestText)->unit : juce::String();

    if (!unitMatches (parameter, *number, displayedUnit))
        return reject ("\"" + text + "\" is not in the parameter's unit " + range);

    // Only the digits go to the plug-in, so its conversion never has to strip a unit.
    const float value = parameter.getValueForText (number->digits);

    // A result outside 0..1 or not finite means the plug-in could not convert the digits.
    if (!std::isfinite (value) || value < 0.0f || value > 1.0f)
        return reject ("the plug-in cannot read " + text + " " + range);

    // The text conversion clamps and the plug-in may snap to its steps; reading the
    // value back shows whether either happened. The tolerance only covers float
    // precision, so a value between two displayed steps is refused, not rounded.
    const auto readBackText = ParameterAccess::textFor (parameter, value);
    const auto readBack = parseNumber (readBackText);
    // Example: for 2000 the tolerance is 0.2; for 0.5 it is 0.0001.
    const double tolerance = 1.0e-4 * juce::jmax (1.0, std::abs (number->value));

    // When the read-back text does not parse as a number, the check is skipped and the value is
    // accepted.
    if (readBack && std::abs (readBack->value - number->value) > tolerance)
    {
        const auto lowest = parseNumber (lowestText);
        const auto highest = parseNumber (highestText);
        // With numeric ends the number is outside when it lies beyond either end by more than the
        // tolerance; otherwise a read-back equal to an end's text is taken as clamping.
        const bool outside = (lowest && highest)
                                 ? number->value < juce::jmin (lowest->value, highest->value) - tolerance ||
                                       number->value > juce::jmax (lowest->value, highest->value) + tolerance
                                 : (readBackText == lowestText || readBackText == highestText);

        if (outside)
            return reject (text + " is out of range " + range);

        return reject (text + " is not one of the parameter's steps (the nearest is " + readBackText + ")");
    }

    return accept (value);
}
} // namespace

juce::uint32 ParameterAccess::vst3IdForParameterId (const juce::String& parameterId)
{
    // JUCE's wrapper keeps the hash positive for hosts that cannot handle the top bit.
    return (juce::uint32)parameterId.hashCode() & 0x7fffffffu;
}

juce::uint32 ParameterAccess::vst3IdOf (const juce::AudioProcessorParameter& parameter)
{
    // Only hosted parameters carry an id to read; any other parameter yields 0.
    const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter);

    if (hosted == nullptr)
        return 0;

    // A hosted VST3 parameter's id is its number; a plug-in's own parameter has its string id.
    const auto id = hosted->getParameterID();

    // getLargeIntValue reads all the digits before the cast to 32 bits.
    if (id.isNotEmpty() && id.containsOnly ("0123456789"))
        return (juce::uint32)id.getLargeIntValue();

    return vst3IdForParameterId (id);
}

juce::AudioProcessorParameter* ParameterAccess::find (juce::AudioProcessor& plugin, const juce::String& id)
{
    // First pass: the id is treated as a string id and hashed, and each parameter's VST3 number is
    // compared with that hash.
    const auto wanted = vst3IdForParameterId (id);

    for (auto* parameter : plugin.getParameters())
        if (vst3IdOf (*parameter) == wanted)
            return parameter;

    // Second pass, only for all-digit ids that matched no hash: the id is compared as decimal text
    // with each parameter's number, so "12345" finds the parameter numbered 12345.
    if (id.isNotEmpty() && id.containsOnly ("0123456789"))
        for (auto* parameter : plugin.getParameters())
            if (juce::String (vst3IdOf (*parameter)) == id)
                return parameter;

    return nullptr;
}

bool ParameterAccess::isHidden (const juce::AudioProcessorParameter& parameter)
{
    return !parameter.isAutomatable();
}

ParameterAccess::Conversion ParameterAccess::toNormalised (const juce::AudioProcessorParameter& parameter,
                                                           const juce::String& plainValue)
{
    const auto text = plainValue.trim();

    if (text.isEmpty())
        return reject ("no value given");

    const int numSteps = parameter.getNumSteps();

    // Discrete parameters with fewer than 2 or more than maxListedSteps steps fall through to the
    // continuous reading.
    if (parameter.isDiscrete() && numSteps >= 2 && numSteps <= maxListedSteps)
        return discreteToNormalised (parameter, text);

    return continuousToNormalised (parameter, text);
}

juce::String ParameterAccess::setPlainValue (juce::AudioProcessorParameter& parameter, const juce::String& plainValue)
{
    const auto conversion = toNormalised (parameter, plainValue);

    if (!conversion.ok)
        return conversion.error;

    // Reached only after the whole conversion succeeded; on any error the parameter keeps its
    // value.
    parameter.setValueNotifyingHost (conversion.normalisedValue);
    return {};
}

juce::String ParameterAccess::textFor (const juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    // 256 is the longest text asked of the plug-in.
    return parameter.getText (normalisedValue, 256);
}
} // namespace hosting
