#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Writes the host's output files through a temporary file beside the target, so a
// failed or interrupted write never leaves a broken or empty file under the target's
// name. Every write, the final flush and the stream's status are checked.
struct OutputFiles
{
    // Returns the error, empty when the file can be created in its folder.
    static juce::String checkWritable (const juce::File& target);

    static juce::String writeBytes (const juce::File& target, const juce::MemoryBlock& bytes);
};

// A WAV file written in pieces as a render goes on: 32-bit float or 24-bit integer.
class WavFileWriter
{
public:
    WavFileWriter (const juce::File& target, double sampleRate, int numChannels, int bitsPerSample);
    ~WavFileWriter();

    // The error from opening the file, empty when it is ready for writing.
    juce::String getOpenError() const { return openError; }

    bool write (const juce::AudioBuffer<float>& audio);

    // Completes the file and moves it into place; returns the error, empty on success.
    juce::String finish();

private:
    // The WAV writer deletes its stream, but the file stream's status has to be read
    // after the writer has finished the header; this passes writes through instead.
    struct UnownedStream : public juce::OutputStream
    {
        explicit UnownedStream (juce::OutputStream& targetStream)
            : target (targetStream)
        {
        }
        void flush() override { target.flush(); }
        bool setPosition (juce::int64 newPosition) override { return target.setPosition (newPosition); }
        juce::int64 getPosition() override { return target.getPosition(); }
        bool write (const void* data, size_t numBytes) override { return target.write (data, numBytes); }

        juce::OutputStream& target;
    };

    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> fileStream;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::String openError;
    bool writeFailed = false;
};
