/*
 * Reads plain 16-bit PCM WAV files without a decoder. open checks the RIFF/WAVE header and walks
 * the chunks, up to kMaxChunks, for "fmt " and then "data". It rejects anything beyond the
 * supported format and records where the samples start and how many frames there are. The stream
 * is then left at frame 0. read goes forward from the stream's current position, and seek moves
 * both that position and m_position. m_position stays within 0..m_frames.
 */
#include "oskit/media/WavPcmFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace oskit::media {

// Samples are handed out as the file stores them, little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

// Chunks looked at before the samples; real files have a handful.
constexpr int kMaxChunks = 64;

uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// This seeks to an absolute offset. A short read counts as a failure.
bool readAt(std::FILE* file, int64_t offset, void* out, size_t bytes) {
    return fseeko(file, offset, SEEK_SET) == 0 && std::fread(out, 1, bytes, file) == bytes;
}

}  // namespace

std::unique_ptr<WavPcmFile> WavPcmFile::open(const std::string& path) {
    std::unique_ptr<WavPcmFile> wav(new WavPcmFile);
    wav->m_file = std::fopen(path.c_str(), "rb");
    struct stat info {};
    // On any early null return the unique_ptr destroys the object, which closes the file. S_ISREG
    // turns away directories and devices.
    if (!wav->m_file || fstat(fileno(wav->m_file), &info) != 0 || !S_ISREG(info.st_mode)) {
        return nullptr;
    }
    const int64_t fileSize = info.st_size;
    unsigned char header[12];
    if (!readAt(wav->m_file, 0, header, sizeof header) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0) {
        return nullptr;
    }
    bool haveFormat = false;
    int64_t offset = 12;
    // The walk ends after 64 chunks or when an 8-byte chunk header would no longer fit in the
    // file.
    for (int chunk = 0; chunk < kMaxChunks && offset + 8 <= fileSize; ++chunk) {
        unsigned char head[8];
        if (!readAt(wav->m_file, offset, head, sizeof head)) {
            return nullptr;
        }
        // Sizes are held in int64_t, so offset + 8 + size cannot overflow even for a size near 4
        // GiB.
        const int64_t size = le32(head + 4);
        const int64_t body = offset + 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char format[16];
            // Format chunks longer than 16 bytes are accepted. Their extra bytes are skipped by
            // the padded step to the next chunk.
            if (size < 16 || !readAt(wav->m_file, body, format, sizeof format)) {
                return nullptr;
            }
            const uint16_t tag = le16(format);
            const int channels = le16(format + 2);
            const uint32_t rate = le32(format + 4);
            const uint16_t blockAlign = le16(format + 12);
            const uint16_t bits = le16(format + 14);
            // blockAlign must equal one frame's bytes, for example 4 for stereo.
            if (tag != 1 || bits != 16 || channels < 1 || channels > 2 || rate < 1 || rate > 768000 ||
                blockAlign != 2 * channels) {
                return nullptr;
            }
            wav->m_channels = channels;
            wav->m_rate = static_cast<int>(rate);
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            const int64_t frameBytes = 2 * static_cast<int64_t>(wav->m_channels);
            // Samples the file does not hold whole, or a ragged last frame, go to the general reader.
            if (!haveFormat || size > fileSize - body || size % frameBytes != 0) {
                return nullptr;
            }
            wav->m_dataStart = body;
            // For example, a 176400-byte stereo data chunk holds 176400 / 4 = 44100 frames.
            wav->m_frames = size / frameBytes;
            return wav->seek(0) ? std::move(wav) : nullptr;
        }
        // Chunks are padded to an even size.
        offset = body + size + (size & 1);
    }
    return nullptr;
}

WavPcmFile::~WavPcmFile() {
    if (m_file) {
        std::fclose(m_file);
    }
}

int64_t WavPcmFile::read(int64_t frames, void* out) {
    // A negative request counts as 0, and the count is limited to what remains. With 100 frames at
    // position 90, a request for 50 reads 10.
    const int64_t count = std::min(std::max<int64_t>(frames, 0), m_frames - m_position);
    if (count <= 0) {
        return 0;
    }
    const size_t frameBytes = 2 * static_cast<size_t>(m_channels);
    // Reading whole frames as items means a partial frame at a short read is not counted.
    const size_t got = std::fread(out, frameBytes, static_cast<size_t>(count), m_file);
    // A short read without a stream error returns the frames it got.
    if (got == 0 && std::ferror(m_file)) {
        return -1;
    }
    m_position += static_cast<int64_t>(got);
    return static_cast<int64_t>(got);
}

bool WavPcmFile::seek(int64_t frame) {
    // A target below 0 becomes 0, and one past the end becomes m_frames.
    frame = std::clamp<int64_t>(frame, 0, m_frames);
    if (fseeko(m_file, m_dataStart + frame * 2 * m_channels, SEEK_SET) != 0) {
        return false;
    }
    m_position = frame;
    return true;
}

}  // namespace oskit::media
