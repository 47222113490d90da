/*
 * Tests AudioEngine's loading, decoding, source sharing and pausing through AudioPlayers, each
 * driven by a RecordingOwner that logs event codes and can react to an end. The fixture's load
 * creates a player and asks the engine to preload its path into a cache shared by every load of
 * that path; pump then calls engine->update every 5 ms until a condition holds. Sounds are sine
 * WAV or encoded files in a scratch directory. Their frame counts are chosen to fall on either
 * side of the one-mebibyte limit between whole and streamed decoding, or to outlast or fill the
 * fixed pool of kMaxSources sources.
 */
#include "runtime/services/media/AudioEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "oskit/media/AudioSession.h"
#include "runtime/core/NativeContext.h"
#include "runtime/services/files/GameFileAccess.h"
#include "runtime/services/media/AudioCache.h"
#include "runtime/services/media/AudioEvents.h"
#include "runtime/services/media/AudioPlayer.h"
#include "tests/runtime/services/media/MediaTestSupport.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/media/MediaFixtures.h"

namespace tavix {
namespace {

using oskit::media::AudioSession;
using Clock = std::chrono::steady_clock;

// An element stand-in: records what the engine tells it and pauses as the script element would.
struct RecordingOwner : AudioPlayerOwner {
    std::unique_ptr<AudioPlayer> player;
    std::vector<int> events;
    int hostPauses = 0;
    Clock::time_point endedAt{};
    // Run at each end, as an element's listener would.
    std::function<void()> onEnd;

    void audioEvent(AudioPlayer* from, int code) override {
        // An ASSERT in a void method returns from it on failure. This one checks that each event
        // comes from this owner's own player, which also fails if an event arrives after that
        // player was destroyed.
        ASSERT_EQ(from, player.get());
        events.push_back(code);
        if (code == AudioEventEnd) {
            // endedAt lets a test measure how long a sound was heard from its own start time.
            endedAt = Clock::now();
            if (onEnd) {
                onEnd();
            }
        }
    }
    void pauseForHost() override {
        ++hostPauses;
        // The owner pauses its player itself, so the engine's resume does not restart it, as the
        // mini-game mode test checks.
        player->pause(false);
    }
    int count(int code) const { return static_cast<int>(std::count(events.begin(), events.end(), code)); }
};

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The audio session is shared by all tests, so it is reset before each engine is made.
        AudioSession::shared().reset();
        engine = AudioEngine::create(&context);
    }
    // Owners, and the players they hold, are destroyed before the engine that created them.
    void TearDown() override { owners.clear(); engine.reset(); }

