// The state blob through the processor: what a fresh instance and the init patch write, round
// trips of random settings, short and damaged data, and loads racing the audio thread's pull.

#include "StateLayoutTable.h"
#include "processor/KVQuorbelAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

namespace
{
// Parameters a load sets from other values: SEQ2 follows SEQ1, and three effects are held off.
const std::set<std::string> derivedParameters{"seq2_length", "seq2_direction", "trig_repeat", "trig_burst",
                                              "trig_echo"};

// Serialises the processor's current state through getStateInformation into a new block.
juce::MemoryBlock stateOf (KVQuorbelAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// Passes only the first size bytes, so a test can hand over a blob cut short of its full length.
void load (KVQuorbelAudioProcessor& processor, const juce::MemoryBlock& blob, size_t size)
{
    processor.setStateInformation (blob.getData(), (int)size);
}

// Encodes the fields into a complete blob and loads all of it.
void load (KVQuorbelAudioProcessor& processor, const KVStateFields& fields)
{
    juce::MemoryBlock blob;
    KVProcessorState::encode (fields, blob);
    load (processor, blob, blob.getSize());
}

// Assumes every parameter is an AudioProcessorParameterWithID; its paramID is what the layout
// table calls a field.
std::string idOf (const juce::AudioProcessorParameter* parameter)
{
    return static_cast<const juce::AudioProcessorParameterWithID*> (parameter)->paramID.toStdString();
}

// Every parameter at a random place in its range, as host automation could leave it, the loop
// buffers filled (the one way they are set from outside is a load) and a name set. Returns the
// normalised value the host left in each parameter, in host order.
std::vector<float> randomise (KVQuorbelAudioProcessor& processor, juce::Random& random)
{
    // Running the random normalised value through the parameter's range and back snaps it to a
    // value the parameter can hold, so the recorded host value matches what the parameter stores.
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = static_cast<juce::RangedAudioParameter*> (parameter);
        ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (random.nextFloat())));
    }

    // Valid settings only: the LFO cables are held off and a range pair is loaded whole or not at all.
    const auto setPlain = [&processor] (const juce::String& id, float value)
    {
        auto* parameter = processor.parameterMap.at (id.toStdString());
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    // For slots 1..8, a source index in 12..15 (index - 12 in 0..3) is replaced by 11, and a
    // destination in 20..23 by 19.
    for (int n = 1; n <= 8; ++n)
    {
        if (juce::isPositiveAndBelow (processor.parameterFor<KVParam::patchSource> (n - 1)->getIndex() - 12, 4))
            setPlain ("patch" + juce::String (n) + "_source", 11.0f);
        if (juce::isPositiveAndBelow (processor.parameterFor<KVParam::patchDestination> (n - 1)->getIndex() - 20, 4))
            setPlain ("patch" + juce::String (n) + "_destination", 19.0f);
    }
    // juce's nextInt(Range) excludes the end, so noteMin is -60..58 and the max lies above it, up
    // to 60; a noteMin of 58 allows 59 or 60. Velocities work the same way: min is 1..126 and max
    // lies above it, up to 127.
    const auto noteMin = random.nextInt ({-60, 59});
    setPlain ("seq_note_min", (float)noteMin);
    setPlain ("seq_note_max", (float)random.nextInt ({noteMin + 1, 61}));
    const auto velocityMin = random.nextInt ({1, 127});
    setPlain ("seq_velocity_min", (float)velocityMin);
    setPlain ("seq_velocity_max", (float)random.nextInt ({velocityMin + 1, 128}));

    // Read before the pull and the load, so the round trip is later checked against what the host
    // set.
    std::vector<float> hostValues;
    for (const auto* parameter : processor.getParameters())
        hostValues.push_back (parameter->getValue());

    // The loops are loaded over what the pull took in from the parameters; a parameter the pull
    // missed is reset by the load, which the round trip then sees against the host's value.
    processor.pullParameterSnapshot();
    // Captured after the pull so the blob carries the randomised parameters; each loop value falls
    // in [-1, 1).
    auto withLoops = KVProcessorState::capture (processor);
    for (size_t k = 0; k < 8; ++k)
    {
        withLoops.shLoopBuffer[k] = random.nextFloat() * 2.0f - 1.0f;
        withLoops.sh2LoopBuffer[k] = random.nextFloat() * 2.0f - 1.0f;
    }
    juce::MemoryBlock blob;
    KVProcessorState::encode (withLoops, blob);
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
    // The name combines a random number with a UTF-8 suffix whose bytes are above 0x7F, so the
    // name bytes in the blob aren't plain ASCII.
    processor.setCurrentPresetName ("Random " + juce::String (random.nextInt (1000)) +
                                    juce::String (juce::CharPointer_UTF8 (" \xc3\xa9")));
    return hostValues;
}

