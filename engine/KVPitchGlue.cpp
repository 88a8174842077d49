// The static part of both oscillators' pitch: the held or last note, tune and step
// offsets through the scale quantizer. The render loop adds glide, pitch envelope,
// modulation and FM per sample on top.

#include "engine/KVVoiceEngine.h"

void KVVoiceEngine::updateOscillatorPitch() noexcept
{
    const int note = pitchNoteNumber (heldNote, noteFrequency);
    const int root = settings.scaleRoot;
    const int mode = settings.quantizeMode;
    const double ratio1 = pitchQuantizer[0].ratio (note, settings.vco1Tune + seqPitchOffset[0], root, mode);
    const double ratio2 = pitchQuantizer[1].ratio (note, settings.vco2Tune + seqPitchOffset[1], root, mode);
    vco1.baseFrequency = staticOscillatorFrequency (noteFrequency, ratio1);
    vco2.baseFrequency = staticOscillatorFrequency (noteFrequency, ratio2);
}
