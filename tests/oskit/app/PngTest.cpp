#include <gtest/gtest.h>

#include "oskit/app/Png.h"
#include "tests/oskit/app/TestSupport.h"

using namespace oskit;

TEST(Png, RoundTrip) {
    apptest::TemporaryDirectory directory;
    gl::Image image(3, 2);
    image.setPixel(0, 0, {255, 0, 0, 255});
    image.setPixel(2, 1, {1, 2, 3, 128});
    const std::string path = directory.path() + "/image.png";
    std::string error;
    ASSERT_TRUE(writePng(path, image, &error)) << error;
    gl::Image read = readPng(path, &error);
    ASSERT_EQ(read.width, 3) << error;
    ASSERT_EQ(read.height, 2);
    EXPECT_EQ(read.rgba, image.rgba);
}

TEST(Png, Failures) {
    std::string error;
    EXPECT_FALSE(writePng("/nonexistent-dir/x.png", gl::Image(1, 1), &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
    EXPECT_FALSE(writePng("/tmp/never.png", gl::Image(), &error));
    EXPECT_TRUE(readPng("/nonexistent-dir/x.png", &error).empty());
    EXPECT_FALSE(error.empty());
}