// A field with a parameter may snap to its grid, so the allowance is just over half a step: an
// interval of 0.01 gives 0.0051. A field with no parameter, or with interval 0, gets a relative
// 2e-6 with a floor of 1, for example 2e-6 at 0.5 and 2e-3 at 1000.
double fieldTolerance (KVQuorbelAudioProcessor& processor, const std::string& field, double expected)
{
    const auto found = processor.parameterMap.find (field);
    const auto interval = found != processor.parameterMap.end() ? found->second->getNormalisableRange().interval : 0.0f;
    return std::max ((double)interval * 0.51, 2.0e-6 * std::max (1.0, std::abs (expected)));
}

// Resets every request flag so a later check sees only requests raised by the code under test.
void clearRequests (KVQuorbelAudioProcessor& processor)
{
    processor.getSnapshot().engineResetRequest.exchange (false);
    processor.getSnapshot().sequencerRestartRequest.exchange (false);
    for (auto& link : processor.getSnapshot().sampleHold)
    {
        link.captureRequest.exchange (false);
        link.restartRequest.exchange (false);
    }
}
} // namespace

// A fresh instance has an empty name, so the blob is the fixed part plus one terminator byte.
// Every row must equal the fresh column within a relative 2e-6.
TEST (StateBlob, FreshInstanceWritesTheTablesFreshColumn)
{
    const auto fixed = (size_t)fixedBlobBytes();
    KVQuorbelAudioProcessor processor;
    const auto blob = stateOf (processor);
    ASSERT_EQ (blob.getSize(), fixed + 1);
    for (const auto& row : stateLayout())
    {
        const auto expected = tableValue (row.fresh);
        EXPECT_NEAR (readBlobField (blob, row), expected, 2.0e-6 * std::max (1.0, std::abs (expected))) << row.field;
    }
    EXPECT_EQ (static_cast<const char*> (blob.getData())[fixed], 0) << "an empty name is its terminator alone";
}

// The init patch is applied over random settings and raised sample and hold requests. The name
// "Keep me" is 7 characters plus its terminator, hence fixed + 8.
TEST (StateBlob, InitPatchWritesTheTablesInitColumnAndKeepsTheName)
{
    const auto fixed = (size_t)fixedBlobBytes();
    KVQuorbelAudioProcessor processor;
    juce::Random random (7);
    randomise (processor, random);
    processor.setCurrentPresetName ("Keep me");
    processor.getSnapshot().sampleHold[0].captureRequest.exchange (true);
    processor.getSnapshot().sampleHold[1].restartRequest.exchange (true);

    processor.loadInitPatch();

    const auto blob = stateOf (processor);
    ASSERT_EQ (blob.getSize(), fixed + 8u);
    for (const auto& row : stateLayout())
    {
        const auto expected = tableValue (row.init);
        EXPECT_NEAR (readBlobField (blob, row), expected, 2.0e-6 * std::max (1.0, std::abs (expected))) << row.field;
    }
    EXPECT_EQ (processor.getCurrentPresetName(), "Keep me");
    // Besides the init column values, the init patch asks for an engine reset and a sequencer
    // restart, and every SEQ2 step velocity reads 100.
    EXPECT_TRUE (processor.getSnapshot().engineResetRequest.load());
    EXPECT_TRUE (processor.getSnapshot().sequencerRestartRequest.load());
    for (int step = 0; step < 8; ++step)
        EXPECT_EQ (processor.getSnapshot().getSeq2StepVelocity (step), 100) << step;
}

TEST (StateBlob, InitPatchIsOneGesturedEditPerParameterEndingWithDawSync)
{
    // Records parameter indices from the listener callbacks in the order they arrive.
    struct GestureLog : juce::AudioProcessorListener
    {
        std::vector<int> begins, ends, changes;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            changes.push_back (index);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            begins.push_back (index);
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            ends.push_back (index);
        }
    };

    KVQuorbelAudioProcessor processor;
    GestureLog log;
    processor.addListener (&log);
    processor.loadInitPatch();
    processor.removeListener (&log);

    const auto parameters = processor.getParameters();
    // Exactly numParameters gestures, each with one change and one end in the same order as the
    // begins. Every parameter appears once, starting at scale_root and ending with daw_sync.
    ASSERT_EQ (log.begins.size(), static_cast<size_t> (numParameters));
    EXPECT_EQ (log.ends, log.begins);
    EXPECT_EQ (log.changes, log.begins);
    EXPECT_EQ (std::set<int> (log.begins.begin(), log.begins.end()).size(), static_cast<size_t> (numParameters))
        << "each parameter once";
    EXPECT_EQ (idOf (parameters[log.begins.front()]), "scale_root");
    EXPECT_EQ (idOf (parameters[log.begins.back()]), "daw_sync");
}