    RecordingOwner& load(const std::string& path) {
        // Owners live behind unique_ptr, so the references load returns stay valid as the vector
        // grows.
        auto owner = std::make_unique<RecordingOwner>();
        owner->player = engine->createPlayer(owner.get());
        owner->player->setPath(path);
        // preload hands back the cache for the path; loads of one path get the same cache.
        owner->player->setCache(engine->preload(path, owner->player.get()));
        owner->player->setStopped(false);
        owners.push_back(std::move(owner));
        return *owners.back();
    }
    // Runs updates every 5 ms until `done` holds or `seconds` pass; whether it held.
    bool pump(double seconds, const std::function<bool()>& done) {
        // done is checked after each update and once more at the deadline, so a condition met by
        // the last update still counts.
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            engine->update(0.005);
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    std::string wav(const std::string& name, int rate, int channels, int64_t frames, double frequency = 440) {
        const std::string path = dir / name;
        // EXPECT rather than ASSERT, because this helper returns a value; a failed write shows up
        // in the steps that follow.
        EXPECT_TRUE(testsupport::writeSineWav(path, rate, channels, frames, frequency));
        return path;
    }

    NativeContext context;
    testsupport::ScratchDirectory dir;
    std::unique_ptr<AudioEngine> engine;
    std::vector<std::unique_ptr<RecordingOwner>> owners;
};

TEST_F(AudioEngineTest, HasAFullSourcePoolEvenWithoutASoundDevice) {
    ASSERT_TRUE(engine->openOutput());
    ASSERT_TRUE(engine->hasDevice());
    // Opening output fills the whole pool and makes the shared session active in its ambient
    // category.
    EXPECT_EQ(engine->sourceCount(), AudioEngine::kMaxSources);
    EXPECT_TRUE(AudioSession::shared().active());
    EXPECT_EQ(AudioSession::shared().category(), AudioSession::Category::Ambient);
}

TEST_F(AudioEngineTest, TwoLoadsOfOnePathShareOneDecode) {
    const std::string path = wav("shared.wav", 22050, 1, 2205);
    RecordingOwner& first = load(path);
    RecordingOwner& second = load(path);
    EXPECT_EQ(first.player->cache(), second.player->cache());
    // Both players hold one cache that is still in its new state: preloading alone decodes
    // nothing.
    EXPECT_EQ(first.player->cache()->state(), AudioCache::StateNew);
    // The first update decodes, the second delivers both answers together.
    engine->update(0);
    EXPECT_TRUE(first.events.empty());
    engine->update(0);
    EXPECT_EQ(first.events, std::vector<int>{AudioEventCanplay});
    EXPECT_EQ(second.events, std::vector<int>{AudioEventCanplay});
    // A load after the decode hears at the next update, without a new decode.
    RecordingOwner& third = load(path);
    EXPECT_EQ(third.player->cache(), first.player->cache());
    engine->update(0);
    EXPECT_EQ(third.events, std::vector<int>{AudioEventCanplay});
}

TEST_F(AudioEngineTest, OutputOpensAtTheFirstPlayAndTheSoundStillPlaysWhole) {
    // 13230 frames at 44100 Hz is 0.3 s; the end check allows 0.25 s for timing slack.
    const std::string path = wav("first.wav", 44100, 1, 13230);
    RecordingOwner& owner = load(path);
    ASSERT_TRUE(pump(1, [&] { return !owner.events.empty(); }));
    EXPECT_EQ(owner.events, std::vector<int>{AudioEventCanplay});
    // Loaded and decoded, but nothing played yet: no output, no sources.
    EXPECT_FALSE(engine->hasDevice());
    EXPECT_EQ(engine->sourceCount(), 0);
    const auto started = Clock::now();
    // The first play opens the output and fills the pool before it returns.
    owner.player->play(false);
    EXPECT_TRUE(engine->hasDevice());
    EXPECT_EQ(engine->sourceCount(), AudioEngine::kMaxSources);
    EXPECT_TRUE(owner.player->playing());
    ASSERT_TRUE(pump(2, [&] { return owner.count(AudioEventEnd) > 0; }));
    EXPECT_GE(std::chrono::duration<double>(owner.endedAt - started).count(), 0.25);
}

TEST_F(AudioEngineTest, FirstPlayWhilePausedWaitsForTheResume) {
    // 4410 frames at 44100 Hz is 0.1 s, so no end within 0.3 s shows the sound was held rather
    // than played.
    const std::string path = wav("paused.wav", 44100, 1, 4410);
    RecordingOwner& owner = load(path);
    ASSERT_TRUE(pump(1, [&] { return !owner.events.empty(); }));
    engine->pause();
    owner.player->play(false);
    EXPECT_TRUE(engine->hasDevice());
    // The output opens even while the engine is paused, but the player does not count as playing.
    EXPECT_FALSE(owner.player->playing());
    EXPECT_FALSE(pump(0.3, [&] { return owner.count(AudioEventEnd) > 0; }));
    engine->resume();
    // Resume makes the shared session active again.
    EXPECT_TRUE(AudioSession::shared().active());
    ASSERT_TRUE(pump(2, [&] { return owner.count(AudioEventEnd) > 0; }));
}

// One size case: the file's extension picks WAV or encoded media, and streamed is the decode path
// expected for it.
struct BoundaryCase {
    const char* name;
    const char* file;
    int rate;
    int channels;
    int64_t frames;
    bool streamed;
};

class AudioEngineBoundary : public AudioEngineTest, public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(AudioEngineBoundary, DecodesUpToOneMebibyteWholeAndStreamsAbove) {
    const BoundaryCase& c = GetParam();
    std::string path = dir / c.file;
    // Names ending in .wav get a sine WAV; any other name is written as encoded media.
    if (std::string(c.file).ends_with(".wav")) {
        ASSERT_TRUE(testsupport::writeSineWav(path, c.rate, c.channels, c.frames, 440));
    } else {
        testsupport::EncodedMedia media;
        media.rate = c.rate;
        media.channels = c.channels;
        media.frames = c.frames;
        ASSERT_TRUE(testsupport::writeEncodedMedia(path, media));
    }
    RecordingOwner& owner = load(path);
    // Two updates: the first decodes, the second delivers canplay.
    engine->update(0);
    engine->update(0);
    ASSERT_EQ(owner.events, std::vector<int>{AudioEventCanplay});
    AudioCache* cache = owner.player->cache();
    EXPECT_EQ(cache->streamed(), c.streamed);
    // Decoded data is 16-bit, mono or stereo by channel count.
    EXPECT_EQ(cache->format(), c.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16);
    if (c.streamed) {
        // A stream chunk is a tenth of the rate in frames: 4410 frames, or 0.1 s, at 44100 Hz.
        EXPECT_EQ(cache->framesPerChunk(), static_cast<uint32_t>(c.rate / 10));
        // preread(2) returns exactly one chunk's bytes.
        EXPECT_EQ(cache->preread(2).size(), cache->bytesPerChunk());
    } else {
        // A whole sound holds a buffer; -1 cast to ALuint is treated as no buffer here.
        EXPECT_NE(cache->buffer(), static_cast<ALuint>(-1));
    }
}

// 16-bit PCM size decides the path. 262144 stereo frames × 4 bytes is exactly 1048576 bytes and is
// decoded whole; 262145 frames is 4 bytes over and is streamed. For the mono encoded files, 520000
// × 2 = 1040000 bytes is whole and 530000 × 2 = 1060000 is streamed.
INSTANTIATE_TEST_SUITE_P(
    Sizes, AudioEngineBoundary,
    ::testing::Values(BoundaryCase{"WavExactlyOneMebibyte", "a.wav", 44100, 2, 262144, false},
                      BoundaryCase{"WavOneFrameMore", "b.wav", 44100, 2, 262145, true},
                      BoundaryCase{"OggJustUnder", "c.ogg", 44100, 1, 520000, false},
                      BoundaryCase{"OggJustOver", "d.ogg", 44100, 1, 530000, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioEngineTest, StreamedSoundEndsOnlyAfterItsStreamDrains) {
    // Just over 1 MiB, and short: 1.4 s of 192 kHz stereo.
    const std::string path = wav("stream.wav", 192000, 2, 262144 + 6000);
    RecordingOwner& owner = load(path);
    ASSERT_TRUE(pump(1, [&] { return !owner.events.empty(); }));
    ASSERT_TRUE(owner.player->cache()->streamed());
    const float duration = owner.player->cache()->duration();
    const auto started = Clock::now();
    owner.player->play(false);
    EXPECT_TRUE(owner.player->playing());
    // Waits the sound's duration plus 2 s of slack.
    ASSERT_TRUE(pump(duration + 2, [&] { return owner.count(AudioEventEnd) > 0; }));
    const double heard = std::chrono::duration<double>(owner.endedAt - started).count();
    // The end must not come early: 268144 frames at 192000 Hz is about 1.397 s, less 0.15 s of
    // slack.
    EXPECT_GE(heard, duration - 0.15);
    // Streamed playback sends at least two time updates over that span; whole sounds send none.
    EXPECT_GE(owner.count(AudioEventTimeUpdate), 2);
    // After the end the source is returned and the player leaves the playing set.
    EXPECT_EQ(engine->sourcesInUse(), 0);
    EXPECT_EQ(engine->playingCount(), 0u);
}

// A game's sound is read from the file opened when it was loaded, by every stream of it: a link
// put in place of its path later, even one to a file outside the game's roots, is not read. A
// link out that is there at the load fails as a missing file.
TEST_F(AudioEngineTest, AGamesSoundIsReadFromTheFileOpenedAtItsLoad) {
    std::filesystem::create_directories(dir / "game");
    std::filesystem::create_directories(dir / "outside");
    // Sounds under this folder count as the game's own.
    GameFileAccess::setGameFolder(dir / "game");
    // Clears the game folder at scope exit, including when an ASSERT returns early.
    struct ForgetFolder {
        ~ForgetFolder() { GameFileAccess::setGameFolder(std::string()); }
    } forget;
    // A good sound, short: one a player could hear.
    const std::string outsideFile = wav("outside/short.wav", 8000, 1, 800);
    // The link is in place before the load, so the load reports a single error.
    std::filesystem::create_symlink(outsideFile, dir / "game/planted.wav");
    RecordingOwner& planted = load(dir / "game/planted.wav");
    ASSERT_TRUE(pump(1, [&] { return !planted.events.empty(); }));
    EXPECT_EQ(planted.events, std::vector<int>{AudioEventError});

    // The file is handed on by a name without its extension: the container is found from its bytes.
    for (const char* name : {"game/tone.ogg", "game/tone.mp3"}) {
        testsupport::EncodedMedia media;
        media.rate = 22050;
        media.channels = 1;
        media.frames = 4410;
        // The sound is skipped when the helper cannot write this container.
        if (!testsupport::writeEncodedMedia(dir / name, media)) {
            continue;
        }
        RecordingOwner& encoded = load(dir / name);
        ASSERT_TRUE(pump(1, [&] { return !encoded.events.empty(); })) << name;
        EXPECT_EQ(encoded.events, std::vector<int>{AudioEventCanplay}) << name;
    }

    // Streamed: each play opens the sound again.
    const std::string path = wav("game/stream.wav", 192000, 2, 262144 + 6000);
    RecordingOwner& owner = load(path);
    ASSERT_TRUE(pump(1, [&] { return !owner.events.empty(); }));
    ASSERT_TRUE(owner.player->cache()->streamed());
    // After the load, the streamed file is moved and a link to the 0.1 s outside sound takes its
    // path. Hearing close to the full 1.4 s shows the play read the original file.
    std::filesystem::rename(path, dir / "game/moved.wav");
    std::filesystem::create_symlink(outsideFile, path);
    const float duration = owner.player->cache()->duration();
    const auto started = Clock::now();
    owner.player->play(false);
    ASSERT_TRUE(pump(duration + 2, [&] { return owner.count(AudioEventEnd) > 0; }));
    EXPECT_GE(std::chrono::duration<double>(owner.endedAt - started).count(), duration - 0.15);
}

TEST_F(AudioEngineTest, WholeSoundEndsAndNeverSendsTimeUpdates) {
    // 0.3 s at 44100 Hz, decoded whole.
    const std::string path = wav("short.wav", 44100, 1, 13230);
    RecordingOwner& owner = load(path);
    ASSERT_TRUE(pump(1, [&] { return !owner.events.empty(); }));
    const auto started = Clock::now();
    owner.player->play(false);
    ASSERT_TRUE(pump(2, [&] { return owner.count(AudioEventEnd) > 0; }));
    EXPECT_GE(std::chrono::duration<double>(owner.endedAt - started).count(), 0.25);
    // Whole sounds send no time updates, unlike streamed ones.
    EXPECT_EQ(owner.count(AudioEventTimeUpdate), 0);
}

TEST_F(AudioEngineTest, SoundWithNoFreeSourcePlaysSilentlyThenTakesAFreedSourceAndEnds) {
    const std::string shortPath = wav("short.wav", 8000, 1, 4000);  // 0.5 s
    // Long enough that the short sounds end, on a starved device thread too, well before it does.
    const std::string longPath = wav("long.wav", 8000, 1, 32000);  // 4 s
    // kMaxSources short sounds fill every source, so the long one starts with none.
    for (int i = 0; i < AudioEngine::kMaxSources; ++i) {
        load(shortPath);
    }
    RecordingOwner& late = load(longPath);
    engine->update(0);
    engine->update(0);
    for (int i = 0; i < AudioEngine::kMaxSources; ++i) {
        owners[i]->player->play(false);
    }
    const auto started = Clock::now();
    late.player->play(false);
    EXPECT_EQ(engine->sourcesInUse(), AudioEngine::kMaxSources);
    // Every player counts as playing, silent or not: kMaxSources on sources plus the late one, 25
    // in all.
    EXPECT_EQ(engine->playingCount(), 25u);
    // Source 0 means no source: the late sound plays silently while its clock still runs.
    EXPECT_EQ(late.player->source(), 0u);
    EXPECT_TRUE(late.player->silent());
    EXPECT_TRUE(late.player->playing());
    // Its clock passes 0.1 s while it is silent.
    ASSERT_TRUE(pump(5, [&] { return late.player->currentTime() > 0.1f; }));
    // Once the short sounds have ended it goes on audibly from where its clock was, not from the start.
    ASSERT_TRUE(pump(10, [&] { return late.player->source() != 0u; }));
    EXPECT_FALSE(late.player->silent());
    // A time above 0.3 s shows it went on from its running clock, not from 0.
    EXPECT_GT(late.player->currentTime(), 0.3f);
    ASSERT_TRUE(pump(20, [&] { return late.count(AudioEventEnd) > 0; }));
    // 4 s of sound, less 0.15 s of slack, measured from its play call.
    EXPECT_GE(std::chrono::duration<double>(late.endedAt - started).count(), 4 - 0.15);
    // Each short sound and the late one ended exactly once.
    for (auto& owner : owners) {
        EXPECT_EQ(owner->count(AudioEventEnd), 1);
    }
    EXPECT_EQ(engine->sourcesInUse(), 0);
    EXPECT_EQ(engine->playingCount(), 0u);
}

// With every source taken, a sound started as another ends (an end's listener starting the loop
// again or the next sound) gets the source that frees, and is heard from its start; the sounds
// playing silently for want of a source take one only when no new sound did.
TEST_F(AudioEngineTest, FreedSourceGoesToANewSoundBeforeASilentSoundsTail) {
    const std::string shortPath = wav("short.wav", 8000, 1, 2400);  // 0.3 s
    const std::string longPath = wav("long.wav", 8000, 1, 80000);   // 10 s
    // One short looping sound and kMaxSources - 1 long ones take every source; the eight extra
    // long ones play silently.
    RecordingOwner& looping = load(shortPath);
    for (int i = 1; i < AudioEngine::kMaxSources; ++i) {
        load(longPath);
    }
    std::vector<RecordingOwner*> silent;
    for (int i = 0; i < 8; ++i) {
        silent.push_back(&load(longPath));
    }
    engine->update(0);
    engine->update(0);
    for (auto& owner : owners) {
        owner->player->play(false);
    }
    for (RecordingOwner* owner : silent) {
        ASSERT_TRUE(owner->player->silent());
    }
    // Counts the silent sounds that have taken a source.
    auto silentWithSource = [&] {
        return std::count_if(silent.begin(), silent.end(),
                             [](auto* owner) { return owner->player->source() != 0; });
    };
    std::vector<bool> restartsHeard;
    std::vector<long> tailsTaken;
    // For up to three ends, the listener restarts the loop and records two things: whether the
    // restart got an audible source, and whether any silent sound had taken a source. The fourth
    // end does nothing.
    looping.onEnd = [&] {
        if (restartsHeard.size() == 3) {
            return;
        }
        looping.player->play(false);
        restartsHeard.push_back(looping.player->source() != 0 && !looping.player->silent());
        tailsTaken.push_back(silentWithSource());
    };
    // Four ends of a 0.3 s sound take about 1.2 s; 8 s is slack.
    ASSERT_TRUE(pump(8, [&] { return looping.count(AudioEventEnd) == 4; }));
    EXPECT_EQ(restartsHeard, std::vector<bool>(3, true));
    EXPECT_EQ(tailsTaken, std::vector<long>(3, 0));
    // The last end starts nothing: a silent sound goes on audibly on its source at the next update.
    ASSERT_TRUE(pump(1, [&] { return silentWithSource() == 1; }));
    // Exactly one silent sound takes the freed source, and the pool is full again.
    EXPECT_EQ(engine->sourcesInUse(), AudioEngine::kMaxSources);
}

// Of the sounds playing silently, a freed source goes to the one with the most left to hear, not
// to a shorter one's last moments, whether it started before the shorter ones or after them.
class AudioEngineSilentOrder : public AudioEngineTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AudioEngineSilentOrder, FreedSourceGoesToTheSilentSoundWithTheMostLeft) {
    const bool longestFirst = GetParam();
    const std::string shortPath = wav("short.wav", 8000, 1, 1600);     // 0.2 s
    const std::string middlePath = wav("middle.wav", 8000, 1, 16000);  // 2 s
    const std::string longPath = wav("long.wav", 8000, 1, 80000);      // 10 s
    RecordingOwner& freeing = load(shortPath);
    for (int i = 1; i < AudioEngine::kMaxSources; ++i) {
        load(longPath);
    }
    // The longest silent sound is loaded either before or after the seven 2 s ones, as the
    // parameter says.
    RecordingOwner* longest = longestFirst ? &load(longPath) : nullptr;
    std::vector<RecordingOwner*> shorter;
    for (int i = 0; i < 7; ++i) {
        shorter.push_back(&load(middlePath));
    }
    if (!longestFirst) {
        longest = &load(longPath);
    }
    engine->update(0);
    engine->update(0);
    for (auto& owner : owners) {
        owner->player->play(false);
    }
    ASSERT_TRUE(longest->player->silent());
    // The 0.2 s sound ends and frees its source.
    ASSERT_TRUE(pump(5, [&] { return freeing.count(AudioEventEnd) == 1; }));
    // One more update hands out the freed source: the 10 s sound, which has the most left, must
    // get it over every 2 s one.
    engine->update(0);
    EXPECT_NE(longest->player->source(), 0u);
    for (RecordingOwner* owner : shorter) {
        EXPECT_EQ(owner->player->source(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, AudioEngineSilentOrder, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "LongestFirst" : "LongestLast"); });

TEST_F(AudioEngineTest, SilentSoundsKeepTheirRateAndHostPauseAndEveryOneEnds) {
    const std::string path = wav("tone.wav", 8000, 1, 16000);  // 2 s
    // kMaxSources + 2 copies of a 2 s tone, so the last two play silently.
    for (int i = 0; i < AudioEngine::kMaxSources + 2; ++i) {
        load(path);
    }
    engine->update(0);
    engine->update(0);
    RecordingOwner& fast = *owners[AudioEngine::kMaxSources];
    RecordingOwner& slow = *owners[AudioEngine::kMaxSources + 1];
    // Rate 2 on the first silent sound means its silent clock must run faster.
    fast.player->setRate(2);
    for (auto& owner : owners) {
        owner->player->play(false);
    }
    ASSERT_TRUE(fast.player->silent());
    ASSERT_TRUE(slow.player->silent());
    ASSERT_TRUE(pump(5, [&] { return fast.player->currentTime() > 0.2f; }));
    // At double rate the fast clock should be near twice the slow one; the factor 1.5 allows for
    // timing.
    EXPECT_GT(fast.player->currentTime(), 1.5f * slow.player->currentTime());
    engine->pause();
    // Pausing the engine keeps every player counted as playing.
    EXPECT_EQ(engine->playingCount(), owners.size());
    std::vector<float> kept;
    for (auto& owner : owners) {
        kept.push_back(owner->player->currentTime());
    }
    // During 0.3 s of updates while paused, no clock moves and no sound ends.
    pump(0.3, [] { return false; });
    for (size_t i = 0; i < owners.size(); ++i) {
        EXPECT_EQ(owners[i]->player->currentTime(), kept[i]) << i;
        EXPECT_EQ(owners[i]->count(AudioEventEnd), 0) << i;
    }
    engine->resume();
    // After resume every sound, the silent ones included, ends once.
    ASSERT_TRUE(pump(20, [&] {
        return std::all_of(owners.begin(), owners.end(),
                           [](auto& owner) { return owner->count(AudioEventEnd) > 0; });
    }));
    for (auto& owner : owners) {
        EXPECT_EQ(owner->count(AudioEventEnd), 1);
    }
    EXPECT_EQ(engine->sourcesInUse(), 0);
    EXPECT_EQ(engine->playingCount(), 0u);
}

TEST_F(AudioEngineTest, UnreadableFileFailsOnceAndEveryLaterLoadHearsIt) {
    // 3000 identical bytes in a file named .ogg, which the decoder cannot read.
    const std::string path = dir.write("garbage.ogg", std::string(3000, '\x11'));
    RecordingOwner& first = load(path);
    engine->update(0);
    engine->update(0);
    EXPECT_EQ(first.events, std::vector<int>{AudioEventError});
    // The failure is kept in the shared cache.
    EXPECT_EQ(first.player->cache()->state(), AudioCache::StateFailed);
    RecordingOwner& again = load(path);
    engine->update(0);
    // A later load of the path hears the stored failure at the next update, without a new decode.
    EXPECT_EQ(again.events, std::vector<int>{AudioEventError});
    // Playing a failed sound does nothing and reports nothing.
    again.player->play(false);
    engine->update(0);
    EXPECT_EQ(again.events, std::vector<int>{AudioEventError});
}

TEST_F(AudioEngineTest, HostPauseKeepsPositionAndResumeRestartsInWebMode) {
    // 5 s at 22050 Hz, long enough to still be playing when the engine pauses.
    const std::string path = wav("tone.wav", 22050, 1, 22050 * 5);
    RecordingOwner& owner = load(path);
    ASSERT_TRUE(pump(1, [&] { return !owner.events.empty(); }));
    owner.player->play(false);
    // The device plays on its own thread, which a busy machine starves: the sound has got
    // somewhere when its position says so, not after some time of the test's.
    ASSERT_TRUE(pump(10, [&] { return owner.player->currentTime() > 0.2f; }));
    // In the default run mode, a host pause frees the source but keeps the player in the playing
    // set, marks it as paused by the engine and makes the session inactive.
    engine->pause();
    EXPECT_EQ(owner.player->source(), 0u);
    EXPECT_TRUE(owner.player->pausedByEngine());
    EXPECT_EQ(engine->playingCount(), 1u);
    EXPECT_FALSE(AudioSession::shared().active());
    const float kept = owner.player->currentTime();
    EXPECT_GT(kept, 0.2f);
    // No end arrives during 0.2 s of updates while paused.
    pump(0.2, [] { return false; });
    EXPECT_EQ(owner.count(AudioEventEnd), 0);
    engine->resume();
    EXPECT_TRUE(owner.player->playing());
    // Resume goes on from the kept position, within 0.01 s.
    EXPECT_GE(owner.player->currentTime(), kept - 0.01f);
    // pauseForHost is not called in this mode.
    EXPECT_EQ(owner.hostPauses, 0);
}

TEST_F(AudioEngineTest, HostPauseInMiniGameModePausesElementsAndLeavesThemPaused) {
    // In run mode 1, a host pause goes through the owner's pauseForHost.
    context.setRunMode(1);
    const std::string path = wav("tone.wav", 22050, 1, 22050 * 2);
    RecordingOwner& owner = load(path);
    ASSERT_TRUE(pump(1, [&] { return !owner.events.empty(); }));
    owner.player->play(false);
    engine->pause();
    // The owner paused its player itself, so the player leaves the playing set and resume does not
    // restart it.
    EXPECT_EQ(owner.hostPauses, 1);
    EXPECT_TRUE(engine->audiosPausedForHost());
    EXPECT_EQ(engine->playingCount(), 0u);
    engine->resume();
    EXPECT_FALSE(owner.player->playing());
    EXPECT_FALSE(engine->audiosPausedForHost());
}

TEST_F(AudioEngineTest, InterruptionsPauseAndResumeUnlessTheHostPausedFirst) {
    const std::string path = wav("tone.wav", 22050, 1, 22050 * 2);
    RecordingOwner& owner = load(path);
    ASSERT_TRUE(pump(1, [&] { return !owner.events.empty(); }));
    owner.player->play(false);

    AudioSession& session = AudioSession::shared();
    // When an interruption begins, the engine pauses and marks itself interrupted.
    session.interrupt(AudioSession::Interruption::Began);
    EXPECT_TRUE(engine->paused());
    EXPECT_TRUE(engine->interrupted());
    // An end heard while the application is inactive waits until it is active again.
    session.setApplicationActive(false);
    session.interrupt(AudioSession::Interruption::Ended);
    EXPECT_TRUE(engine->paused());
    session.setApplicationActive(true);
    // Becoming active again applies the deferred end: the engine resumes and the sound plays.
    EXPECT_FALSE(engine->paused());
    EXPECT_TRUE(owner.player->playing());

    // If the host paused first, the interruption is not marked, and its end leaves the engine
    // paused until resume is called.
    engine->pause();
    session.interrupt(AudioSession::Interruption::Began);
    EXPECT_FALSE(engine->interrupted());
    session.interrupt(AudioSession::Interruption::Ended);
    EXPECT_TRUE(engine->paused());
    engine->resume();
    EXPECT_TRUE(owner.player->playing());
}

// One end case: a whole or streamed sound, the time to set, and whether that time is set before
// play or while playing.
struct EndCase {
    const char* name;
    bool streamed;
    // Where the play starts (before the play) or where the playing sound is put; -1: its duration.
    float seconds;
    bool whilePlaying;
};

class AudioEngineEnd : public AudioEngineTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(AudioEngineEnd, PlayFromAtOrPastTheEndEndsAtTheNextUpdate) {
    const EndCase& c = GetParam();
    // 0.1 s whole, or 1.4 s of 192 kHz stereo (just over 1 MiB) streamed.
    const std::string path =
        c.streamed ? wav("stream.wav", 192000, 2, 262144 + 6000) : wav("short.wav", 8000, 1, 800);
    RecordingOwner& owner = load(path);
    ASSERT_TRUE(pump(1, [&] { return !owner.events.empty(); }));
    ASSERT_EQ(owner.player->cache()->streamed(), c.streamed);
    // -1 stands for the cache's duration; 0.5, 5 and 10 all lie beyond the 0.1 s or 1.4 s sound.
    const float seconds = c.seconds < 0 ? owner.player->cache()->duration() : c.seconds;
    if (!c.whilePlaying) {
        owner.player->setTime(seconds);
    }
    owner.player->play(false);
    if (c.whilePlaying) {
        owner.player->setTime(seconds);
    }
    // A play at or past the end takes no source.
    EXPECT_EQ(engine->sourcesInUse(), 0);
    engine->update(0);
    // The next update sends one end and removes the player from the playing set.
    EXPECT_EQ(owner.count(AudioEventEnd), 1);
    EXPECT_FALSE(owner.player->playing());
    EXPECT_EQ(engine->playingCount(), 0u);
    // Played again from the start, it plays on a source.
    owner.player->play(false);
    EXPECT_NE(owner.player->source(), 0u);
    EXPECT_FALSE(owner.player->silent());
}

INSTANTIATE_TEST_SUITE_P(Starts, AudioEngineEnd,
                         ::testing::Values(EndCase{"WholePastTheEnd", false, 0.5f, false},
                                           EndCase{"WholeAtTheEnd", false, -1, false},
                                           EndCase{"WholePutPastTheEndWhilePlaying", false, 5, true},
                                           EndCase{"StreamedPastTheEnd", true, 10, false},
                                           EndCase{"StreamedAtTheEnd", true, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioEngineTest, PlayerDestroyedWhileWaitingForItsDecodeIsForgotten) {
    // Two players wait on one decode; the first plays and is destroyed before the decode finishes.
    const std::string path = wav("tone.wav", 8000, 1, 800);
    RecordingOwner& owner = load(path);
    RecordingOwner& other = load(path);
    owner.player->play(false);
    // The owner stays in owners with a null player. An event sent for the destroyed player would
    // fail the owner's from check.
    owner.player.reset();
    engine->update(0);
    engine->update(0);
    // The other player still gets canplay, and the destroyed player's play left no source in use.
    EXPECT_EQ(other.events, std::vector<int>{AudioEventCanplay});
    EXPECT_EQ(engine->sourcesInUse(), 0);
}

}  // namespace
}  // namespace tavix
