/*
 * Tests AudioFileReader, which opens a sound file, reports its PCM format and length, and reads
 * interleaved 16-bit samples once setClientFormat has chosen the output format. Every input is
 * written into a scratch directory: tones encoded through the media fixtures in several codecs,
 * hand-built WAVs of unusual shapes, and files that are not sound. Plain 16-bit PCM WAVs are
 * expected to open through WavPcmFile, while the other shapes and formats must still decode. One
 * test checks, in a child process, that FFmpeg's libraries load only once a format needs them.
 */
#include "oskit/media/AudioFileReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "oskit/media/FfmpegLibrary.h"
#include "oskit/media/WavPcmFile.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/media/MediaFixtures.h"

namespace oskit::media {
namespace {

using testsupport::EncodedMedia;
using testsupport::ScratchDirectory;
using testsupport::toneFrequency;

// Reads in chunks of 4410 frames until read returns 0 (the end) or less (an error, which fails the
// test). got counts frames, so only got * channels samples of each chunk are kept; 1000 stereo
// frames give 2000 samples.
std::vector<int16_t> readAll(AudioFileReader& reader, int channels) {
    std::vector<int16_t> all;
    std::vector<int16_t> chunk(4410 * channels);
    // The guard caps the loop at 100000 chunks, so a reader that never reports the end cannot hang
    // the test.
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
    // frames equals the rate, so each tone lasts one second, e.g. 44100 frames at 44100 Hz.
    const int64_t frames = c.rate;  // one second
    // An empty codec selects the hand-written WAV; any other value names the encoder to use.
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
    // Asking for the file's own format means no rate or channel conversion, so the lengths compare
    // directly with frames.
    ASSERT_EQ(reader.setClientFormat(format), AudioFileReader::kOk);
    // Compressed formats may pad the last packet a little.
    EXPECT_NEAR(static_cast<double>(reader.lengthFrames()), frames, c.rate * 0.05);
    const std::vector<int16_t> all = readAll(reader, c.channels);
    // Integer division turns samples back into frames; the tolerance is 5% of a second, e.g. 2205
    // frames at 44100 Hz.
    EXPECT_NEAR(static_cast<double>(all.size() / c.channels), frames, c.rate * 0.05);
    EXPECT_NEAR(toneFrequency(all, c.channels, c.rate), 440, 5);
}

// The last argument names each instance after its case's name field.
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
    // The frames are visited out of order, including back to 0, so each seek must work from
    // wherever the previous read left off.
    for (int64_t frame : {12345, 0, 40000, 13231}) {
        ASSERT_EQ(reader.seek(frame), AudioFileReader::kOk);
        int16_t sample = 0;
        ASSERT_EQ(reader.read(1, &sample), 1);
        // The comparison is exact: at 441 Hz neighbouring frames hold different values, so a seek
        // that lands one frame off fails.
        const auto expected = static_cast<int16_t>(0.5 * std::sin(2 * M_PI * 441 * frame / 44100.0) * 32767.0);
        EXPECT_EQ(sample, expected) << "frame " << frame;
    }
}

TEST(AudioFileReader, RefusesFilesThatAreNotSound) {
    ScratchDirectory dir;
    const std::string garbage = dir.write("garbage.mp3", std::string(4096, '\x5a') + "not a sound at all");
    const std::string empty = dir.write("empty.ogg", "");
    // Three kinds of failure: content in no sound format, an empty file and a path that does not
    // exist. After each one the reader stays closed and read returns a negative count.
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
        // Opening with both in and out overwrites the bytes in place instead of truncating the
        // file.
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

// Appends the low `bytes` bytes of value, least significant first; for example, 0x1234 with 2
// bytes gives 0x34, then 0x12.
void put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>(value >> (8 * i) & 0xff);
    }
}

// A WAV of `frames` frames of a ramp (sample i of channel c is i * 8 + c), with the format fields
// given, an odd-sized chunk before the samples, and the data size as declared plus `sizeLie`.
struct WavShape {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint32_t fmtSize = 16;
    int64_t sizeLie = 0;
    int extraDataBytes = 0;
};

// bytesPerSample is the integer result of bits / 8, and blockAlign is the size of one frame, e.g.
// 4 bytes for 2 channels of 16 bits.
std::string wavBytes(const WavShape& shape, int frames) {
    const uint32_t bytesPerSample = shape.bits / 8;
    const uint32_t blockAlign = shape.channels * bytesPerSample;
    std::string data;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < shape.channels; ++c) {
            // With 8-bit samples only the low byte of i * 8 + c is stored.
            put(data, static_cast<uint32_t>(i * 8 + c), static_cast<int>(bytesPerSample));
        }
    }
    // Trailing bytes after the last whole frame make the data size not a multiple of blockAlign.
    data.append(static_cast<size_t>(shape.extraDataBytes), '\0');
    std::string out = "RIFF";
    put(out, 0, 4);  // readers ignore the RIFF size
    out += "WAVEfmt ";
    put(out, shape.fmtSize, 4);
    put(out, shape.tag, 2);
    put(out, shape.channels, 2);
    put(out, 8000, 4);
    put(out, 8000 * blockAlign, 4);
    put(out, blockAlign, 2);
    put(out, shape.bits, 2);
    // A fmtSize of 18 or more adds the extension size field, followed by that many bytes of the
    // 22-byte tail.
    if (shape.fmtSize >= 18) {
        put(out, shape.fmtSize - 18, 2);
        // An extensible header's valid bits, channel mask and sub-format (PCM).
        const std::string rest = std::string("\x10\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00\x00\x10\x00"
                                             "\x80\x00\x00\xaa\x00\x38\x9b\x71",
                                             22);
        out += rest.substr(0, shape.fmtSize - 18);
    }
    // The LIST chunk declares 5 bytes; since 5 is odd, a pad byte follows, and a reader that
    // ignores the pad misses the data chunk.
    out += "LIST";
    put(out, 5, 4);
    out += "INFOx";
    out += '\0';  // the pad byte of the odd-sized chunk
    out += "data";
    // The declared size is the real one plus sizeLie; DataLongerThanTheFile claims 4000 bytes more
    // than follow.
    put(out, static_cast<uint32_t>(static_cast<int64_t>(data.size()) + shape.sizeLie), 4);
    return out + data;
}