TEST (StateBlob, InitPatchEmptiesBothLoopsAndClearsTheirRequests)
{
    // Seeds whose loop lengths are 8 steps already and seeds whose are not.
    for (int seed = 11; seed <= 18; ++seed)
    {
        KVQuorbelAudioProcessor processor;
        juce::Random random (seed);
        randomise (processor, random);
        // The randomised loop buffer must be non-zero, or emptying it would go unseen.
        ASSERT_NE (KVProcessorState::capture (processor).shLoopBuffer, decltype (KVStateFields::shLoopBuffer){});
        // Lengths are read before the init patch, because whether a restart is expected depends on
        // them.
        const int lengthsBefore[] = {processor.getSnapshot().getShLoopLength(),
                                     processor.getSnapshot().getSh2LoopLength()};
        processor.loadInitPatch();
        const auto fields = KVProcessorState::capture (processor);
        for (size_t k = 0; k < 8; ++k)
        {
            EXPECT_EQ (fields.shLoopBuffer[k], 0.0f) << "seed " << seed;
            EXPECT_EQ (fields.sh2LoopBuffer[k], 0.0f) << "seed " << seed;
        }
        // Cleared as each loop is emptied; the closing pull then asks for a restart only where
        // the loop length changed to 8 steps.
        for (size_t source = 0; source < 2; ++source)
        {
            const auto& link = processor.getSnapshot().sampleHold[source];
            EXPECT_FALSE (link.captureRequest.load()) << "seed " << seed << ", source " << source;
            EXPECT_EQ (link.restartRequest.load(), lengthsBefore[source] != 8)
                << "seed " << seed << ", source " << source;
        }
        EXPECT_FALSE (processor.getSnapshot().getShLoop());
        EXPECT_FALSE (processor.getSnapshot().getSh2Loop());
        EXPECT_EQ (processor.getSnapshot().getShLoopLength(), 8);
        EXPECT_EQ (processor.getSnapshot().getSh2LoopLength(), 8);
    }
}

TEST (StateBlob, RandomSettingsSurviveTheRoundTrip)
{
    const auto fixed = (size_t)fixedBlobBytes();
    // Twenty seeds each randomise a source, save it, and load the blob into a new instance.
    for (int seed = 1; seed <= 20; ++seed)
    {
        juce::Random random (seed);
        KVQuorbelAudioProcessor source;
        const auto hostValues = randomise (source, random);
        const auto blob = stateOf (source);

        KVQuorbelAudioProcessor copy;
        load (copy, blob, blob.getSize());

        const auto sourceParameters = source.getParameters();
        const auto copyParameters = copy.getParameters();
        ASSERT_EQ (hostValues.size(), (size_t)copyParameters.size());
        // The derived SEQ2 and trig parameters are skipped here and checked below: SEQ2 follows
        // the source's SEQ1, and every trig effect loads off.
        for (int i = 0; i < sourceParameters.size(); ++i)
            if (derivedParameters.count (idOf (sourceParameters[i])) == 0)
            {
                // Against what the host set, not only against the source: a value the pull never
                // took in would be lost in both.
                const auto* ranged = static_cast<const juce::RangedAudioParameter*> (copyParameters[i]);
                EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (copyParameters[i]->getValue()),
                                 ranged->convertFrom0to1 (hostValues[(size_t)i]))
                    << "seed " << seed << ", " << idOf (sourceParameters[i]);
                EXPECT_FLOAT_EQ (copyParameters[i]->getValue(), sourceParameters[i]->getValue())
                    << "seed " << seed << ", " << idOf (sourceParameters[i]);
            }

        EXPECT_EQ (copy.getSnapshot().getSeq2Length(), source.getSnapshot().getSeq1Length());
        EXPECT_EQ (copy.parameterFor<KVParam::seq2Length>()->get(), source.getSnapshot().getSeq1Length());
        EXPECT_FALSE (copy.parameterFor<KVParam::trigRepeat>()->get() ||
                      copy.parameterFor<KVParam::trigBurst>()->get() || copy.parameterFor<KVParam::trigEcho>()->get());
        EXPECT_EQ (copy.getCurrentPresetName(), source.getCurrentPresetName());
        // The copy's blob must be the same size, every row must match the source blob within a
        // relative 1e-6, and the name bytes after the fixed part must be identical.
        const auto copied = stateOf (copy);
        ASSERT_EQ (copied.getSize(), blob.getSize());
        // Continuous skewed ranges may move a value by its last bit on the way to the parameter and back.
        for (const auto& row : stateLayout())
        {
            const auto expected = readBlobField (blob, row);
            EXPECT_NEAR (readBlobField (copied, row), expected, 1.0e-6 * std::max (1.0, std::abs (expected)))
                << "seed " << seed << ", " << row.field;
        }
        EXPECT_EQ (std::memcmp (copied.begin() + fixed, blob.begin() + fixed, blob.getSize() - fixed), 0) << "the name";
    }
}

