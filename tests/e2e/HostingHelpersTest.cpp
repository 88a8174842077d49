// The offline renderer and play head that the host tool and the end-to-end tests rely
// on, checked against a processor that records what a host hands it.

#include "E2ETestSupport.h"

namespace
{
// Writes each note-on as one sample of its velocity / 127 at the note's offset, and
// records the play head's position and the length of every block.
class RecordingProcessor : public juce::AudioProcessor
{
public:
    // One entry per processBlock call, holding what the play head reported at that block's start.
    // When the position lacks ppq or time, those fields are set to -1, and bpm stays empty when no
    // tempo is reported.
    struct Block
    {
        int numSamples = 0;
        bool playing = false;
        double ppq = 0.0;
        juce::int64 timeInSamples = 0;
        std::optional<double> bpm;
        bool looping = false;
    };

    RecordingProcessor()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    // Entries are appended in call order, so an index into this vector is the block's number
    // within the render.
    std::vector<Block> blocks;

    // Records the position first, then writes each note-on's float velocity (127 gives 1.0) at its
    // sample on every channel. A play head must be set before this runs, since getPlayHead() is
    // dereferenced directly.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        const auto position = getPlayHead()->getPosition();
        Block block;
        block.numSamples = buffer.getNumSamples();
        block.playing = position->getIsPlaying();
        block.ppq = position->getPpqPosition().orFallback (-1.0);
        block.timeInSamples = position->getTimeInSamples().orFallback (-1);
        block.looping = position->getIsLooping();

        if (auto bpm = position->getBpm())
            block.bpm = *bpm;

        blocks.push_back (block);

        // Clearing first leaves the note-ons as the only nonzero samples, which samplesAboveZero
        // depends on.
        buffer.clear();

        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();

            if (message.isNoteOn())
                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    buffer.setSample (channel, metadata.samplePosition, message.getFloatVelocity());
        }
    }

    using juce::AudioProcessor::processBlock;

    const juce::String getName() const override { return "Recorder"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Returns the indices of positive samples in channel 0 in ascending order, so the result compares
// directly with a sorted list of note positions.
std::vector<int> samplesAboveZero (const juce::AudioBuffer<float>& audio)
{
    std::vector<int> positions;

    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (audio.getSample (0, i) > 0.0f)
            positions.push_back (i);

    return positions;
}
} // namespace

TEST (OfflineRenderer, NoteOnsLandOnTheirExactSamplesWhateverTheBlockSize)
{
    // The positions sit around the block boundaries below: 511 and 512 straddle a 512 boundary,
    // 999 and 1000 a 1000 boundary, and 4095 is the last of the 4096 samples rendered.
    const std::vector<int> noteSamples{0, 6, 7, 511, 512, 999, 1000, 4095};

    // Size 1 makes every sample its own block. 8192 exceeds both render lengths, so each call
    // becomes one short block.
    for (const int blockSize : {1, 7, 64, 512, 1000, 8192})
    {
        SCOPED_TRACE ("block size " + std::to_string (blockSize));
        RecordingProcessor processor;
        hosting::OfflineRenderer renderer (processor, 48000.0, blockSize);

        for (const int sample : noteSamples)
            renderer.addMidiEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)127), sample);

        // Two calls continue one stream: the second starts where the first ended.
        auto audio = renderer.render (1500);
        const auto rest = renderer.render (2596);
        // Resizing with keepExistingContent keeps the first 1500 samples. Channel 0 of the second
        // render then goes after them, giving one 4096-sample stream on the channel
        // samplesAboveZero reads.
        audio.setSize (2, 4096, true);
        audio.copyFrom (0, 1500, rest, 0, 0, 2596);

        EXPECT_EQ (samplesAboveZero (audio), noteSamples);

        // No block may exceed the configured size, but shorter ones are allowed, such as the tail
        // of a render call.
        for (size_t block = 0; block < processor.blocks.size(); ++block)
            EXPECT_LE (processor.blocks[block].numSamples, blockSize);
    }
}