struct WavCase {
    const char* name;
    WavShape shape;
    bool direct;  // read straight from the file, not through FFmpeg
};

class AudioFileReaderWav : public ::testing::TestWithParam<WavCase> {};

TEST_P(AudioFileReaderWav, PlainPcmIsReadDirectlyAndEveryOtherWavStillDecodes) {
    const WavCase& c = GetParam();
    constexpr int kFrames = 1000;
    ScratchDirectory dir;
    const std::string path = dir.write("sound.wav", wavBytes(c.shape, kFrames));
    // Among these cases only Mono16 and Stereo16 are accepted by WavPcmFile.
    EXPECT_EQ(WavPcmFile::open(path) != nullptr, c.direct);
    AudioFileReader reader;
    ASSERT_EQ(reader.open(path), AudioFileReader::kOk);
    const PcmFormat format = reader.fileFormat();
    EXPECT_EQ(format.sampleRate, 8000);
    EXPECT_EQ(format.channels, c.shape.channels);
    ASSERT_EQ(reader.setClientFormat(format), AudioFileReader::kOk);
    // An overstated size may inflate the reported length, so the length is checked only when the
    // size is honest.
    if (c.shape.sizeLie <= 0) {
        EXPECT_EQ(reader.lengthFrames(), kFrames);
    }
    const std::vector<int16_t> all = readAll(reader, format.channels);
    // Exactly kFrames frames are expected: a ragged tail or an overstated size must add no
    // samples.
    ASSERT_EQ(all.size(), static_cast<size_t>(kFrames * format.channels));
    // Values are compared only for 16-bit shapes, whose samples come out unconverted.
    if (c.shape.bits == 16) {
        for (size_t i = 0; i < all.size(); ++i) {
            // Sample i is frame i / channels on channel i % channels; in stereo, sample 5 is frame
            // 2, channel 1, so it must hold 17.
            ASSERT_EQ(all[i], static_cast<int16_t>(i / format.channels * 8 + i % format.channels)) << "sample " << i;
        }
        // Seeking lands on the frame asked for.
        ASSERT_EQ(reader.seek(777), AudioFileReader::kOk);
        int16_t frame[2] = {};
        ASSERT_EQ(reader.read(1, frame), 1);
        // Only channel 0 is checked here: 777 * 8 = 6216.
        EXPECT_EQ(frame[0], 777 * 8);
    }
}

// The shape fields are given in WavShape's order: tag, channels, bits, fmtSize, sizeLie,
// extraDataBytes.
INSTANTIATE_TEST_SUITE_P(
    Shapes, AudioFileReaderWav,
    ::testing::Values(WavCase{"Mono16", {}, true}, WavCase{"Stereo16", {1, 2, 16, 16, 0, 0}, true},
                      WavCase{"Unsigned8", {1, 1, 8, 16, 0, 0}, false},
                      WavCase{"Extensible16", {0xfffe, 2, 16, 40, 0, 0}, false},
                      WavCase{"DataLongerThanTheFile", {1, 1, 16, 16, 4000, 0}, false},
                      WavCase{"RaggedLastFrame", {1, 2, 16, 16, 0, 2}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFileReader, PlainWavNeedsNoFfmpegUntilAnotherFormatIsAsked) {
    // In a process of its own, where nothing has loaded FFmpeg's libraries yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each failure exits with its own code: 2 for setup, 3 when the direct read fell short or
    // loaded FFmpeg, and 4 when resampling did not load FFmpeg or gave the wrong length. Only 0
    // passes.
    EXPECT_EXIT(
        {
            ScratchDirectory dir;
            const std::string path = dir / "tone.wav";
            if (FfmpegLibrary::loaded() || !testsupport::writeSineWav(path, 22050, 1, 22050, 440)) {
                std::exit(2);
            }
            AudioFileReader reader;
            std::vector<int16_t> samples(22050);
            if (reader.open(path) != AudioFileReader::kOk ||
                reader.setClientFormat(reader.fileFormat()) != AudioFileReader::kOk ||
                reader.read(22050, samples.data()) != 22050 || FfmpegLibrary::loaded()) {
                std::exit(3);
            }
            // Twice the rate is FFmpeg's resampling: twice the frames.
            if (reader.setClientFormat(PcmFormat{44100, 1}) != AudioFileReader::kOk || !FfmpegLibrary::loaded() ||
                std::llabs(reader.lengthFrames() - 44100) > 1) {
                std::exit(4);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace oskit::media
