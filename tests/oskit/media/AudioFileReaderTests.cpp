#include "oskit/media/AudioFileReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "tests/support/ScratchDirectory.h"
#include "tests/support/media/MediaFixtures.h"

namespace oskit::media {
namespace {

using testsupport::EncodedMedia;
using testsupport::ScratchDirectory;
using testsupport::toneFrequency;

std::vector<int16_t> readAll(AudioFileReader& reader, int channels) {
    std::vector<int16_t> all;
    std::vector<int16_t> chunk(4410 * channels);
    for (int guard = 0; guard < 100000; ++guard) {
        const int64_t got = reader.read(4410, chunk.data());
        if (got <= 0) {
            EXPECT_EQ(got, 0);
            break;
        }
        all.insert(all.end(), chunk.begin(), chunk.begin() + got * channels);
    }
    return all;
}

struct FormatCase {
    const char* name;
    const char* file;
    const char* codec;  // empty: a WAV written by hand
    int rate;
    int channels;
};

class AudioFileReaderFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(AudioFileReaderFormats, DecodesToneWithItsLengthRateAndFrequency) {
    const FormatCase& c = GetParam();
    ScratchDirectory dir;
    const std::string path = dir / c.file;
    const int64_t frames = c.rate;  // one second
    if (std::string(c.codec).empty()) {
        ASSERT_TRUE(testsupport::writeSineWav(path, c.rate, c.channels, frames, 440));
    } else {
        EncodedMedia media;
        media.audioCodec = c.codec;
        media.rate = c.rate;
        media.channels = c.channels;
        media.frames = frames;
        ASSERT_TRUE(testsupport::writeEncodedMedia(path, media));
    }
    AudioFileReader reader;
    ASSERT_EQ(reader.open(path), AudioFileReader::kOk);
    const PcmFormat format = reader.fileFormat();
    EXPECT_EQ(format.sampleRate, c.rate);
    EXPECT_EQ(format.channels, c.channels);
    ASSERT_EQ(reader.setClientFormat(format), AudioFileReader::kOk);
    // Compressed formats may pad the last packet a little.
    EXPECT_NEAR(static_cast<double>(reader.lengthFrames()), frames, c.rate * 0.05);
    const std::vector<int16_t> all = readAll(reader, c.channels);
    EXPECT_NEAR(static_cast<double>(all.size() / c.channels), frames, c.rate * 0.05);
    EXPECT_NEAR(toneFrequency(all, c.channels, c.rate), 440, 5);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioFileReaderFormats,
                         ::testing::Values(FormatCase{"WavMono", "tone.wav", "", 22050, 1},
                                           FormatCase{"WavStereo", "tone.wav", "", 44100, 2},
                                           FormatCase{"OggVorbis", "tone.ogg", "libvorbis", 44100, 2},
                                           FormatCase{"M4aAac", "tone.m4a", "aac", 48000, 2},
                                           FormatCase{"Mp3", "tone.mp3", "libmp3lame", 44100, 1},
                                           FormatCase{"Flac", "tone.flac", "flac", 32000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFileReader, SeekIsSampleAccurateInWav) {
    ScratchDirectory dir;
    const std::string path = dir / "tone.wav";
    ASSERT_TRUE(testsupport::writeSineWav(path, 44100, 1, 44100, 441));
    AudioFileReader reader;
    ASSERT_EQ(reader.open(path), AudioFileReader::kOk);
    ASSERT_EQ(reader.setClientFormat(reader.fileFormat()), AudioFileReader::kOk);
    for (int64_t frame : {12345, 0, 40000, 13231}) {
        ASSERT_EQ(reader.seek(frame), AudioFileReader::kOk);
        int16_t sample = 0;
        ASSERT_EQ(reader.read(1, &sample), 1);
        const auto expected = static_cast<int16_t>(0.5 * std::sin(2 * M_PI * 441 * frame / 44100.0) * 32767.0);
        EXPECT_EQ(sample, expected) << "frame " << frame;
    }
}

TEST(AudioFileReader, RefusesFilesThatAreNotSound) {
    ScratchDirectory dir;
    const std::string garbage = dir.write("garbage.mp3", std::string(4096, '\x5a') + "not a sound at all");
    const std::string empty = dir.write("empty.ogg", "");
    for (const std::string& path : {garbage, empty, dir / "missing.wav"}) {
        AudioFileReader reader;
        EXPECT_NE(reader.open(path), AudioFileReader::kOk) << path;
        EXPECT_FALSE(reader.isOpen());
        int16_t sample = 0;
        EXPECT_LT(reader.read(1, &sample), 0);
    }
}

TEST(AudioFileReader, LyingHeaderReadsOnlyWhatIsThere) {
    // A WAV header claiming almost 4 GiB of samples in front of one second of them.
    ScratchDirectory dir;
    const std::string path = dir / "liar.wav";
    ASSERT_TRUE(testsupport::writeSineWav(path, 8000, 1, 8000, 440));
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        const char huge[4] = {'\xf0', '\xff', '\xff', '\x7f'};
        file.seekp(40);
        file.write(huge, 4);
    }
    AudioFileReader reader;
    ASSERT_EQ(reader.open(path), AudioFileReader::kOk);
    ASSERT_EQ(reader.setClientFormat(reader.fileFormat()), AudioFileReader::kOk);
    // The length is whatever the file admits to; what is read is what the file holds.
    EXPECT_GE(reader.lengthFrames(), 8000);
    const std::vector<int16_t> all = readAll(reader, 1);
    EXPECT_EQ(all.size(), 8000u);
}

}  // namespace
}  // namespace oskit::media
