#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace tavix::test {

// Each channel of a read-back pixel within `tolerance` of the expected value; the failure shows both.
template <class Channel>
::testing::AssertionResult colorNear(const std::array<Channel, 4>& actual, const std::array<int, 4>& expected,
                                     int tolerance = 2) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(static_cast<int>(actual[i]) - expected[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "pixel (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << ", "
                   << int(actual[3]) << ") is not near (" << expected[0] << ", " << expected[1] << ", "
                   << expected[2] << ", " << expected[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tavix::test
