// What the open editor costs while nothing but the engine moves: the editor at 1760 x 1376
// attached in a host's window on an X display, the sequencer playing under a host transport
// on an audio thread of its own (real-time paced), and the message loop running for 10 s.
// Prints the process's CPU time per second of wall time outside the audio thread (the
// editor's refresh and painting, and the framework's message and window handling) with the
// host's window shown, with it hidden and the view still attached (as a host that hides its
// plug-in windows on close leaves it), and with the view closed; and for comparison what an
// empty window of the same size in the same host window costs, shown and hidden.
// Targets: shown at most 10 ms per second (1 % of one core); hidden at most half of shown,
// and below 10 ms per second.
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

        // The host's window, of another connection, that the view is attached into.
        XScreen::HostWindow host (0, 0, 1760, 1376);
        const auto hostHandle = (void*)(juce::pointer_sized_uint)host.id();

        // What any window of this size costs the framework on this display, for comparison.
        juce::Component emptyWindow;
        emptyWindow.setOpaque (true);
        emptyWindow.setBounds (0, 0, 1760, 1376);

        std::unique_ptr<KVQuorbelAudioProcessorEditor> editor;
        CostMeter meter (audio);
        double emptyShownMs = 0.0, emptyHiddenMs = 0.0, editorMs = 0.0, hoveredMs = 0.0, hiddenMs = 0.0, closedMs = 0.0;
        int editorWidth = 0, editorHeight = 0;

        // Each figure: a warm-up, then the measured time, then what leads to the next figure.
        std::vector<std::pair<int, std::function<void()>>> steps;
        const auto measure = [&] (double& figure, std::function<void()> thenDo)
        {
            steps.emplace_back (warmUpMs, [&meter] { meter.start(); });
            steps.emplace_back (measuredMs,
                                [&figure, &meter, thenDo]
                                {
                                    figure = meter.stop();
                                    thenDo();
                                });
        };

        steps.emplace_back (0,
                            [&]
                            {
                                host.setShown (true);
                                emptyWindow.addToDesktop (0, hostHandle);
                                emptyWindow.setVisible (true);
                                XScreen::movePointerTo (1900, 1420);
                            });
        measure (emptyShownMs, [&] { host.setShown (false); });
        measure (emptyHiddenMs,
                 [&]
                 {
                     emptyWindow.removeFromDesktop();
                     host.setShown (true);

                     editor = std::make_unique<KVQuorbelAudioProcessorEditor> (processor);
                     editor->setSize (1760, 1376);
                     editor->setTopLeftPosition (0, 0);
                     editor->addToDesktop (0, hostHandle);
                     editor->setVisible (true);
                     editorWidth = editor->getWidth();
                     editorHeight = editor->getHeight();
                 });
        // The mouse elsewhere on the screen, as while the musician works in the host; then
        // resting over the panel, where the tooltip window watches it.
        measure (editorMs, [&] { XScreen::movePointerTo (700, 900); });
        measure (hoveredMs,
                 [&]
                 {
                     XScreen::movePointerTo (1900, 1420);
                     host.setShown (false);
                 });
        // The host closes its plug-in window by hiding it: the view stays attached.
        measure (hiddenMs, [&] { editor.reset(); });
        measure (closedMs, [] {});
        runSteps (std::move (steps));

        const auto percent = [] (double msPerSecond) { return msPerSecond / 10.0; };
        std::printf ("ORNEX editor at %d x %d in a host window, sequencer playing at 120 BPM on a real-time audio\n"
                     "thread, %.0f s of message loop per figure; CPU time per second of wall time, audio thread "
                     "excluded:\n",
                     editorWidth, editorHeight, measuredMs / 1000.0);
        std::printf (
            "  editor shown, mouse elsewhere:      %6.2f ms per second (%.2f %% of one core; target %.0f ms)\n",
            editorMs, percent (editorMs), targetMsPerSecond);
        std::printf ("  editor shown, mouse over it:        %6.2f ms per second\n", hoveredMs);
        std::printf (
            "  host window hidden, view attached:  %6.2f ms per second (%.2f %% of one core; %.0f %% of shown;\n"
            "                                      target at most 50 %% of shown and %.0f ms)\n",
            hiddenMs, percent (hiddenMs), editorMs > 0.0 ? 100.0 * hiddenMs / editorMs : 0.0, targetMsPerSecond);
        std::printf ("  view closed:                        %6.2f ms per second\n", closedMs);
        std::printf (
            "  an empty window in the host window: %6.2f ms per second shown, %.2f hidden (the framework's own "
            "share)\n",
            emptyShownMs, emptyHiddenMs);
        std::printf ("  the editor's refresh and painting:  %6.2f ms per second shown, %.2f hidden\n",
                     editorMs - emptyShownMs, hiddenMs - emptyHiddenMs);
    }
    home.deleteRecursively();
    return 0;
}
