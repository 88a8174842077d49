#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

// What one sample-and-hold source shares with the other threads: the requests that the
// editor, the parameter pull, the state loader and the init patch raise, the value the
// editor's scope shows, and the loop buffer that the state blob stores and the init patch
// empties.
struct KVSampleHoldShared
{
    static constexpr int loopSize = 8;

    std::atomic<bool> captureRequest{false};
    std::atomic<bool> restartRequest{false};
    std::atomic<float> displayValue{0.0f};
    std::array<std::atomic<float>, loopSize> loopBuffer{};
    // Set by the engine from before it takes a capture request until the capture is written.
    std::atomic<bool> capturing{false};

    // Not for the audio thread: the whole loop replaced (a state load, the init patch) with no
    // capture left pending or half written that would mix into it. A capture the engine has
    // already taken is waited for (a few stores); one it takes later finds no request.
    void replaceLoop (const std::array<float, loopSize>& values) noexcept
    {
        captureRequest.exchange (false);
        while (capturing.load())
            std::this_thread::yield();
        for (size_t k = 0; k < values.size(); ++k)
            loopBuffer[k].store (values[k]);
    }
};

// Every value that crosses between the audio thread and the others, apart from the
// parameter values themselves: one-shot requests (raised with exchange (true), consumed
// by the engine with exchange (false)), display values (written by the engine, read by
// the editor), the host-sync memory (kept by the engine, forgotten by any DAW-sync
// change), and the sample-and-hold sources' shared parts. Each member is an atomic of its
// own. The engine works on a reference to one of these; the snapshot is one.
struct KVEngineSharedState
{
    // Parameter values that travel with a request: the pull and the snapshot's setters
    // store them just before they raise it, and the engine reads them right after it takes
    // the request, so the two are always seen together. The snapshot sets their defaults.
    std::atomic<bool> dawSync{false}; // a change asks for a sequencer restart
    std::atomic<bool> shLoop{false};  // off to on asks S&H 1 for a capture
    std::atomic<bool> sh2Loop{false};
    std::atomic<int32_t> shLoopLength{8}; // steps (8, 4, 3 or 2); a change asks for a restart
    std::atomic<int32_t> sh2LoopLength{8};

    // One-shot requests -----------------------------------------------------------------
    std::atomic<bool> sequencerRestartRequest{false};
    std::atomic<bool> engineResetRequest{false};
    std::atomic<bool> seqAdvanceRequest[2]{{false}, {false}};

    // Display values ----------------------------------------------------------------------
    std::atomic<int32_t> displayedStep[2]{{0}, {0}};
    std::atomic<int32_t> rhythmPulseCount[8]{};
    std::atomic<int32_t> seqPulseCount[2]{{0}, {0}};
    std::atomic<float> tubeGlowLevel{0.0f};
    std::atomic<bool> hostPlaying{false};
    std::atomic<float> hostBpm{120.0f};

    // Host-sync memory --------------------------------------------------------------------
    std::atomic<bool> syncEstablished{false};
    std::atomic<double> expectedPpq{-1.0};

    // S&H 1 and S&H 2 -----------------------------------------------------------------------
    KVSampleHoldShared sampleHold[2];

    // Requests
    void requestSequencerRestart() { sequencerRestartRequest.exchange (true); }
    void requestSeq1Advance() { seqAdvanceRequest[0].exchange (true); }
    void requestSeq2Advance() { seqAdvanceRequest[1].exchange (true); }
    void raiseSampleHoldCaptureRequest (int source)
    {
        if (isSource (source))
            sampleHold[source].captureRequest.exchange (true);
    }
    void raiseSampleHoldRestartRequest (int source)
    {
        if (isSource (source))
            sampleHold[source].restartRequest.exchange (true);
    }

    // Forgets the followed host position: the engine re-seeks at the next playing block.
    void resetHostSyncMemory()
    {
        syncEstablished.exchange (false);
        expectedPpq.exchange (-1.0);
    }

    // Display values
    int getSeq1DisplayedStep() const { return displayedStep[0].load(); }
    int getSeq2DisplayedStep() const { return displayedStep[1].load(); }
    int getRhythmPulseCount (int i) const { return i >= 0 && i < 8 ? rhythmPulseCount[i].load() : 0; }
    int getSeqPulseCount (int i) const { return isSource (i) ? seqPulseCount[i].load() : 0; }
    float getShDisplayValue() const { return limitedDisplayValue (0); }
    float getSh2DisplayValue() const { return limitedDisplayValue (1); }
    bool getHostPlaying() const { return hostPlaying.load(); }
    float getHostBpm() const { return hostBpm.load(); }

private:
    static constexpr bool isSource (int i) { return i == 0 || i == 1; }

    // -1..1; a NaN reads 0.
    float limitedDisplayValue (int source) const
    {
        const float v = sampleHold[source].displayValue.load();
        return v == v ? std::clamp (v, -1.0f, 1.0f) : 0.0f;
    }
};