TEST (StateBlob, CutBlobsKeepOrTakeTheAbsentValueOfEachMissingBlock)
{
    // The stored set uses salt 0 and the processor first holds salt 1, so stored, kept and
    // absent-column values can be told apart.
    const auto stored = validFields (0);
    juce::MemoryBlock blob;
    KVProcessorState::encode (stored, blob);

    // Each block count is tried at its exact start and one byte past it. The extra byte is skipped
    // when it already reaches the next block's start, unless this is the last fixed block.
    for (int blocks = 1; blocks <= KVProcessorState::numFixedBlocks; ++blocks)
    {
        for (const auto size : {(size_t)blockStart (blocks), (size_t)blockStart (blocks) + 1})
        {
            if (size >= (size_t)blockStart (blocks + 1) && blocks < KVProcessorState::numFixedBlocks)
                continue;
            KVQuorbelAudioProcessor processor;
            load (processor, validFields (1));
            const auto current = KVProcessorState::capture (processor);
            load (processor, blob, size);

            // The parameters hold the loaded values (on their grid): a pull brings them back.
            processor.pullParameterSnapshot();
            const auto loaded = fieldValues (KVProcessorState::capture (processor));
            for (const auto& row : stateLayout())
            {
                if (const auto expected = expectedAfterLoad (row, blocks, stored, current))
                {
                    EXPECT_NEAR (loaded.at (row.field), *expected, fieldTolerance (processor, row.field, *expected))
                        << size << " bytes, " << row.field;
                }
            }
            // A blob of at most fixedBytes bytes leaves the name empty, and one more byte already
            // gives a non-empty name.
            EXPECT_EQ (processor.getCurrentPresetName().isEmpty(), size <= (size_t)KVProcessorState::fixedBytes)
                << size;
        }
    }
}

TEST (StateBlob, NullEmptyOrShortDataChangesNothing)
{
    KVQuorbelAudioProcessor processor;
    juce::Random random (3);
    // Random settings give a state that differs from the defaults. Requests are cleared
    // afterwards, so anything raised by the rejected loads would show.
    randomise (processor, random);
    const auto before = stateOf (processor);
    clearRequests (processor);

    // A null pointer with a plausible size, zero and negative sizes, and every length from 1 to 51
    // bytes must all be ignored: no request is raised and the saved state stays byte-identical.
    processor.setStateInformation (nullptr, KVProcessorState::fixedBytes + 1);
    processor.setStateInformation (before.getData(), 0);
    processor.setStateInformation (before.getData(), -4);
    for (int size = 1; size < 52; ++size)
        processor.setStateInformation (before.getData(), size);

    EXPECT_FALSE (processor.getSnapshot().engineResetRequest.load());
    EXPECT_FALSE (processor.getSnapshot().sequencerRestartRequest.load());
    EXPECT_TRUE (stateOf (processor) == before);
}