TEST (OfflineRenderer, ThePlayHeadMovesOnFromZeroPerBlockOnlyWhilePlaying)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;

    for (const bool playing : {true, false})
    {
        SCOPED_TRACE (playing ? "playing" : "stopped");
        RecordingProcessor processor;
        hosting::OfflineRenderer renderer (processor, sampleRate, blockSize);
        renderer.playHead.bpm = 90.0;
        renderer.playHead.playing = playing;
        // 4800 samples at 480 per block gives exactly ten blocks.
        renderer.render (blockSize * 10);

        ASSERT_EQ (processor.blocks.size(), 10u);

        for (size_t block = 0; block < processor.blocks.size(); ++block)
        {
            const auto& seen = processor.blocks[block];
            // While playing, block k starts at k * 480 samples; stopped, it stays at 0. For
            // example, block 3 at 90 BPM gives 1440 / 48000 * 1.5 = 0.045 quarter notes.
            const auto start = playing ? (juce::int64)block * blockSize : 0;
            EXPECT_EQ (seen.playing, playing);
            EXPECT_EQ (seen.timeInSamples, start);
            EXPECT_NEAR (seen.ppq, (double)start / sampleRate * 90.0 / 60.0, 1.0e-9);
            EXPECT_EQ (seen.bpm, std::optional<double> (90.0));
        }
    }
}

TEST (OfflineRenderer, LoopsWrapAtTheirEndAndJumpsTakeEffectAtTheNextBlock)
{
    // At 120 BPM and 48 kHz a beat is 24000 samples.
    RecordingProcessor processor;
    // 6000 samples is a quarter of a beat, so ppq advances by 0.25 per block.
    hosting::OfflineRenderer renderer (processor, 48000.0, 6000);
    renderer.playHead.playing = true;
    renderer.playHead.setLoop (1.0, 2.0);
    // Puts the head at the loop's start, so the first block reports beat 1.
    renderer.playHead.jumpTo (1.0);
    // blockStart counts rendered samples, not the wrapped position. 48000 is the start of block 8,
    // so the jump to beat 8 shows in that same block.
    renderer.beforeBlock = [&renderer] (juce::int64 blockStart)
    {
        if (blockStart == 48000)
        {
            renderer.playHead.clearLoop();
            renderer.playHead.jumpTo (8.0);
        }
    };
    renderer.render (60000);

    // Four blocks cover beats 1 to 2, then the head wraps back to 1. After the jump, block 8 reads
    // 8.0 and block 9 reads 8.25.
    const std::vector<double> expectedPpq{1.0, 1.25, 1.5, 1.75, 1.0, 1.25, 1.5, 1.75, 8.0, 8.25};
    ASSERT_EQ (processor.blocks.size(), expectedPpq.size());

    for (size_t block = 0; block < expectedPpq.size(); ++block)
    {
        SCOPED_TRACE ("block " + std::to_string (block));
        EXPECT_NEAR (processor.blocks[block].ppq, expectedPpq[block], 1.0e-9);
        // Time follows ppq: beat 1.25 is 30000 samples.
        EXPECT_EQ (processor.blocks[block].timeInSamples, (juce::int64)std::llround (expectedPpq[block] * 24000.0));
        // Only the eight blocks before the loop was cleared report looping.
        EXPECT_EQ (processor.blocks[block].looping, block < 8);
    }
}

TEST (OfflineRenderer, AHostWithoutTempoReportsNone)
{
    RecordingProcessor processor;
    hosting::OfflineRenderer renderer (processor, 44100.0, 512);
    // With tempo reporting off, the position carries no BPM, so the recorder's optional stays
    // empty.
    renderer.playHead.reportsTempo = false;
    renderer.render (512);

    ASSERT_EQ (processor.blocks.size(), 1u);
    EXPECT_FALSE (processor.blocks[0].bpm.has_value());
}
