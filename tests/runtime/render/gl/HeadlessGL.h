/*
 * Gives each derived test a freshly opened headless display with a GL context made current in
 * SetUp, then cleared and released in TearDown.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "oskit/gl/Context.h"
#include "oskit/gl/Display.h"
#include "tests/support/ColorNear.h"

namespace tavix::test {

// A test on Mesa's software rasterizer with one headless context current.
class HeadlessGL : public ::testing::Test {
protected:
    // The 0 flag keeps any value already in the environment; this runs once per suite, before any
    // SetUp.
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

}  // namespace tavix::test
