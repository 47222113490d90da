#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Sound and video files the media tests make for themselves.

// A 16-bit PCM WAV file of a sine tone (every channel the same); false when it could not be written.
bool writeSineWav(const std::string& path, int rate, int channels, int64_t frames, double frequency);

struct EncodedMedia {
    // Sound: a sine tone of `frequency`; none when audioCodec is empty.
    std::string audioCodec = "libvorbis";
    int rate = 44100;
    int channels = 2;
    int64_t frames = 44100;
    double frequency = 440;
    // Video: `videoFrames` frames of a moving colour bar at `fps`; none when videoCodec is empty.
    std::string videoCodec;
    int width = 64;
    int height = 48;
    int videoFrames = 0;
    int fps = 10;
};

// Encodes with FFmpeg's encoders into the container the path's extension names (.ogg, .mp4, .mkv ...).
bool writeEncodedMedia(const std::string& path, const EncodedMedia& media);

// The video the player tests play: MPEG-4 pictures 64 × 48 at 10 a second and an AAC tone, for
// `seconds`, to be written as .mp4. Its ground is dark red with a bright bar moving right.
EncodedMedia tinyVideo(double seconds = 1.0);

// Reads a 16-bit PCM WAV file's first channel as samples and its rate; false when it is not one.
bool readWavChannel(const std::string& path, std::vector<int16_t>* samples, int* rate, int* channels);

// Sign changes per second of the first channel, divided by two: a tone's frequency.
double toneFrequency(const std::vector<int16_t>& interleaved, int channels, double rate);

}  // namespace testsupport
