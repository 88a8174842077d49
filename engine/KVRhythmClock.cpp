/*
 * Implements the rhythm clock: eight rhythms tick every 1..16 sixteenths, either from per-sample
 * phases at a tempo (tickFree) or from the sixteenth a host position falls in (tickHostSynced).
 * Each tick of a rhythm routed to a sequencer advances that sequencer's counter by one. A step
 * depends only on the counter, direction, length and sequencer, so seekToPosition can rebuild the
 * counters after a jump by counting routed ticks instead of replaying them. positionsDerived gates
 * that seek: rewind and changes of length or direction clear it, and the next host-synced tick
 * seeks before it compares tick indices.
 */
#include "engine/KVRhythmClock.h"
#include "engine/KVEngineMath.h"

#include <algorithm>
#include <cmath>

namespace
{
// A division outside 1..16 sixteenths acts as the nearest bound wherever a division is read below,
// so free and synced ticking agree on it.
int clampDivision (int division) noexcept
{
    return std::clamp (division, 1, 16);
}

int64_t tickIndexAt (double x, int division) noexcept
{
    // A division of d sixteenths spans d / 4 quarter notes; x = 1.3 quarters with d = 2 gives
    // floor (1.3 / 0.5) = 2.
    return static_cast<int64_t> (std::floor (x / (clampDivision (division) * 0.25)));
}

// floor (n / d) for d > 0.
int64_t floorDivide (int64_t n, int64_t d) noexcept
{
    const int64_t q = n / d;
    // C++ division truncates toward zero, so a negative n with a remainder steps one lower: -5 / 4
    // gives q = -1, remainder -1, result -2.
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// tickIndexAt (x, division) from the sixteenth floor (4 x), for |x| <= positionLimit (1e12). The
// division by d / 4 is the division of 4 x (exact) by d, and a rounded quotient of a double
// by an integer of at most 16 never reaches the integer just above it, so its floor is
// floor (4 x / d) = floor (floor (4 x) / d).
int64_t tickIndexInSixteenth (int64_t sixteenth, int division) noexcept
{
    return floorDivide (sixteenth, clampDivision (division));
}

// The random direction feeds this the counter plus a per-sequencer key, so a counter always maps
// to the same step and a seek can rebuild it.
uint64_t splitMix64 (uint64_t z) noexcept
{
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z;
}

int64_t greatestCommonDivisor (int64_t a, int64_t b) noexcept
{
    // Binary (Stein's) algorithm; both inputs are positive here.
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    int shift = 0;
    while (((a | b) & 1) == 0)
    {
        a >>= 1;
        b >>= 1;
        ++shift;
    }
    while ((a & 1) == 0)
        a >>= 1;
    do
    {
        while ((b & 1) == 0)
            b >>= 1;
        if (a > b)
            std::swap (a, b);
        b -= a;
    } while (b != 0);
    return a << shift;
}
} // namespace

void KVRhythmClock::prepare (double newSampleRate) noexcept
{
    sampleRate = safeSampleRate (newSampleRate);
    // Makes the next tickFree recompute its phase increments, since a clamped tempo is never -1.
    incrementBpm = -1.0;
}

int KVRhythmClock::computeStepIndex (int direction, int64_t counter, int length, int sequencer) noexcept
{
    // A negative counter acts as 0 and a length above maxLength as maxLength; a length of 1 or
    // less gives step 0, which also keeps the pendulum's period above 0.
    const int64_t c = std::max<int64_t> (counter, 0);
    const int64_t len = std::min (length, maxLength);
    if (len <= 1)
        return 0;

    switch (direction)
    {
    case forward:
        return static_cast<int> (c % len);
    case reverse:
        return static_cast<int> (len - 1 - (c % len));
    case pendulum:
    {
        // The pendulum turns without repeating its ends: length 4 has period 6, and m = 0..5 gives
        // steps 0, 1, 2, 3, 2, 1.
        const int64_t m = c % (2 * len - 2);
        return static_cast<int> (m < len ? m : 2 * len - 2 - m);
    }
    case random:
    {
        const uint64_t key = randomKeys[sequencer == 1 ? 1 : 0];
        return static_cast<int> (splitMix64 (static_cast<uint64_t> (c) + key) % static_cast<uint64_t> (len));
    }
    default:
        return 0;
    }
}

int64_t KVRhythmClock::countRoutedTicks (int64_t sixteenthIndex, const Divisions& divisions,
                                         const Routing& routed) noexcept
{
    if (sixteenthIndex < 0)
        return 0;

    int64_t total = 0;
    // Inclusion-exclusion over the 255 non-empty subsets of rhythms: a subset holding an unrouted
    // rhythm is skipped, each other subset counts the sixteenths 0..sixteenthIndex divisible by
    // the lcm of its divisions, odd subsets add and even ones subtract. The total is how many of
    // those sixteenths tick at least one routed rhythm: routed divisions 2 and 3 up to sixteenth 5
    // give 3 (0, 2, 4) + 2 (0, 3) - 1 (0) = 4.
    for (int mask = 1; mask < 256; ++mask)
    {
        int64_t multiple = 1;
        int members = 0;
        bool allRouted = true;
        for (int k = 0; k < numRhythms && allRouted; ++k)
        {
            if ((mask & (1 << k)) == 0)
                continue;
            if (!routed[(size_t)k])
            {
                allRouted = false;
                break;
            }
            const int64_t d = clampDivision (divisions[(size_t)k]);
            // The lcm divides before it multiplies; the lcm of all of 1..16 is 720720, far inside
            // int64.
            multiple = multiple / greatestCommonDivisor (multiple, d) * d;
            ++members;
        }
        if (!allRouted)
            continue;
        // The +1 counts sixteenth 0 itself, a multiple of every lcm.
        const int64_t ticks = sixteenthIndex / multiple + 1;
        total += (members % 2 == 1) ? ticks : -ticks;
    }
    return std::max<int64_t> (total, 0);
}

int KVRhythmClock::shortestRoutedDivision (const Divisions& divisions, const Routing& toSeq1,
                                           const Routing& toSeq2) noexcept
{
    int shortest = std::min (16, clampDivision (divisions[0]));
    for (size_t k = 0; k < (size_t)numRhythms; ++k)
        if (toSeq1[k] || toSeq2[k])
            shortest = std::min (shortest, clampDivision (divisions[k]));
    return shortest;
}

void KVRhythmClock::refreshSteps() noexcept
{
    for (int s = 0; s < 2; ++s)
    {
        const auto i = (size_t)s;
        // stepCounter holds how many advances were taken, so the step shown is that of counter
        // stepCounter - 1, or of counter 0 while unstarted.
        const int64_t counter = sequenceStarted[i] && stepCounter[i] > 0 ? stepCounter[i] - 1 : 0;
        currentStep[i] = computeStepIndex (sequenceDirection[i], counter, sequenceLength[i], s);
    }
}

void KVRhythmClock::setSequenceLengths (int length1, int length2) noexcept
{
    const std::array<int, 2> lengths{std::clamp (length1, 1, maxLength), std::clamp (length2, 1, maxLength)};
    // The next host-synced tick then re-derives counters and steps from the position through a
    // seek.
    if (lengths != sequenceLength)
        positionsDerived = false;
    sequenceLength = lengths;
    refreshSteps();
}

void KVRhythmClock::setSequenceDirections (int direction1, int direction2) noexcept
{
    const std::array<int, 2> directions{std::clamp (direction1, 0, 3), std::clamp (direction2, 0, 3)};
    if (directions != sequenceDirection)
        positionsDerived = false;
    sequenceDirection = directions;
    refreshSteps();
}

void KVRhythmClock::rewind() noexcept
{
    rhythmPhases.fill (0.0);
    rhythmTickIndices.fill (0);
    stepCounter.fill (0);
    sequenceStarted.fill (false);
    for (int s = 0; s < 2; ++s)
        currentStep[(size_t)s] = computeStepIndex (sequenceDirection[(size_t)s], 0, sequenceLength[(size_t)s], s);
    positionsDerived = false;
    indicesFollowSixteenth = false;
}

KVClockTick KVRhythmClock::startTick() const noexcept
{
    KVClockTick tick;
    tick.seq1Step = currentStep[0];
    tick.seq2Step = currentStep[1];
    return tick;
}

void KVRhythmClock::advanceSequencers (bool advanceSeq1, bool advanceSeq2, KVClockTick& tick) noexcept
{
    const bool advance[2] = {advanceSeq1, advanceSeq2};
    for (int s = 0; s < 2; ++s)
    {
        if (!advance[s])
            continue;
        const auto i = (size_t)s;
        // An unstarted sequencer plays counter 0; otherwise the advance plays stepCounter and
        // stores one more, so from 4 it plays counter 4 and stores 5.
        const int64_t c = sequenceStarted[i] ? stepCounter[i] : 0;
        sequenceStarted[i] = true;
        stepCounter[i] = c + 1;
        currentStep[i] = computeStepIndex (sequenceDirection[i], c, sequenceLength[i], s);
    }
    if (advanceSeq1)
    {
        tick.seq1Advanced = true;
        tick.seq1Step = currentStep[0];
    }
    if (advanceSeq2)
    {
        tick.seq2Advanced = true;
        tick.seq2Step = currentStep[1];
    }
    tick.anyAdvanced = tick.seq1Advanced || tick.seq2Advanced;
}

KVClockTick KVRhythmClock::tickFree (bool running, double bpm, const Divisions& divisions, const Routing& toSeq1,
                                     const Routing& toSeq2) noexcept
{
    auto tick = startTick();
    if (!running)
        return tick;

    const double tempo = clampTempo (bpm, 20.0, 3000.0);
    if (tempo != incrementBpm || sampleRate != incrementSampleRate || divisions != incrementDivisions)
    {
        // 120 BPM is 8 sixteenths a second; a rhythm of division 2 at 48000 Hz gains 8 / 2 /
        // 48000, about 8.3e-5, per sample.
        const double sixteenthsPerSecond = tempo / 60.0 * 4.0;
        for (size_t k = 0; k < (size_t)numRhythms; ++k)
            phaseIncrements[k] = sixteenthsPerSecond / clampDivision (divisions[k]) / sampleRate;
        incrementBpm = tempo;
        incrementSampleRate = sampleRate;
        incrementDivisions = divisions;
    }

    bool advance1 = false, advance2 = false;
    for (size_t k = 0; k < (size_t)numRhythms; ++k)
    {
        rhythmPhases[k] += phaseIncrements[k];
        if (rhythmPhases[k] >= 1.0)
        {
            // Only the fraction is kept, so an increment of 1 or more (high tempo, very low sample
            // rate) still gives one tick per call for that rhythm.
            rhythmPhases[k] -= std::floor (rhythmPhases[k]);
            tick.rhythmTicked[k] = true;
            advance1 = advance1 || toSeq1[k];
            advance2 = advance2 || toSeq2[k];
        }
    }
    advanceSequencers (advance1, advance2, tick);
    return tick;
}

KVClockTick KVRhythmClock::tickHostSynced (double positionInQuarters, const Divisions& divisions, const Routing& toSeq1,
                                           const Routing& toSeq2) noexcept
{
    // A position that is not a number cannot be followed: nothing advances.
    if (std::isnan (positionInQuarters))
        return startTick();

    const double position = std::clamp (positionInQuarters, -positionLimit, positionLimit);
    if (!positionsDerived)
        seekToPosition (position, divisions, toSeq1, toSeq2);

    auto tick = startTick();
    // The tick indices depend on the position only through its sixteenth, so between two
    // sixteenth boundaries (thousands of samples) nothing can tick.
    const int64_t sixteenth = sixteenthAt (position);
    if (indicesFollowSixteenth && sixteenth == indicesSixteenth && sameDivisions (divisions, indicesDivisions))
        return tick;
    bool advance1 = false, advance2 = false;
    for (size_t k = 0; k < (size_t)numRhythms; ++k)
    {
        const int64_t index = tickIndexInSixteenth (sixteenth, divisions[k]);
        // A change of index in either direction is a tick, so a host jump counts as one tick per
        // rhythm whose index it changes.
        if (index != rhythmTickIndices[k])
        {
            rhythmTickIndices[k] = index;
            tick.rhythmTicked[k] = true;
            advance1 = advance1 || toSeq1[k];
            advance2 = advance2 || toSeq2[k];
        }
    }
    indicesFollowSixteenth = true;
    indicesSixteenth = sixteenth;
    indicesDivisions = divisions;
    advanceSequencers (advance1, advance2, tick);
    return tick;
}

void KVRhythmClock::seekToPosition (double positionInQuarters, const Divisions& divisions, const Routing& toSeq1,
                                    const Routing& toSeq2) noexcept
{
    const double position =
        std::isnan (positionInQuarters) ? 0.0 : std::clamp (positionInQuarters, -positionLimit, positionLimit);
    // Indices are taken just before the position, so the synced tick at the position itself ticks
    // a rhythm whose boundary falls on it. Seeking to 1.0 quarter: rhythm 1 (division 1) gets
    // index 3, sixteenth 3 counts four routed ticks and shows counter 3; the synced tick at 1.0
    // then finds sixteenth 4, ticks and plays counter 4.
    const double x = position - 1e-9;
    for (size_t k = 0; k < (size_t)numRhythms; ++k)
        rhythmTickIndices[k] = tickIndexAt (x, divisions[k]);
    // The cached sixteenth no longer describes these indices, so the next synced tick compares
    // them.
    indicesFollowSixteenth = false;

    const auto sixteenth = static_cast<int64_t> (std::floor (4.0 * x));
    const int64_t counts[2] = {countRoutedTicks (sixteenth, divisions, toSeq1),
                               countRoutedTicks (sixteenth, divisions, toSeq2)};
    for (int s = 0; s < 2; ++s)
    {
        const auto i = (size_t)s;
        stepCounter[i] = counts[s];
        sequenceStarted[i] = counts[s] > 0;
        currentStep[i] =
            computeStepIndex (sequenceDirection[i], std::max<int64_t> (counts[s] - 1, 0), sequenceLength[i], s);
    }
    positionsDerived = true;
}

std::array<bool, 2> KVRhythmClock::advanceManually (bool advanceSeq1, bool advanceSeq2) noexcept
{
    const std::array<bool, 2> advance{advanceSeq1, advanceSeq2};
    for (int s = 0; s < 2; ++s)
    {
        const auto i = (size_t)s;
        if (!advance[i])
            continue;
        int64_t c = stepCounter[i];
        if (!sequenceStarted[i])
        {
            // A press out of a rewind plays counter 1, not 0, and stores 2.
            c = 1;
            sequenceStarted[i] = true;
        }
        stepCounter[i] = c + 1;
        currentStep[i] = computeStepIndex (sequenceDirection[i], c, sequenceLength[i], s);
    }
    return advance;
}
