// Damaged sound files through the reader a game's audio reaches (the plain-WAV reader and FFmpeg's
// demuxers and decoders): every mutant of a real file opens or is refused with a status, and an
// open one reads to its end, or to an error, in a bounded number of reads; never a crash, an
// over-read or a leak (the sanitizer build checks those).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "oskit/media/AudioFileReader.h"
#include "tests/support/Mutations.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/media/MediaFixtures.h"

namespace oskit::media {
namespace {

using tavix::test::Bytes;

// Empty when the file was read or refused as it should be, else what went wrong.
std::string checkSound(const std::string& path, const Bytes& bytes) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    AudioFileReader reader;
    if (reader.open(path) != AudioFileReader::kOk) {
        return reader.isOpen() ? "open after a failure status" : "";
    }
    if (reader.setClientFormat(PcmFormat{44100, 2}) != AudioFileReader::kOk) {
        return "";
    }
    // A second of stereo at a time; the seeds hold a fraction of one, so a reader that keeps going
    // far past that hands out sound the file never held.
    std::vector<int16_t> chunk(44100 * 2);
    int64_t total = 0;
    for (int reads = 0;; ++reads) {
        if (reads > 200) {
            return "still reading after 200 seconds of sound";
        }
        const int64_t got = reader.read(44100, chunk.data());
        if (got <= 0) {
            break;
        }
        if (got > 44100) {
            return "read more frames than asked for";
        }
        total += got;
    }
    reader.seek(total / 2);
    reader.read(100, chunk.data());
    return {};
}

// A mono 8 kHz WAV of `frames` samples of format `tag` (1 integer PCM, 3 float) and `bits` each, a
// rising ramp.
Bytes monoWav(uint16_t tag, uint16_t bits, uint32_t frames) {
    Bytes bytes;
    auto put = [&](uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    };
    auto text = [&](const char* four) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(four[i]));
        }
    };
    const uint32_t dataBytes = frames * bits / 8;
    text("RIFF"), put(36 + dataBytes, 4), text("WAVE"), text("fmt "), put(16, 4), put(tag, 2), put(1, 2);
    put(8000, 4), put(8000 * bits / 8, 4), put(bits / 8, 2), put(bits, 2), text("data"), put(dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const float ramp = static_cast<float>(i % 100) / 100.0f - 0.5f;
        if (bits == 8) {
            put(static_cast<uint32_t>(128 + ramp * 200), 1);
        } else {
            uint32_t word = 0;
            std::memcpy(&word, &ramp, 4);
            put(word, 4);
        }
    }
    return bytes;
}

TEST(AudioMutation, DamagedSoundFilesReadToAnEndOrAreRefused) {
    testsupport::ScratchDirectory scratch("tavix-audio-mutation");
    const std::string folder = scratch.path() + "/";
    std::vector<tavix::test::Seed> seeds;
    ASSERT_TRUE(testsupport::writeSineWav(folder + "tone.wav", 8000, 2, 800, 440));
    seeds.push_back({"tone.wav", tavix::test::readBytes(folder + "tone.wav")});
    testsupport::EncodedMedia media;
    media.frames = 4410;
    ASSERT_TRUE(testsupport::writeEncodedMedia(folder + "tone.ogg", media));
    seeds.push_back({"tone.ogg", tavix::test::readBytes(folder + "tone.ogg")});
    // A chunk of odd size (and its pad byte) before the samples, which the plain-WAV reader walks past.
    const Bytes& plain = seeds[0].bytes;
    ASSERT_GT(plain.size(), 44u);
    Bytes listed(plain.begin(), plain.begin() + 12);
    const uint8_t chunk[] = {'L', 'I', 'S', 'T', 5, 0, 0, 0, 'I', 'N', 'F', 'O', '!', 0};
    listed.insert(listed.end(), std::begin(chunk), std::end(chunk));
    listed.insert(listed.end(), plain.begin() + 12, plain.end());
    const uint32_t riffSize = static_cast<uint32_t>(listed.size() - 8);
    std::memcpy(listed.data() + 4, &riffSize, 4);
    seeds.push_back({"listed.wav", std::move(listed)});
    // The other formats games ship their sounds in, and WAVs of samples the plain reader leaves
    // to the decoders.
    seeds.push_back({"u8.wav", monoWav(1, 8, 400)});
    seeds.push_back({"float.wav", monoWav(3, 32, 400)});
    for (const auto& [file, codec] : {std::pair<const char*, const char*>{"tone.mp3", "libmp3lame"}, {"tone.m4a", "aac"}}) {
        media.audioCodec = codec;
        ASSERT_TRUE(testsupport::writeEncodedMedia(folder + file, media)) << file;
        seeds.push_back({file, tavix::test::readBytes(folder + file)});
    }
    seeds.push_back({"pop.wav", tavix::test::readBytes(std::string(TAVIX_SOURCE_DIR) +
                                                       "/resources/sample-game/pop.wav")});

    const std::string path = folder + "mutant";
    tavix::test::checkMutants(seeds, {}, 150, [&](const Bytes& bytes) { return checkSound(path, bytes); });
}

}  // namespace
}  // namespace oskit::media
