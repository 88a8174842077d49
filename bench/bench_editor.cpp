// What the open editor costs while nothing but the engine moves: the window at
// 1760 x 1376 on an X display, the sequencer playing under a host transport on an audio
// thread of its own (real-time paced), and the message loop running for 10 s. Prints the
// process's CPU time per second of wall time outside the audio thread (the editor's
// refresh and painting, and the framework's message and window handling), and for
// comparison what an empty window of the same size costs on the same display.
// Target: at most 10 ms per second (1 % of one core).
//
// Needs a display; without one it runs itself again under xvfb-run.

#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "tests/support/XScreen.h"
#include "tests/unit/render/RenderHarness.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

void installXErrorHandler();

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480; // 10 ms
constexpr int warmUpMs = 2000;
constexpr int measuredMs = 10000;
constexpr double targetMsPerSecond = 10.0;

double processCpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double)t.tv_sec + (double)t.tv_usec * 1e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// The host's audio thread: one block every 10 ms under a playing 120 BPM transport.
class AudioThread
{
public:
    explicit AudioThread (KVQuorbelAudioProcessor& processorToRun)
        : processor (processorToRun)
    {
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        stop.store (true);
        thread.join();
        processor.setPlayHead (nullptr);
    }

    // CPU seconds the audio thread has used so far.
    double cpuSeconds() const { return cpu.load(); }

private:
    void run()
    {
        pthread_setname_np (pthread_self(), "audio");
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double ppq = 0.0;
        auto deadline = std::chrono::steady_clock::now();

        while (!stop.load())
        {
            playHead.position = {};
            playHead.position.setIsPlaying (true);
            playHead.position.setBpm (120.0);
            playHead.position.setPpqPosition (ppq);
            processor.processBlock (buffer, midi);
            ppq += blockSize / sampleRate * 2.0;
            cpu.store (threadCpuSeconds());

            deadline += std::chrono::microseconds ((int)(1e6 * blockSize / sampleRate));
            std::this_thread::sleep_until (deadline);
        }
    }

    KVQuorbelAudioProcessor& processor;
    render_test::TestPlayHead playHead;
    std::atomic<bool> stop{false};
    std::atomic<double> cpu{0.0};
    std::thread thread;
};

// Runs this program again under a virtual display of its own.
int runUnderXvfb (char** argv)
{
    setenv ("ORNEX_BENCH_EDITOR_UNDER_XVFB", "1", 1);
    const char* arguments[] = {"xvfb-run", "-a", "-s", "-screen 0 1920x1440x24", argv[0], nullptr};
    execvp ("xvfb-run", const_cast<char* const*> (arguments));
    std::fprintf (stderr, "bench_editor needs a display: run it under xvfb-run (xvfb-run was not found)\n");
    return 1;
}

// CPU milliseconds per second of wall time spent outside the audio thread, from start()
// to stop().
class CostMeter
{
public:
    explicit CostMeter (const AudioThread& audioThread)
        : audio (audioThread)
    {
    }

    void start()
    {
        wallStart = std::chrono::steady_clock::now();
        processStart = processCpuSeconds();
        audioStart = audio.cpuSeconds();
    }

    double stop() const
    {
        const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
        return 1000.0 * ((processCpuSeconds() - processStart) - (audio.cpuSeconds() - audioStart)) / wall;
    }

private:
    const AudioThread& audio;
    std::chrono::steady_clock::time_point wallStart;
    double processStart = 0.0, audioStart = 0.0;
};

// Steps run one after the other on the message loop, each some milliseconds after the one
// before; the loop waits in the system meanwhile, as a host's does, and ends after the last.
void runSteps (std::vector<std::pair<int, std::function<void()>>> steps)
{
    auto remaining = std::make_shared<decltype (steps)> (std::move (steps));
    auto next = std::make_shared<std::function<void()>>();
    *next = [remaining, next]
    {
        if (remaining->empty())
        {
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }
        // Named copies, not a structured binding: clang 14 cannot capture a binding in a lambda.
        const int delayMs = remaining->front().first;
        auto step = std::move (remaining->front().second);
        remaining->erase (remaining->begin());
        juce::Timer::callAfterDelay (delayMs,
                                     [step, next]
                                     {
                                         step();
                                         (*next)();
                                     });
    };
    (*next)();
    juce::MessageManager::getInstance()->runDispatchLoop();
    *next = nullptr;
}
} // namespace

int main (int, char** argv)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || display[0] == 0)
    {
        if (std::getenv ("ORNEX_BENCH_EDITOR_UNDER_XVFB") != nullptr)
        {
            std::fprintf (stderr, "bench_editor: no display even under xvfb-run\n");
            return 1;
        }
        return runUnderXvfb (argv);
    }

    // The editor writes its settings file on close: keep it away from the user's home.
    const auto home = juce::File::createTempFile ("ornex-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    installXErrorHandler();
    {
        juce::ScopedJuceInitialiser_GUI juce;
        KVQuorbelAudioProcessor processor;
        AudioThread audio (processor);

        // What any window of this size costs the framework on this display, for comparison.
        juce::Component emptyWindow;
        emptyWindow.setOpaque (true);
        emptyWindow.setBounds (0, 0, 1760, 1376);

        std::unique_ptr<KVQuorbelAudioProcessorEditor> editor;
        CostMeter meter (audio);
        double emptyWindowMs = 0.0, editorMs = 0.0, hoveredMs = 0.0;

        runSteps ({
            {0,
             [&]
             {
                 emptyWindow.addToDesktop (0);
                 emptyWindow.setVisible (true);
                 XScreen::movePointerTo (1900, 1420);
             }},
            {warmUpMs, [&] { meter.start(); }},
            {measuredMs,
             [&]
             {
                 emptyWindowMs = meter.stop();
                 emptyWindow.removeFromDesktop();

                 editor = std::make_unique<KVQuorbelAudioProcessorEditor> (processor);
                 editor->setSize (1760, 1376);
                 editor->setTopLeftPosition (0, 0);
                 editor->addToDesktop (0);
                 editor->setVisible (true);
             }},
            // The mouse elsewhere on the screen, as while the musician works in the host.
            {warmUpMs, [&] { meter.start(); }},
            {measuredMs,
             [&]
             {
                 editorMs = meter.stop();
                 XScreen::movePointerTo (700, 900);
             }},
            // The mouse resting over the panel: the tooltip window watches it then.
            {warmUpMs, [&] { meter.start(); }},
            {measuredMs, [&] { hoveredMs = meter.stop(); }},
        });

        std::printf ("ORNEX editor at %d x %d, sequencer playing at 120 BPM on a real-time audio thread,\n"
                     "%.0f s of message loop per figure; CPU time per second of wall time, audio thread excluded:\n",
                     editor->getWidth(), editor->getHeight(), measuredMs / 1000.0);
        std::printf ("  editor open, mouse elsewhere:     %6.2f ms per second (%.2f %% of one core; target %.0f ms)\n",
                     editorMs, editorMs / 10.0, targetMsPerSecond);
        std::printf ("  editor open, mouse over it:       %6.2f ms per second\n", hoveredMs);
        std::printf ("  an empty window of the same size: %6.2f ms per second (the framework's own share)\n",
                     emptyWindowMs);
        std::printf ("  the editor's refresh and painting: %5.2f ms per second\n", editorMs - emptyWindowMs);

        editor.reset();
    }
    home.deleteRecursively();
    return 0;
}
