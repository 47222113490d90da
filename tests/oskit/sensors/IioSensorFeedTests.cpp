/*
 * Tests IioSensorFeed against an IIO-style device tree written into a scratch directory: per-axis
 * raw files, a shared scale, and optional per-axis offsets and scales and a mount matrix. The
 * fixture's run loop runs on a VirtualClock, so loop.advance moves time by exact amounts and a
 * sensor's sampling fires a countable number of times. collect sets a 0.1 s interval, starts one
 * sensor, advances the loop, stops the sensor and returns one Delivery for each callback, holding
 * either a reading or an error text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/sensors/IioSensorFeed.h"
#include "tests/support/ScratchDirectory.h"

namespace {

using oskit::sensors::IioSensorFeed;
using oskit::sensors::SensorKind;
using oskit::sensors::SensorReading;

// One callback's outcome; reading keeps its default values when hasReading is false.
struct Delivery {
    bool hasReading = false;
    SensorReading reading;
    std::string error;
};

class IioFeed : public ::testing::Test {
protected:
    // loop is built on clock, which works because clock is declared before loop and so is
    // constructed first.
    IioFeed() : loop(clock) {}

    // A device folder with three axes of `type`, each attribute file holding its text.
    void writeDevice(const std::string& device, const std::string& type, const std::vector<std::string>& raw,
                     const std::string& scale) {
        const char axes[] = {'x', 'y', 'z'};
        for (int i = 0; i < 3; ++i) {
            root.write(device + "/in_" + type + "_" + axes[i] + "_raw", raw[i] + "\n");
        }
        // An empty scale writes no scale file, which the unreadable-axis test relies on.
        if (!scale.empty()) {
            root.write(device + "/in_" + type + "_scale", scale + "\n");
        }
    }

    // With the 0.1 s interval, advancing 0.35 s gives three deliveries and 0.15 s gives one. The
    // callback holds out by reference, so the sensor must be stopped before out is returned.
    std::vector<Delivery> collect(IioSensorFeed& feed, SensorKind kind, double seconds) {
        std::vector<Delivery> out;
        feed.setUpdateInterval(kind, 0.1);
        feed.start(kind, [&out](const SensorReading* reading, const std::string& error) {
            out.push_back({reading != nullptr, reading ? *reading : SensorReading{}, error});
        });
        loop.advance(seconds);
        feed.stop(kind);
        return out;
    }

    testsupport::ScratchDirectory root{"tavix-iio"};
    oskit::VirtualClock clock;
    oskit::RunLoop loop;
};

TEST_F(IioFeed, NoDevicesMeansNothingIsAvailable) {
    // A root with no devices, so no kind may be available, start must leave each kind inactive,
    // and the extra second of loop time proves no callback ever fires.
    IioSensorFeed feed(loop, root / "missing");
    for (SensorKind kind : {SensorKind::Accelerometer, SensorKind::Gyroscope, SensorKind::DeviceMotion,
                            SensorKind::Heading}) {
        EXPECT_FALSE(feed.isAvailable(kind));
        feed.start(kind, [](const SensorReading*, const std::string&) { FAIL() << "no sensor should report"; });
        EXPECT_FALSE(feed.isActive(kind));
    }
    loop.advance(1);
}

TEST_F(IioFeed, AccelerometerReadsScaledAxesAsPhoneGravity) {
    // 1 g upward on z as the kernel reports a device lying face up: raw 1000 at 0.00980665 m/s² each.
    writeDevice("iio:device0", "accel", {"0", "-500", "1000"}, "0.00980665");
    IioSensorFeed feed(loop, root.path());
    ASSERT_TRUE(feed.isAvailable(SensorKind::Accelerometer));
    EXPECT_FALSE(feed.isAvailable(SensorKind::Gyroscope));
    const auto got = collect(feed, SensorKind::Accelerometer, 0.35);
    // Three deliveries for 0.35 s at one per 0.1 s.
    ASSERT_EQ(got.size(), 3u);
    ASSERT_TRUE(got[0].hasReading);
    // Raw (0, -500, 1000) times 0.00980665 is (0, -4.903, 9.807) m/s², reported in g with signs
    // turned: 9.80665 is 1 g, so z is -1 and y is +0.5.
    EXPECT_NEAR(got[0].reading.x, 0, 1e-9);
    EXPECT_NEAR(got[0].reading.y, 0.5, 1e-9);
    EXPECT_NEAR(got[0].reading.z, -1, 1e-9);
}

TEST_F(IioFeed, GyroscopeAppliesOffsetAxisScaleAndMountMatrix) {
    // An accelerometer-only device comes first; the gyroscope is found on the next one (device 10
    // after device 2: numbers, not names, order them).
    writeDevice("iio:device10", "anglvel", {"9", "9", "9"}, "1");
    writeDevice("iio:device2", "accel", {"0", "0", "0"}, "1");
    writeDevice("iio:device3", "anglvel", {"10", "20", "30"}, "0.5");
    // The offset is added to the raw value before scaling: (10 + 2) × 0.5 = 6.
    root.write("iio:device3/in_anglvel_x_offset", "2\n");
    // The per-axis z scale replaces the shared 0.5: 30 × 0.1 = 3, not 15.
    root.write("iio:device3/in_anglvel_z_scale", "0.1\n");
    // Swaps x and y and turns z over.
    root.write("iio:device3/in_anglvel_mount_matrix", "0, 1, 0; 1, 0, 0; 0, 0, -1\n");
    IioSensorFeed feed(loop, root.path());
    // device3 is picked over device10, which also has anglvel files, because device3 comes first
    // by number.
    EXPECT_EQ(feed.devicePath(SensorKind::Gyroscope), root / "iio:device3");
    EXPECT_EQ(feed.devicePath(SensorKind::Accelerometer), root / "iio:device2");
    // Only 0.15 s, so one delivery is read.
    const auto got = collect(feed, SensorKind::Gyroscope, 0.15);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(got[0].hasReading);
    EXPECT_NEAR(got[0].reading.x, 10, 1e-9);  // y: 20 × 0.5
    EXPECT_NEAR(got[0].reading.y, 6, 1e-9);   // x: (10 + 2) × 0.5
    EXPECT_NEAR(got[0].reading.z, -3, 1e-9);  // z: 30 × 0.1, turned over
}

TEST_F(IioFeed, UnreadableAxisIsAFailedReading) {
    writeDevice("iio:device0", "accel", {"1", "2", "3"}, "");
    IioSensorFeed feed(loop, root.path());
    // The device is found while all three axes exist; removing y afterward makes the reading
    // itself fail, and the error must name the missing file.
    ASSERT_TRUE(feed.isAvailable(SensorKind::Accelerometer));
    std::filesystem::remove(root / "iio:device0/in_accel_y_raw");
    const auto got = collect(feed, SensorKind::Accelerometer, 0.15);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].hasReading);
    EXPECT_NE(got[0].error.find("in_accel_y_raw"), std::string::npos) << got[0].error;
}

TEST_F(IioFeed, IntervalChangeTakesEffectWhileRunning) {
    writeDevice("iio:device0", "accel", {"1", "2", "3"}, "1");
    IioSensorFeed feed(loop, root.path());
    int count = 0;
    feed.setUpdateInterval(SensorKind::Accelerometer, 0.2);
    feed.start(SensorKind::Accelerometer, [&count](const SensorReading*, const std::string&) { ++count; });
    // At 0.2 s, 0.41 s holds two readings.
    loop.advance(0.41);
    EXPECT_EQ(count, 2);
    feed.setUpdateInterval(SensorKind::Accelerometer, 0.02);
    // At 0.02 s, 0.105 s more holds five readings, so the new interval applies without a restart:
    // 2 + 5 = 7.
    loop.advance(0.105);
    EXPECT_EQ(count, 7);
    feed.stop(SensorKind::Accelerometer);
    EXPECT_FALSE(feed.isActive(SensorKind::Accelerometer));
    loop.advance(1);
    // After stop, a further second adds nothing.
    EXPECT_EQ(count, 7);
}

}  // namespace
