#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "oskit/gl/Context.h"
#include "oskit/gl/Display.h"

namespace tavix::test {

// A test on Mesa's software rasterizer with one headless context current.
class HeadlessGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0); }
    void SetUp() override {
        display = oskit::gl::Display::openHeadless();
        context = std::make_unique<oskit::gl::Context>(display);
        context->makeCurrent();
    }
    void TearDown() override {
        oskit::gl::Context::clearCurrent();
        context.reset();
    }

    std::shared_ptr<oskit::gl::Display> display;
    std::unique_ptr<oskit::gl::Context> context;
};

// Each channel within `tolerance` of the expected value.
inline ::testing::AssertionResult colorNear(std::array<std::uint8_t, 4> actual, std::array<int, 4> expected,
                                            int tolerance = 2) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(actual[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "pixel (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << ", "
                   << int(actual[3]) << ") is not near (" << expected[0] << ", " << expected[1] << ", "
                   << expected[2] << ", " << expected[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tavix::test
