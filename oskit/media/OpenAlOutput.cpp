#include "oskit/media/OpenAlOutput.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <AL/alext.h>

namespace oskit::media {

namespace {

// Outputs rendered by a thread of their own instead of a device, when chosen.
std::mutex g_renderingLock;
std::unique_ptr<OpenAlOutput::Rendering> g_rendering;

LPALCLOOPBACKOPENDEVICESOFT loopbackOpen() {
    return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}

LPALCRENDERSAMPLESSOFT renderSamples() {
    return reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
}

// No effect slots are used, so voices get no auxiliary sends: each of the context's voices
// otherwise carries their filter state, most of a megabyte in all.
const ALCint kContextAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

using SetThreadContext = ALCboolean(ALC_APIENTRY*)(ALCcontext*);

SetThreadContext setThreadContext() {
    static const auto function = alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")
                                     ? reinterpret_cast<SetThreadContext>(alcGetProcAddress(nullptr, "alcSetThreadContext"))
                                     : nullptr;
    return function;
}

}  // namespace

// On a machine with no sound card and no sound server, OpenAL's probe of the sound systems only
// fills the log with their complaints: it is told to use its null output at once.
void OpenAlOutput::chooseOutput() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (std::getenv("ALSOFT_DRIVERS")) {
            return;
        }
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::string dir = runtime ? runtime : "";
        const bool server = !dir.empty() && (exists(dir + "/pulse/native") || exists(dir + "/pipewire-0"));
        if (!server && !exists("/dev/snd")) {
            setenv("ALSOFT_DRIVERS", "null", 0);
        }
    });
}

void OpenAlOutput::renderAllOutputs(Rendering rendering) {
    std::lock_guard<std::mutex> hold(g_renderingLock);
    g_rendering = std::make_unique<Rendering>(std::move(rendering));
}

OpenAlOutput::OpenAlOutput() {
    chooseOutput();
    {
        std::lock_guard<std::mutex> hold(g_renderingLock);
        if (g_rendering) {
            openRendered(*g_rendering);
            return;
        }
    }
    m_device = alcOpenDevice(nullptr);
    if (m_device) {
        m_context = alcCreateContext(m_device, kContextAttributes);
        if (!m_context) {
            alcCloseDevice(m_device);
            m_device = nullptr;
        }
        return;
    }
    // The silent stand-in renders in 10 ms steps and throws the mix away.
    openRendered(Rendering{});
}

bool OpenAlOutput::openRendered(const Rendering& rendering) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || !loopbackOpen() || !renderSamples() ||
        rendering.rate <= 0 || rendering.stepFrames <= 0) {
        return false;
    }
    m_device = loopbackOpen()(nullptr);
    if (!m_device) {
        return false;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, rendering.rate, ALC_MAX_AUXILIARY_SENDS, 0, 0};
    m_context = alcCreateContext(m_device, attributes);
    if (!m_context) {
        alcCloseDevice(m_device);
        m_device = nullptr;
        return false;
    }
    m_clock = std::thread([this, rendering] { runClock(rendering); });
    return true;
}

OpenAlOutput::~OpenAlOutput() {
    if (m_clock.joinable()) {
        m_stopClock = true;
        m_clock.join();
    }
    if (m_context) {
        if (alcGetCurrentContext() == m_context) {
            alcMakeContextCurrent(nullptr);
        }
        alcDestroyContext(m_context);
    }
    if (m_device) {
        alcCloseDevice(m_device);
    }
}

bool OpenAlOutput::makeCurrentOnThisThread() const {
    const SetThreadContext set = setThreadContext();
    return m_context && set && set(m_context) == ALC_TRUE;
}

void OpenAlOutput::clearThreadContext() {
    if (const SetThreadContext set = setThreadContext()) {
        set(nullptr);
    }
}

void OpenAlOutput::suspend() {
    if (m_context) {
        alcSuspendContext(m_context);
    }
    m_clockPaused = true;
}

void OpenAlOutput::process() {
    if (m_context) {
        alcProcessContext(m_context);
    }
    m_clockPaused = false;
}

void OpenAlOutput::runClock(Rendering rendering) {
    const LPALCRENDERSAMPLESSOFT render = renderSamples();
    std::vector<ALshort> scratch(static_cast<size_t>(rendering.stepFrames) * 2);
    const auto step = std::chrono::nanoseconds(1000000000LL * rendering.stepFrames / rendering.rate);
    auto next = std::chrono::steady_clock::now();
    while (!m_stopClock) {
        if (!m_clockPaused) {
            render(m_device, scratch.data(), rendering.stepFrames);
            if (rendering.mix) {
                rendering.mix(scratch.data(), rendering.stepFrames);
            }
        }
        next += step;
        const auto now = std::chrono::steady_clock::now();
        // After a stall the clock picks up from now rather than rendering the gap in a burst.
        if (next < now - step * 10) {
            next = now;
        }
        std::this_thread::sleep_until(next);
    }
}

}  // namespace oskit::media
