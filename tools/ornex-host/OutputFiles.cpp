/*
 * Writes output files by filling a TemporaryFile beside the target, then replacing the target with
 * it only after every step has succeeded. writeBytes does this in one call. WavFileWriter spreads
 * it over construction, write and finish, and finish is its only step that replaces the target.
 * Every error comes back as one line naming the target.
 */
#include "OutputFiles.h"

namespace
{
juce::String cannotWrite (const juce::File& target, const juce::String& why)
{
    return "cannot write " + target.getFullPathName() + ": " + why;
}

// The stream is flushed before its status is checked, since an error in buffered data may only
// show once that data reaches the file.
juce::String finishStream (juce::FileOutputStream& stream, const juce::File& target)
{
    stream.flush();

    if (stream.getStatus().failed())
        return cannotWrite (target, stream.getStatus().getErrorMessage());

    return {};
}
} // namespace

// Checks only that the target is not a folder and that its parent folder exists. Permission
// problems show up later, when the stream fails to open.
juce::String OutputFiles::checkWritable (const juce::File& target)
{
    if (target.isDirectory())
        return cannotWrite (target, "it is a folder");

    if (!target.getParentDirectory().isDirectory())
        return cannotWrite (target, target.getParentDirectory().getFullPathName() + " is not an existing folder");

    return {};
}

juce::String OutputFiles::writeBytes (const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (auto problem = checkWritable (target); problem.isNotEmpty())
        return problem;

    juce::TemporaryFile temporary (target);

    {
        // The stream is closed at the end of this scope, before the temporary file replaces the
        // target.
        juce::FileOutputStream stream (temporary.getFile());

        if (stream.failedToOpen())
            return cannotWrite (target, stream.getStatus().getErrorMessage());

        if (!stream.write (bytes.getData(), bytes.getSize()))
            return cannotWrite (target, stream.getStatus().getErrorMessage());

        if (auto problem = finishStream (stream, target); problem.isNotEmpty())
            return problem;
    }

    if (!temporary.overwriteTargetFileWithTemporary())
        return cannotWrite (target, "could not replace it");

    return {};
}

WavFileWriter::WavFileWriter (const juce::File& targetFile, double sampleRate, int numChannels, int bitsPerSample)
    : target (targetFile)
    , temporary (targetFile)
{
    openError = OutputFiles::checkWritable (target);

    if (openError.isNotEmpty())
        return;

    fileStream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (fileStream->failedToOpen())
    {
        openError = cannotWrite (target, fileStream->getStatus().getErrorMessage());
        return;
    }

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (new UnownedStream (*fileStream), sampleRate, (unsigned int)numChannels,
                                       bitsPerSample, {}, 0));

    // A null writer means the WAV format refused this channel count or bit depth; write() and
    // finish() then fail.
    if (writer == nullptr)
        openError = cannotWrite (target, "the WAV format does not take " + juce::String (numChannels) +
                                             " channels at " + juce::String (bitsPerSample) + " bits");
}

WavFileWriter::~WavFileWriter()
{
    // Without finish() the temporary file is deleted and the target stays as it was.
    writer.reset();
    fileStream.reset();
}

bool WavFileWriter::write (const juce::AudioBuffer<float>& audio)
{
    // Once a write fails, writeFailed stays set and every later call returns false. A missing
    // writer counts as a failure.
    if (writer == nullptr || !writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        writeFailed = true;

    return !writeFailed;
}

juce::String WavFileWriter::finish()
{
    // Without a writer nothing was written, so the error from opening is returned and the target
    // is left alone.
    if (writer == nullptr || fileStream == nullptr)
        return openError;

    writer.reset(); // writes the final header

    // Flushing after the header is written catches errors from the header and from any buffered
    // audio.
    if (auto problem = finishStream (*fileStream, target); problem.isNotEmpty())
        return problem;

    // A failed write is reported only after the writer and stream are finished, and the target is
    // not replaced.
    if (writeFailed)
        return cannotWrite (target, "writing the audio failed");

    // Closes the temporary file before it replaces the target.
    fileStream.reset();

    if (!temporary.overwriteTargetFileWithTemporary())
        return cannotWrite (target, "could not replace it");

    return {};
}
