#pragma once

#include <array>
#include <optional>
#include <string>

#include "oskit/sensors/SensorFeed.h"

namespace oskit::sensors {

// The Linux kernel's industrial-I/O devices (tablets and convertible laptops expose their
// accelerometer and gyroscope there): the first device under `root` with accelerometer channels
// serves the accelerometer, the first with angular-velocity channels the gyroscope. Each reading is
// (raw + offset) × scale per axis, turned by the device's mount matrix when it has one. Device
// motion (a fused attitude) and the heading have no IIO source here and are not available; neither
// is anything on a machine without such devices.
class IioSensorFeed final : public PollingSensorFeed {
public:
    static constexpr const char* kDefaultRoot = "/sys/bus/iio/devices";

    explicit IioSensorFeed(RunLoop& loop, const std::string& root = kDefaultRoot);

    bool isAvailable(SensorKind kind) const override;
    // The device folder serving `kind`, or "" when none does.
    std::string devicePath(SensorKind kind) const;

protected:
    ReadStatus read(SensorKind kind, SensorReading& reading, std::string& error) override;

private:
    // One three-axis channel type of one device ("accel", "anglvel").
    struct Channel {
        std::string directory;
        std::string type;
        std::array<double, 9> mount{1, 0, 0, 0, 1, 0, 0, 0, 1};
    };
    static std::optional<Channel> findChannel(const std::string& root, const std::string& type);
    static bool readAxes(const Channel& channel, std::array<double, 3>& axes, std::string& error);

    std::optional<Channel> m_accelerometer;
    std::optional<Channel> m_gyroscope;
};

}  // namespace oskit::sensors
