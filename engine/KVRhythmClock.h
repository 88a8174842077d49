#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The result of one clock tick: which rhythms ticked, which sequencers advanced,
// and the sequencers' current steps after the tick.
struct KVClockTick
{
    std::array<bool, 8> rhythmTicked{};
    bool seq1Advanced = false;
    bool seq2Advanced = false;
    bool anyAdvanced = false;
    int seq1Step = 0;
    int seq2Step = 0;
};

// Turns time into sequencer steps: eight rhythm generators, each ticking every N
// sixteenth notes, drive the positions of two step sequencers through a routing
// table. Runs free on its own phases at a tempo, or follows a host position in
// quarter notes (with a seek that rebuilds the positions after a jump).
// It knows nothing of what a step plays; that is the step trigger's job.
struct KVRhythmClock
{
    using Divisions = std::array<int, 8>;
    using Routing = std::array<bool, 8>;

    static constexpr int numRhythms = 8;
    static constexpr int maxLength = 8;
    static constexpr uint64_t randomKeys[2] = {0x9E3779BA228BAD81ull, 0x9E3779BA474BBAB9ull};

    // What the engine runs on: rhythm n divides by n sixteenths, only rhythm 1 is
    // routed, to both sequencers, so both advance on every sixteenth note.
    static constexpr Divisions fixedDivisions{1, 2, 3, 4, 5, 6, 7, 8};
    static constexpr Routing fixedToSeq1{true, false, false, false, false, false, false, false};
    static constexpr Routing fixedToSeq2{true, false, false, false, false, false, false, false};

    enum Direction
    {
        forward = 0,
        reverse = 1,
        pendulum = 2,
        random = 3
    };

    double sampleRate = 44100.0;
    std::array<double, 8> rhythmPhases{};
    std::array<int64_t, 8> rhythmTickIndices{};
    bool positionsDerived = false;
    std::array<int, 2> currentStep{};
    std::array<int, 2> sequenceLength{8, 8};
    std::array<int, 2> sequenceDirection{};
    std::array<bool, 2> sequenceStarted{};
    std::array<int64_t, 2> stepCounter{};

    void prepare (double newSampleRate) noexcept;

    static int computeStepIndex (int direction, int64_t counter, int length, int sequencer) noexcept;
    static int64_t countRoutedTicks (int64_t sixteenthIndex, const Divisions& divisions,
                                     const Routing& routed) noexcept;
    // The gate length of a manual advance, in sixteenths: the shortest of 16, rhythm 1's
    // division and the divisions of every rhythm routed to either sequencer.
    static int shortestRoutedDivision (const Divisions& divisions, const Routing& toSeq1,
                                       const Routing& toSeq2) noexcept;

    void refreshSteps() noexcept;
    void setSequenceLengths (int length1, int length2) noexcept;
    void setSequenceDirections (int direction1, int direction2) noexcept;
    void rewind() noexcept;

    KVClockTick tickFree (bool running, double bpm, const Divisions& divisions, const Routing& toSeq1,
                          const Routing& toSeq2) noexcept;
    KVClockTick tickHostSynced (double positionInQuarters, const Divisions& divisions, const Routing& toSeq1,
                                const Routing& toSeq2) noexcept;
    void seekToPosition (double positionInQuarters, const Divisions& divisions, const Routing& toSeq1,
                         const Routing& toSeq2) noexcept;

    // Whether tickHostSynced at this position would change nothing and report no tick: the
    // tick indices depend on the position only through its sixteenth, so between two sixteenth
    // boundaries (thousands of samples) nothing can tick. The render loop asks this first.
    bool ticksNothingAt (double positionInQuarters, const Divisions& divisions) const noexcept
    {
        return positionsDerived && indicesFollowSixteenth && positionInQuarters == positionInQuarters &&
               sixteenthAt (positionInQuarters) == indicesSixteenth && sameDivisions (divisions, indicesDivisions);
    }

    // One press of a sequencer's "NEXT" button (both when both were pressed).
    // Returns which sequencers advanced; a press out of a rewind goes to the second step.
    std::array<bool, 2> advanceManually (bool advanceSeq1, bool advanceSeq2) noexcept;

    void advanceSequencers (bool advanceSeq1, bool advanceSeq2, KVClockTick& tick) noexcept;

private:
    KVClockTick startTick() const noexcept;

    // Positions beyond this many quarter notes (millions of years of music) are held there, so
    // the conversion to a tick index can never overflow.
    static constexpr double positionLimit = 1.0e12;

    // The sixteenth a host position (not NaN) falls in, as a synced tick counts it: its
    // boundaries sit 1e-10 quarter notes early.
    static int64_t sixteenthAt (double positionInQuarters) noexcept
    {
        const double position = positionInQuarters < -positionLimit
                                    ? -positionLimit
                                    : (positionLimit < positionInQuarters ? positionLimit : positionInQuarters);
        const double x = 4.0 * (position + 1e-10);
        // floor (x) for |x| < 2^63, without a library call.
        const auto truncated = static_cast<int64_t> (x);
        return static_cast<double> (truncated) > x ? truncated - 1 : truncated;
    }

    // The two tables are equal (std::array's == calls memcmp, and this runs every sample).
    static bool sameDivisions (const Divisions& a, const Divisions& b) noexcept
    {
        bool same = true;
        for (std::size_t k = 0; k < a.size(); ++k)
            same = same && a[k] == b[k];
        return same;
    }

    // Whether rhythmTickIndices are those of indicesSixteenth and indicesDivisions (set by a
    // host-synced tick, cleared by a seek and a rewind): then a tick in the same sixteenth
    // changes nothing.
    bool indicesFollowSixteenth = false;
    int64_t indicesSixteenth = 0;
    Divisions indicesDivisions{};

    // Per-sample phase increments, recomputed only when the tempo or a division changes.
    double incrementBpm = -1.0;
    double incrementSampleRate = 0.0;
    Divisions incrementDivisions{};
    std::array<double, 8> phaseIncrements{};
};
