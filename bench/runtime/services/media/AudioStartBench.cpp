// Starts 1,000 short sounds, at most 24 playing at a time, through the audio engine (a player per
// element over the shared decoded sounds, as NativeAudio plays them) and through plain OpenAL (24
// sources over the same sounds in AL buffers), each on an output of the same kind that mixes in
// 5 ms steps at the pace of real time. For each side it prints the time from play() to the first
// mixed sample of the sound (the source's offset moves) and the process's CPU time per second of
// playback, over rounds that alternate which side goes first, and the spread of the ratios.
//   bench_audio_start [rounds]

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/Rounds.h"
#include "oskit/media/AudioFileReader.h"
#include "oskit/media/OpenAlOutput.h"
#include "runtime/services/media/AudioCache.h"
#include "runtime/services/media/AudioEngine.h"
#include "runtime/services/media/AudioEvents.h"
#include "runtime/services/media/AudioPlayer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSounds = 1000;
constexpr int kAtOnce = 24;
constexpr int kRate = 44100;
constexpr int kSoundFrames = kRate / 10;  // 0.1 s each
constexpr int kMixStep = kRate / 200;     // the output mixes 5 ms at a time
constexpr int kDefaultRounds = 3;
// Ends are looked for once a frame, as the runtime's frame step does.
constexpr auto kFrame = std::chrono::microseconds(16667);

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A mono 16-bit WAV of a tone.
void writeTone(const std::string& path, double frequency) {
    std::vector<int16_t> samples(kSoundFrames);
    for (int i = 0; i < kSoundFrames; ++i) {
        samples[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * frequency * i / kRate));
    }
    auto put32 = [](std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [](std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    const uint32_t bytes = kSoundFrames * 2;
    out.write("RIFF", 4);
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// Whether the mixer has taken samples from `source` since it was started.
bool mixed(ALuint source) {
    ALint offset = 0, state = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return offset > 0 || state == AL_STOPPED;
}

struct Result {
    std::vector<double> latencies;  // seconds, one per sound
    double cpuPerSecond = 0;
};

// Runs the schedule twice: sound i goes to slot i % 24 once that slot is free; `start(slot)` starts
// it and returns its source, `poll()` runs once a frame and frees the slots whose sound ended. The
// first pass waits for each sound's first mix before the next starts, timing it; the second starts
// them without watching, for the CPU time alone.
template <class Start, class Poll>
Result runSchedule(Start start, Poll poll, std::array<bool, kAtOnce>& busy) {
    Result result;
    result.latencies.reserve(kSounds);
    std::mt19937 random(1);
    std::uniform_int_distribution<int> phase(0, 1000000 * kMixStep / kRate);
    for (const bool timed : {true, false}) {
        const double cpu = tavix::bench::processCpuSeconds();
        const auto begin = Clock::now();
        auto nextFrame = Clock::now();
        for (int i = 0; i < kSounds;) {
            const int slot = i % kAtOnce;
            if (!busy[slot]) {
                busy[slot] = true;
                if (timed) {
                    // A sound starts anywhere within a mixing step, not always just after one.
                    std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));
                }
                const auto t0 = Clock::now();
                const ALuint source = start(slot);
                if (timed) {
                    while (source && !mixed(source)) {
                        std::this_thread::sleep_for(std::chrono::microseconds(50));
                    }
                    result.latencies.push_back(secondsSince(t0));
                }
                ++i;
                continue;
            }
            std::this_thread::sleep_until(nextFrame);
            nextFrame += kFrame;
            poll();
        }
        while (std::any_of(busy.begin(), busy.end(), [](bool b) { return b; })) {
            std::this_thread::sleep_until(nextFrame);
            nextFrame += kFrame;
            poll();
        }
        if (!timed) {
            result.cpuPerSecond = (tavix::bench::processCpuSeconds() - cpu) / secondsSince(begin);
        }
    }
    return result;
}

