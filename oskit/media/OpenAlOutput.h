#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include <AL/al.h>
#include <AL/alc.h>

namespace oskit::media {

// One OpenAL device with one context. It opens the default output; where there is none (a
// headless machine, a server) it opens a loopback device that a thread of its own renders at the
// pace of real time and throws away, so sources still play, advance and stop, only silently.
class OpenAlOutput {
public:
    // What a rendered output does with its mix: 16-bit stereo frames at `rate`, `stepFrames` at a
    // time at the pace of real time, handed to `mix` on the rendering thread.
    struct Rendering {
        int rate = 44100;
        int stepFrames = 441;
        std::function<void(const int16_t* stereo, int frames)> mix;
    };
    // From now on every output is a loopback device rendered so (benchmarks, measurements of what
    // is mixed). Call before the first output is opened.
    static void renderAllOutputs(Rendering rendering);

    // Opens the output; device() is null when even the silent one could not be had.
    OpenAlOutput();
    // Chooses the kind of output for the whole process. It reads the environment, which OpenAL
    // reads at its first call, so it runs once, on the main thread, before any output is opened
    // (the constructor calls it too).
    static void chooseOutput();
    ~OpenAlOutput();
    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;

    ALCdevice* device() const { return m_device; }
    ALCcontext* context() const { return m_context; }
    // True when the output is rendered by a thread of its own rather than a sound device.
    bool silent() const { return m_clock.joinable(); }

    // Makes this output's context current for the calling thread only, so a thread of its own
    // can play through it while the process-wide current context stays another's; false when
    // OpenAL cannot. clearThreadContext undoes it.
    bool makeCurrentOnThisThread() const;
    static void clearThreadContext();

    // Pauses and resumes the device's mixing (the silent clock stops rendering too).
    void suspend();
    void process();

private:
    bool openRendered(const Rendering& rendering);
    void runClock(Rendering rendering);

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    std::thread m_clock;
    std::atomic<bool> m_stopClock{false};
    std::atomic<bool> m_clockPaused{false};
};

}  // namespace oskit::media
