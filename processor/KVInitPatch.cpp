// The init patch: a plain starting point (two triangle VCOs at half level, an open filter
// without resonance or envelope, flat pitch steps at velocity 100, no cables, DAW sync on).
// Every value reaches the host as a gestured edit; only the editor's RESET ALL applies it,
// a new processor starts from the parameter defaults instead.

#include "processor/KVQuorbelAudioProcessor.h"

namespace
{
juce::String familyId (const char* prefix, int number, const char* suffix = "")
{
    return juce::String (prefix) + juce::String (number) + suffix;
}

// The SEQ2 step value that plays at velocity 100; the parameter's grid stores it as 0.57.
constexpr float velocity100Step = 4.0f / 7.0f;
} // namespace

void KVQuorbelAudioProcessor::loadInitPatch()
{
    const auto set = [this] (const juce::String& id, float value) { setParameterNotifyingHost (id, value); };

    // An emptied loop, with no capture or restart left pending that would refill or move it.
    const auto clearSampleHoldLoop = [this] (int source)
    {
        for (auto& value : snapshot.sampleHold[source].loopBuffer)
            value.store (0.0f);
        snapshot.sampleHold[source].captureRequest.exchange (false);
        snapshot.sampleHold[source].restartRequest.exchange (false);
    };

    set ("scale_root", 0);
    set ("quantize_mode", 0);

    set ("vco1_wave", 0);
    set ("vco1_tune", 0);
    set ("vco1_main", 0.5f);
    set ("vco1_sub1_div", 2);
    set ("vco1_pitch_eg_decay", 0.03f);
    set ("vco1_sub1_level", 0.72f);
    set ("vco1_sub2_div", 3);
    set ("vco1_sub2_level", 0);

    set ("vco2_wave", 0);
    set ("vco2_tune", 0);
    set ("vco2_main", 0.5f);
    set ("vco2_sub1_div", 2);
    set ("vco2_pitch_eg_decay", 0.03f);
    set ("vco2_sub1_level", 0.42f);
    set ("vco2_sub2_div", 0);
    set ("vco2_sub2_level", 0);

    set ("filter_cutoff", 7000);
    set ("filter_resonance", 0);
    set ("filter_drive", 1);
    set ("warmth", 0);
    set ("warmth_character", 0);
    set ("tube_gain", 0);

    set ("vcf_eg_amount", 0);
    set ("vcf_attack", 0.0005f);
    set ("vcf_decay", 0.18f);
    set ("vca_attack", 0.0005f);
    set ("vca_decay", 0.24f);
    set ("vca_lpg_blend", 0);
    set ("lpg_material", 1);
    set ("master_volume", 1);

    set ("manual_play", 0);
    set ("manual_tempo", 120);
    set ("seq_octave_range", 0);
    set ("seq_note_min", -12);
    set ("seq_note_max", 12);
    set ("seq_velocity_min", 1);
    set ("seq_velocity_max", 127);
    set ("seq_pitch_mod", 0);

    for (int n = 1; n <= 8; ++n)
    {
        set (familyId ("seq_probability", n), 100);
        set (familyId ("seq_ratchet", n), 1);
        set (familyId ("seq_slide", n), 0);
    }
    for (int n = 1; n <= 8; ++n)
    {
        set (familyId ("seq1_step", n), 0);
        set (familyId ("seq2_step", n), velocity100Step);
    }

    set ("seq1_length", 8);
    set ("seq2_length", 8);
    set ("seq1_direction", 0);
    set ("seq2_direction", 0);

    set ("seq1_assign_osc", 1);
    set ("seq1_assign_sub1", 0);
    set ("seq1_assign_sub2", 0);
    set ("seq2_assign_osc", 1);
    set ("seq2_assign_sub1", 0);
    set ("seq2_assign_sub2", 0);

    constexpr int rhythmDivisions[] = {1, 2, 3, 5, 5, 7, 8, 11};
    for (int n = 1; n <= 8; ++n)
    {
        set (familyId ("rhythm", n, "_division"), (float)rhythmDivisions[n - 1]);
        set (familyId ("rhythm", n, "_to_seq1"), n == 1 ? 1.0f : 0.0f);
        set (familyId ("rhythm", n, "_to_seq2"), n == 1 ? 1.0f : 0.0f);
    }

    constexpr float lfoRates[] = {0.56f, 0.3f, 0.42f, 0.68f};
    for (int n = 1; n <= 4; ++n)
    {
        set (familyId ("lfo", n, "_rate"), lfoRates[n - 1]);
        set (familyId ("lfo", n, "_sync"), 0);
        set (familyId ("lfo", n, "_wave"), 0);
    }
    set ("lfo_mode", 0);

    set ("sh_rate", 0.48f);
    set ("sh_sync", 1);
    set ("sh_slew", 0.08f);
    set ("sh_loop", 0);
    set ("sh_loop_length", 0);
    clearSampleHoldLoop (0);

    set ("sh2_rate", 0.64f);
    set ("sh2_sync", 1);
    set ("sh2_slew", 0.18f);
    set ("sh2_loop", 0);
    set ("sh2_loop_length", 0);
    clearSampleHoldLoop (1);

    set ("trig_repeat", 0);
    set ("trig_repeat_rate", 1);
    set ("trig_burst", 0);
    set ("trig_burst_count", 3);
    set ("trig_burst_rate", 2);
    set ("trig_flam", 0);
    set ("trig_flam_time", 18);
    set ("trig_flam_level", 0.7f);
    set ("trig_echo", 0);
    set ("trig_echo_time", 0);
    set ("trig_echo_feedback", 0.45f);

    for (int n = 1; n <= 8; ++n)
    {
        set (familyId ("patch", n, "_source"), 0);
        set (familyId ("patch", n, "_destination"), 0);
        set (familyId ("patch", n, "_amount"), 0);
    }

    // Last, so a sequencer restart that a change of it asks for sees every other new value.
    set ("daw_sync", 1);

    // The snapshot takes all the values at once; the pull raises the requests the changes ask for.
    pullParameterSnapshot();
    snapshot.engineResetRequest.exchange (true);
    snapshot.sequencerRestartRequest.exchange (true);
}