// Keeps the calling thread's current OpenAL context and puts it back.
class ContextScope {
public:
    explicit ContextScope(ALCcontext* context) : m_previous(alcGetCurrentContext()) { alcMakeContextCurrent(context); }
    ~ContextScope() { alcMakeContextCurrent(m_previous); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ALCcontext* m_previous;
};

// The audio engine: one player per slot, as 24 audio elements would hold.
class EngineSide : public tavix::AudioPlayerOwner {
public:
    explicit EngineSide(const std::vector<std::string>& files) : m_engine(nullptr) {
        for (int slot = 0; slot < kAtOnce; ++slot) {
            m_players[slot] = m_engine.createPlayer(this);
            m_players[slot]->setPath(files[slot]);
            m_players[slot]->setCache(m_engine.preload(files[slot], m_players[slot].get()));
            m_players[slot]->setStopped(false);
        }
        for (int i = 0; i < 100 && m_ready < kAtOnce; ++i) {
            m_engine.update(0.016);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool ready() const { return m_ready == kAtOnce && m_engine.hasDevice(); }

    Result run() {
        m_busy.fill(false);
        return runSchedule(
            [this](int slot) {
                tavix::AudioPlayer& player = *m_players[slot];
                player.setTime(0);
                player.play(false);
                return player.source();
            },
            [this] { m_engine.update(0.016); }, m_busy);
    }

    void audioEvent(tavix::AudioPlayer* player, int code) override {
        if (code == tavix::AudioEventCanplay) {
            ++m_ready;
        } else if (code == tavix::AudioEventEnd) {
            for (int slot = 0; slot < kAtOnce; ++slot) {
                if (m_players[slot].get() == player) {
                    m_busy[slot] = false;
                }
            }
        }
    }
    void pauseForHost() override {}

private:
    tavix::AudioEngine m_engine;
    std::array<std::unique_ptr<tavix::AudioPlayer>, kAtOnce> m_players;
    std::array<bool, kAtOnce> m_busy{};
    int m_ready = 0;
};

// Plain OpenAL: the sounds decoded into AL buffers, 24 sources, a sound started by binding its
// buffer and playing.
class PlainSide {
public:
    explicit PlainSide(const std::vector<std::string>& files) {
        ContextScope scope(m_output.context());
        alGenSources(kAtOnce, m_sources.data());
        alGenBuffers(kAtOnce, m_buffers.data());
        for (int slot = 0; slot < kAtOnce; ++slot) {
            oskit::media::AudioFileReader reader;
            std::vector<int16_t> pcm(kSoundFrames);
            if (reader.open(files[slot]) == 0 && reader.setClientFormat({kRate, 1}) == 0) {
                reader.read(kSoundFrames, pcm.data());
            }
            alBufferData(m_buffers[slot], AL_FORMAT_MONO16, pcm.data(), kSoundFrames * 2, kRate);
        }
    }
    ~PlainSide() {
        ContextScope scope(m_output.context());
        alDeleteSources(kAtOnce, m_sources.data());
        alDeleteBuffers(kAtOnce, m_buffers.data());
    }
    bool ready() const { return m_output.context() != nullptr; }

    Result run() {
        ContextScope scope(m_output.context());
        std::array<bool, kAtOnce> busy{};
        Result result = runSchedule(
            [this](int slot) {
                alSourcei(m_sources[slot], AL_BUFFER, static_cast<ALint>(m_buffers[slot]));
                alSourcePlay(m_sources[slot]);
                return m_sources[slot];
            },
            [this, &busy] {
                for (int slot = 0; slot < kAtOnce; ++slot) {
                    ALint state = 0;
                    alGetSourcei(m_sources[slot], AL_SOURCE_STATE, &state);
                    if (busy[slot] && state == AL_STOPPED) {
                        alSourcei(m_sources[slot], AL_BUFFER, 0);
                        busy[slot] = false;
                    }
                }
            },
            busy);
        return result;
    }

private:
    oskit::media::OpenAlOutput m_output;
    std::array<ALuint, kAtOnce> m_sources{};
    std::array<ALuint, kAtOnce> m_buffers{};
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    oskit::media::OpenAlOutput::renderAllOutputs({kRate, kMixStep, {}});
    const std::string directory = std::filesystem::temp_directory_path() / "tavix-bench-audio";
    std::filesystem::create_directories(directory);
    std::vector<std::string> files;
    for (int i = 0; i < kAtOnce; ++i) {
        files.push_back(directory + "/tone" + std::to_string(i) + ".wav");
        writeTone(files.back(), 220 + 20 * i);
    }

    std::vector<double> engineLatency, plainLatency, engineCpu, plainCpu;
    std::vector<double> engineP95, plainP95;
    // Each side has its output (and its mixing thread) only while it runs.
    for (int round = 0; round < rounds; ++round) {
        for (int side : tavix::bench::roundOrder(2, round)) {
            Result result;
            if (side == 0) {
                EngineSide engine(files);
                if (!engine.ready()) {
                    std::fprintf(stderr, "bench_audio_start: the engine has no output or did not decode\n");
                    return 1;
                }
                result = engine.run();
            } else {
                PlainSide plain(files);
                if (!plain.ready()) {
                    std::fprintf(stderr, "bench_audio_start: plain OpenAL has no output\n");
                    return 1;
                }
                result = plain.run();
            }
            std::vector<double> sorted = result.latencies;
            std::sort(sorted.begin(), sorted.end());
            (side == 0 ? engineLatency : plainLatency).push_back(sorted[sorted.size() / 2] * 1000);
            (side == 0 ? engineP95 : plainP95).push_back(sorted[sorted.size() * 95 / 100] * 1000);
            (side == 0 ? engineCpu : plainCpu).push_back(result.cpuPerSecond * 1000);
        }
    }
    std::filesystem::remove_all(directory);

    std::printf("%d sounds of %.1f s, %d at a time, mixed in %.1f ms steps; %d rounds\n", kSounds,
                static_cast<double>(kSoundFrames) / kRate, kAtOnce, 1000.0 * kMixStep / kRate, rounds);
    tavix::bench::printSpread("engine play() to first mix, median ms", engineLatency, 3);
    tavix::bench::printSpread("OpenAL play() to first mix, median ms", plainLatency, 3);
    tavix::bench::printSpread("engine play() to first mix, 95th percentile ms", engineP95, 3);
    tavix::bench::printSpread("OpenAL play() to first mix, 95th percentile ms", plainP95, 3);
    tavix::bench::printSpread("engine CPU ms per second of playback", engineCpu, 2);
    tavix::bench::printSpread("OpenAL CPU ms per second of playback", plainCpu, 2);
    tavix::bench::printSpread("latency ratio engine / OpenAL", tavix::bench::ratios(engineLatency, plainLatency), 3);
    tavix::bench::printSpread("CPU ratio engine / OpenAL", tavix::bench::ratios(engineCpu, plainCpu), 3);
    return 0;
}