TEST (StateBlob, LoadAsksForAnEngineResetAndClearsTheSampleHoldRequests)
{
    KVQuorbelAudioProcessor processor;
    const auto blob = stateOf (processor);
    clearRequests (processor);
    // All sample and hold requests are raised first, so the load's clearing of them is visible.
    for (auto& link : processor.getSnapshot().sampleHold)
    {
        link.captureRequest.exchange (true);
        link.restartRequest.exchange (true);
    }

    auto withLoops = validFields (0); // loops on, other lengths: the setters would raise requests
    load (processor, withLoops);

    EXPECT_TRUE (processor.getSnapshot().engineResetRequest.load());
    EXPECT_TRUE (processor.getSnapshot().sequencerRestartRequest.load());
    for (auto& link : processor.getSnapshot().sampleHold)
    {
        EXPECT_FALSE (link.captureRequest.load());
        EXPECT_FALSE (link.restartRequest.load());
    }
    const auto fields = KVProcessorState::capture (processor);
    EXPECT_EQ (fields.shLoopBuffer, withLoops.shLoopBuffer);
    EXPECT_EQ (fields.sh2LoopBuffer, withLoops.sh2LoopBuffer);

    // The next pull sees the loaded values already in place and asks for nothing more.
    processor.pullParameterSnapshot();
    // After the pull, no capture or restart request appears either.
    for (auto& link : processor.getSnapshot().sampleHold)
    {
        EXPECT_FALSE (link.captureRequest.load());
        EXPECT_FALSE (link.restartRequest.load());
    }
    juce::ignoreUnused (blob);
}

TEST (StateBlob, LoadStoresEveryFieldIntoTheSnapshotItself)
{
    // Read back before any pull, which would copy the parameters over whatever the load stored.
    KVQuorbelAudioProcessor processor;
    // Salt 1 is loaded first, so every salt 0 value stored next that differs shows as a change.
    load (processor, validFields (1));
    const auto current = KVProcessorState::capture (processor);
    const auto stored = validFields (0);
    load (processor, stored);

    const auto loaded = fieldValues (KVProcessorState::capture (processor));
    // All blocks are present, so each row expects its stored value apart from the derived ones. No
    // grid rounding has happened before a pull, so a tight relative 1e-6 applies.
    for (const auto& row : stateLayout())
        if (const auto expected = expectedAfterLoad (row, KVProcessorState::numFixedBlocks, stored, current))
        {
            EXPECT_NEAR (loaded.at (row.field), *expected, 1.0e-6 * std::max (1.0, std::abs (*expected))) << row.field;
        }
}

TEST (StateBlob, NonFiniteFloatsNeverReachAParameter)
{
    KVQuorbelAudioProcessor processor;
    load (processor, validFields (1));
    const auto current = KVProcessorState::capture (processor);

    juce::MemoryBlock blob;
    KVProcessorState::encode (validFields (0), blob);
    // Every float32 field in the otherwise valid salt 0 blob is overwritten with NaN.
    for (const auto& row : stateLayout())
        if (row.type == "float32")
            writeBlobField (blob, row, std::numeric_limits<double>::quiet_NaN());
    load (processor, blob, blob.getSize());

    // No parameter may end up holding a non-finite value.
    for (auto* parameter : processor.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << idOf (parameter);

    const auto loaded = fieldValues (KVProcessorState::capture (processor));
    for (const auto& row : stateLayout())
        if (row.type == "float32")
        {
            // Passing the row's own block as blocksPresent marks that row absent. A NaN field is
            // therefore expected to load like a missing one, taking its kept current value or its
            // absent-column value.
            const auto expected = expectedAfterLoad (row, row.block, validFields (0), current);
            EXPECT_NEAR (loaded.at (row.field), *expected, 1.0e-6 * std::max (1.0, std::abs (*expected))) << row.field;
        }
}

TEST (StateBlob, LoadsWinOverTheAudioThreadsPull)
{
    // Two states that differ in every parameter; the main thread loads them in turn while
    // another thread runs blocks, whose pull copies the parameters into the snapshot.
    juce::MemoryBlock states[2];
    KVQuorbelAudioProcessor reference[2];
    // Each reference holds one salt, so the two saved states differ.
    for (int i = 0; i < 2; ++i)
    {
        load (reference[i], validFields (i));
        states[i] = stateOf (reference[i]);
    }

    KVQuorbelAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    std::atomic<bool> running{true};
    std::atomic<int> blocksDone{0};
    // The audio thread pulls and processes 64-sample blocks until running is cleared, counting
    // each completed block.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            while (running.load())
            {
                // The pull that starts every block, made explicit so the race is there whatever
                // else processBlock does.
                processor.pullParameterSnapshot();
                processor.processBlock (buffer, midi);
                blocksDone.fetch_add (1);
            }
        });

    int mismatches = 0;
    for (int round = 0; round < 300; ++round)
    {
        const auto& expected = states[round % 2];
        load (processor, expected, expected.getSize());

        // Wait for a block that started after the load: its pull saw only loaded parameters.
        const auto target = blocksDone.load() + 2;
        while (blocksDone.load() < target)
            std::this_thread::yield();

        const auto saved = stateOf (processor);
        // Every row of the saved state must match the blob just loaded. Across 300 alternating
        // rounds, all mismatches are counted and the total must stay zero.
        for (const auto& row : stateLayout())
        {
            const auto value = readBlobField (expected, row);
            if (std::abs (readBlobField (saved, row) - value) > 1.0e-6 * std::max (1.0, std::abs (value)))
                ++mismatches;
        }
    }
    // The thread is stopped and joined before the check, so no block runs past the test.
    running.store (false);
    audio.join();
    EXPECT_EQ (mismatches, 0);
}

