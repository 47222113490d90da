#pragma once

#include <gtest/gtest.h>

#include "oskit/app/AppPaths.h"
#include "oskit/foundation/UserDefaults.h"
#include "tests/support/ScratchDirectory.h"

namespace oskit {

// The app's data folder in a scratch directory, with no user-defaults suite loaded yet.
class ScratchAppDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths::setDataDirectory(scratch.path());
        UserDefaults::forgetLoadedSuites();
    }
    void TearDown() override {
        UserDefaults::forgetLoadedSuites();
        AppPaths::reset();
    }

    testsupport::ScratchDirectory scratch{"tavix-app-data"};
};

}  // namespace oskit
