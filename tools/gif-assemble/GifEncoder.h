#pragma once

#include <cstdint>
#include <vector>

// Writes a looping GIF of same-sized RGBA frames. Colours go to a fixed palette (a 6 x 6 x 6 cube);
// a pixel less than half opaque is transparent, since a GIF has no partial transparency.
class GifEncoder {
public:
    GifEncoder(int width, int height);

    // `rgba` holds width x height straight-alpha pixels, top row first; `delay` in hundredths.
    void addFrame(const std::vector<std::uint8_t>& rgba, int delayHundredths);
    // The whole file, trailer included.
    std::vector<std::uint8_t> finish();

private:
    void byte(std::uint8_t b) { m_out.push_back(b); }
    void word(int v);

    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_out;
};