TEST (StateBlob, ReferenceBlobsOfThisVersionLoadAndSaveTheSameValues)
{
    // Written by this version (fresh, after the init patch, random settings); they change only
    // with the format. Regenerate: ORNEX_STATE_CORPUS=<folder> ornex_state_tests
    // --gtest_filter='StateSeeds.*' and copy seed-fresh, seed-init and seed-random-1 here.
    for (const auto* name : {"state-fresh.bin", "state-init.bin", "state-random-1.bin"})
    {
        // Each reference blob is loaded and saved again: the size must match and every row must
        // read back within a relative 1e-6.
        juce::MemoryBlock reference;
        ASSERT_TRUE (juce::File (ORNEX_TEST_FIXTURES).getChildFile (name).loadFileAsData (reference)) << name;
        KVQuorbelAudioProcessor processor;
        load (processor, reference, reference.getSize());
        const auto saved = stateOf (processor);
        ASSERT_EQ (saved.getSize(), reference.getSize()) << name;
        for (const auto& row : stateLayout())
        {
            const auto expected = readBlobField (reference, row);
            EXPECT_NEAR (readBlobField (saved, row), expected, 1.0e-6 * std::max (1.0, std::abs (expected)))
                << name << ", " << row.field;
        }
    }

    // A new instance must write state-fresh.bin byte for byte.
    KVQuorbelAudioProcessor fresh;
    juce::MemoryBlock reference;
    juce::File (ORNEX_TEST_FIXTURES).getChildFile ("state-fresh.bin").loadFileAsData (reference);
    EXPECT_TRUE (stateOf (fresh) == reference) << "a new instance writes the reference bytes";
}

// Seeds for the fuzz target (scripts/fuzz-state.sh): the blobs the tests above build, written
// into the folder named by ORNEX_STATE_CORPUS.
TEST (StateSeeds, WriteTheFuzzCorpus)
{
    // Skipped unless ORNEX_STATE_CORPUS names a folder; every write asserts success.
    const auto* folderName = std::getenv ("ORNEX_STATE_CORPUS");
    if (folderName == nullptr)
        GTEST_SKIP() << "ORNEX_STATE_CORPUS is not set";

    const juce::File folder (folderName);
    ASSERT_TRUE (folder.createDirectory());
    // Files are named seed-<name>.bin, and size lets a blob be written cut short.
    const auto write = [&folder] (const juce::String& name, const juce::MemoryBlock& blob, size_t size)
    { ASSERT_TRUE (folder.getChildFile ("seed-" + name + ".bin").replaceWithData (blob.getData(), size)); };

    KVQuorbelAudioProcessor fresh;
    const auto freshState = stateOf (fresh);
    write ("fresh", freshState, freshState.getSize());

    KVQuorbelAudioProcessor init;
    init.loadInitPatch();
    const auto initState = stateOf (init);
    write ("init", initState, initState.getSize());

    // For seeds 1..4, writes the full random blob plus copies cut at blockStart of 1, 4, 8, 16 and
    // 26.
    for (int seed = 1; seed <= 4; ++seed)
    {
        juce::Random random (seed);
        KVQuorbelAudioProcessor processor;
        randomise (processor, random);
        const auto blob = stateOf (processor);
        write ("random-" + juce::String (seed), blob, blob.getSize());
        for (const auto blocks : {1, 4, 8, 16, 26})
            write ("random-" + juce::String (seed) + "-cut-" + juce::String (blocks), blob,
                   (size_t)blockStart (blocks));
    }

    // A valid salt 0 blob with every float32 field set to infinity.
    juce::MemoryBlock damaged;
    KVProcessorState::encode (validFields (0), damaged);
    for (const auto& row : stateLayout())
        if (row.type == "float32")
            writeBlobField (damaged, row, std::numeric_limits<double>::infinity());
    write ("infinite-floats", damaged, damaged.getSize());
}
