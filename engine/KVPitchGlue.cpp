// The static part of both oscillators' pitch: the held or last note, tune and step
// offsets through the scale quantizer. The render loop adds glide, pitch envelope,
// modulation and FM per sample on top.

#include "processor/KVQuorbelAudioProcessor.h"

void KVQuorbelAudioProcessor::updateOscillatorPitch()
{
    const int note = pitchNoteNumber (heldNote, noteFrequency);
    const int root = scaleRoot.load();
    const int mode = quantizeMode.load();
    const double ratio1 = pitchQuantizer[0].ratio (note, vco1Tune.load() + seqPitchOffset[0], root, mode);
    const double ratio2 = pitchQuantizer[1].ratio (note, vco2Tune.load() + seqPitchOffset[1], root, mode);
    vco1.baseFrequency = staticOscillatorFrequency (noteFrequency, ratio1);
    vco2.baseFrequency = staticOscillatorFrequency (noteFrequency, ratio2);
}
