/*
 * Checks that processBlock makes no heap, lock or wait calls. A first test shows the probes do see
 * known allocations and locks. A long seeded run then drives MIDI, random parameter automation,
 * editor requests and a play head that jumps, stops and pre-rolls. Probe counts are taken only
 * around each processBlock call and summed. The static asserts require the atomic types used for
 * shared state to be lock-free, since otherwise the library could implement them with hidden
 * locks.
 */
#include <gtest/gtest.h>

#include "RealtimeProbes.h"
#include "processor/KVQuorbelAudioProcessor.h"

#include <mutex>
#include <vector>

static_assert (std::atomic<float>::is_always_lock_free);
static_assert (std::atomic<double>::is_always_lock_free);
static_assert (std::atomic<int32_t>::is_always_lock_free);
static_assert (std::atomic<bool>::is_always_lock_free);

namespace
{
// Returns whatever position the test stored last; the test rewrites it before every block.
class JumpingPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

// Linear search by parameter ID; returns null for an unknown ID, and the callers below dereference
// the result directly.
juce::RangedAudioParameter* parameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ranged != nullptr && ranged->getParameterID() == id)
            return ranged;
    return nullptr;
}
} // namespace

// Keeps the compiler from eliding the probe's own allocations.
void* volatile escaped = nullptr;

TEST (RealtimeProbe, SeesAllocationsAndLocks)
{
    std::mutex mutex;
    realtime_probe::begin();
    auto* allocated = new std::vector<int> (100);
    escaped = allocated;
    delete allocated;
    void* raw = std::malloc (16);
    escaped = raw;
    std::free (raw);
    {
        std::lock_guard<std::mutex> lock (mutex);
    }
    {
        const juce::CriticalSection section;
        const juce::ScopedLock lock (section);
    }
    const auto counts = realtime_probe::end();
    // Lower bounds only: the vector object and its element storage plus the malloc give at least 3
    // allocations, and the std::mutex and the CriticalSection give at least 2 locks.
    EXPECT_GE (counts.allocations, 3u);
    EXPECT_GE (counts.deallocations, 3u);
    EXPECT_GE (counts.locks, 2u);
}

// Every block of a long run with MIDI (notes, controllers, a system-exclusive message),
// the sequencer on a jumping, stopping and pre-rolling host, parameter automation,
// engine resets and the editor's requests: processBlock allocates, frees, locks and
// waits on nothing.
TEST (RealtimeSafety, ProcessBlockNeverAllocatesLocksOrWaits)
{
    KVQuorbelAudioProcessor processor;
    JumpingPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 1024);

    // The storage is allocated once; each block wraps its channel pointers in a non-owning buffer
    // of n samples.
    juce::AudioBuffer<float> storage (2, 1024);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    // The fixed seed makes the run repeat exactly.
    juce::Random random (77);
    auto& parameters = processor.getParameters();
    const juce::uint8 sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF7};

    for (auto* cable : {"patch1_source", "patch2_source"})
        parameter (processor, cable)->setValueNotifyingHost (0.9f);
    parameter (processor, "trig_flam")->setValueNotifyingHost (1.0f);

    realtime_probe::Counts total;
    double ppq = -1.0;
    for (int block = 0; block < 3000; ++block)
    {
        // nextInt(1024) gives 0 to 1023, so n ranges over 1 to 1024, never past the block size
        // given to prepareToPlay.
        const int n = 1 + random.nextInt (1024);
        float* channels[2] = {storage.getWritePointer (0), storage.getWritePointer (1)};
        juce::AudioBuffer<float> buffer (channels, 2, n);

        midi.clear();
        // Zero to three channel events per block, each at a random offset inside the block.
        for (int e = random.nextInt (4); --e >= 0;)
        {
            const int at = random.nextInt (n);
            const juce::uint8 note = (juce::uint8)random.nextInt (128);
            const juce::uint8 events[][3] = {{0x90, note, 100}, {0x80, note, 0}, {0xB0, 1, 64}, {0xB0, 123, 0}};
            midi.addEvent (events[random.nextInt (4)], 3, at);
        }
        if (block % 97 == 0)
            midi.addEvent (sysex, (int)sizeof (sysex), 0);

        for (int k = 0; k < 4; ++k)
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
        // Sync is off for blocks 450 to 499 of every 500.
        parameter (processor, "daw_sync")->setValueNotifyingHost (block % 500 < 450 ? 1.0f : 0.0f);
        parameter (processor, "manual_play")->setValueNotifyingHost (1.0f);

        if (block % 211 == 0)
            processor.getSnapshot().engineResetRequest.exchange (true);
        if (block % 53 == 0)
            processor.getSnapshot().requestSeq1Advance();
        if (block % 71 == 0)
            processor.getSnapshot().requestSequencerRestart();

        // The host plays, loops back, stops and pre-rolls.
        const bool playing = block % 300 < 280;
        // Block 0 and every 150th block jump to -2 quarters (pre-roll); the other multiples of 40
        // jump to a random position from 0 to 16.
        if (block % 150 == 0)
            ppq = -2.0;
        else if (block % 40 == 0)
            ppq = random.nextDouble() * 16.0;
        playHead.position = {};
        playHead.position.setIsPlaying (playing);
        playHead.position.setBpm (60.0 + random.nextInt (3) * 60.0);
        playHead.position.setPpqPosition (ppq);
        // Advances at 2 quarters per second, i.e. 120 BPM, whatever tempo was reported: with n =
        // 480, ppq grows by 0.02.
        if (playing)
            ppq += n / 48000.0 * 2.0;

        // Only processBlock is probed, so the harness's own work between blocks is never counted.
        realtime_probe::begin();
        processor.processBlock (buffer, midi);
        const auto counts = realtime_probe::end();
        total.allocations += counts.allocations;
        total.deallocations += counts.deallocations;
        total.locks += counts.locks;
        total.waits += counts.waits;
    }

    EXPECT_EQ (total.allocations, 0u);
    EXPECT_EQ (total.deallocations, 0u);
    EXPECT_EQ (total.locks, 0u);
    EXPECT_EQ (total.waits, 0u);
    // The play head is destroyed before the processor, so it is detached first.
    processor.setPlayHead (nullptr);
}
