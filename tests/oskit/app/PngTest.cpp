#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "oskit/app/Png.h"
#include "tests/oskit/app/TestSupport.h"

using namespace oskit;

// Every pixel comes back: a tiny image and one of odd width whose rows repeat, drift and turn to
// noise (the rows' filters and the compressor see each kind).
TEST(Png, RoundTrip) {
    apptest::TemporaryDirectory directory;
    gl::Image tiny(3, 2);
    tiny.setPixel(0, 0, {255, 0, 0, 255});
    tiny.setPixel(2, 1, {1, 2, 3, 128});
    gl::Image mixed(257, 131);
    unsigned noise = 12345;
    for (int y = 0; y < mixed.height; ++y) {
        for (int x = 0; x < mixed.width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const auto n = static_cast<uint8_t>(noise >> 16);
            const auto g = static_cast<uint8_t>(x + y);
            mixed.setPixel(x, y, y < 40 ? std::array<uint8_t, 4>{10, 20, 30, 255}
                                 : y < 90 ? std::array<uint8_t, 4>{g, static_cast<uint8_t>(x), 200, 255}
                                          : std::array<uint8_t, 4>{n, static_cast<uint8_t>(n ^ 0x5a), g, n});
        }
    }
    for (const gl::Image* image : {&tiny, &mixed}) {
        const std::string path = directory.path() + "/image.png";
        std::string error;
        ASSERT_TRUE(writePng(path, *image, &error)) << error;
        gl::Image read = readPng(path, &error);
        ASSERT_EQ(read.width, image->width) << error;
        ASSERT_EQ(read.height, image->height);
        EXPECT_EQ(read.rgba, image->rgba) << image->width;
    }
}

TEST(Png, Failures) {
    std::string error;
    EXPECT_FALSE(writePng("/nonexistent-dir/x.png", gl::Image(1, 1), &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
    EXPECT_FALSE(writePng("/tmp/never.png", gl::Image(), &error));
    // Wider than the PNG library takes: its error comes back as a failure with its reason.
    apptest::TemporaryDirectory directory;
    EXPECT_FALSE(writePng(directory.path() + "/wide.png", gl::Image(1'100'000, 1), &error));
    EXPECT_NE(error.find("cannot write PNG: "), std::string::npos) << error;
    EXPECT_TRUE(readPng("/nonexistent-dir/x.png", &error).empty());
    EXPECT_FALSE(error.empty());
}
