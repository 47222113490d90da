/*
 * Finds the IIO accelerometer and gyroscope channels once, at construction, and reads them on each
 * polling tick. findChannel scans the iio:device folders in device-number order and takes the
 * first that has x, y and z raw files, plus its mount matrix when one parses. readAxes turns each
 * axis into (raw + offset) × scale and multiplies the result by that matrix. read flips the
 * accelerometer's sign and divides by standard gravity. Raw, offset and scale files are read
 * afresh at every tick, so a raw file that disappears comes out as a failed reading.
 */
#include "oskit/sensors/IioSensorFeed.h"

#include "oskit/foundation/DecimalText.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace oskit::sensors {

namespace {

constexpr double kStandardGravity = 9.80665;
// Attribute files hold a number or a short matrix; anything longer is not one.
constexpr std::size_t kMaxAttributeBytes = 256;

std::optional<std::string> readAttribute(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // At most 256 bytes are read, and gcount trims the buffer to what was actually read; a longer
    // file is cut off at 256 bytes.
    std::string text(kMaxAttributeBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::optional<double> parseNumber(const std::string& text) {
    const DecimalPrefix number = parseDecimalPrefix(text);
    // Length 0 means the text does not start with a number, and out-of-range values are rejected;
    // anything after the number, such as the trailing newline of a sysfs file, is ignored.
    if (number.length == 0 || number.outOfRange) {
        return std::nullopt;
    }
    return number.value;
}

std::optional<double> readNumber(const std::string& path) {
    const auto text = readAttribute(path);
    // A missing file and an unparsable one both give nullopt.
    return text ? parseNumber(*text) : std::nullopt;
}

// "a, b, c; d, e, f; g, h, i" (the kernel's mount matrix), row by row.
std::optional<std::array<double, 9>> parseMatrix(const std::string& text) {
    std::array<double, 9> matrix{};
    const char* p = text.c_str();
    for (double& cell : matrix) {
        // Separators are skipped before each cell. "0, -1, 0; 1, 0, 0; 0, 0, 1" fills all nine
        // cells; fewer than nine numbers fails, and text after the ninth is ignored.
        while (*p == ' ' || *p == ',' || *p == ';' || *p == '\t') {
            ++p;
        }
        const DecimalPrefix number = parseDecimalPrefix(p);
        if (number.length == 0) {
            return std::nullopt;
        }
        cell = number.value;
        p += number.length;
    }
    return matrix;
}

// An axis attribute ("in_accel_x_scale"), else the one the axes share ("in_accel_scale").
std::optional<double> axisAttribute(const std::string& dir, const std::string& type, char axis,
                                    const char* attribute) {
    // The per-axis file comes first (in_accel_x_offset), then the shared one (in_accel_offset).
    if (auto value = readNumber(dir + "/in_" + type + "_" + axis + "_" + attribute)) {
        return value;
    }
    return readNumber(dir + "/in_" + type + "_" + attribute);
}

}  // namespace

IioSensorFeed::IioSensorFeed(RunLoop& loop, const std::string& root)
    : PollingSensorFeed(loop), m_accelerometer(findChannel(root, "accel")), m_gyroscope(findChannel(root, "anglvel")) {}

std::optional<IioSensorFeed::Channel> IioSensorFeed::findChannel(const std::string& root, const std::string& type) {
    std::error_code error;
    std::vector<std::string> devices;
    // With the error_code overload, a missing root ends the loop without throwing, so no channel
    // is found.
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("iio:device", 0) == 0) {
            devices.push_back(entry.path().string());
        }
    }
    // Device numbers decide, not the directory's order: iio:device2 before iio:device10.
    std::sort(devices.begin(), devices.end(), [](const std::string& a, const std::string& b) {
        // Shorter names sort first, so "iio:device10" comes after "iio:device2"; names of equal
        // length compare as text.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const std::string& dir : devices) {
        const std::string prefix = dir + "/in_" + type + "_";
        // A device needs all three raw files to serve this type.
        if (!std::filesystem::exists(prefix + "x_raw", error) || !std::filesystem::exists(prefix + "y_raw", error) ||
            !std::filesystem::exists(prefix + "z_raw", error)) {
            continue;
        }
        Channel channel{dir, type};
        // The channel's own matrix is tried before the device-wide one. The first file that exists
        // ends the search even when its text does not parse, and in that case the identity matrix
        // stays.
        for (const std::string& file : {dir + "/in_" + type + "_mount_matrix", dir + "/mount_matrix"}) {
            if (auto text = readAttribute(file)) {
                if (auto matrix = parseMatrix(*text)) {
                    channel.mount = *matrix;
                }
                break;
            }
        }
        return channel;
    }
    return std::nullopt;
}

bool IioSensorFeed::readAxes(const Channel& channel, std::array<double, 3>& axes, std::string& error) {
    std::array<double, 3> raw{};
    const char names[3] = {'x', 'y', 'z'};
    for (int i = 0; i < 3; ++i) {
        const std::string path = channel.directory + "/in_" + channel.type + "_" + names[i] + "_raw";
        const auto value = readNumber(path);
        if (!value) {
            error = "The sensor could not be read (" + path + ")";
            return false;
        }
        // A missing offset counts as 0 and a missing scale as 1. For example, raw 1000, offset 0
        // and scale 0.0098 give 9.8.
        const double offset = axisAttribute(channel.directory, channel.type, names[i], "offset").value_or(0);
        const double scale = axisAttribute(channel.directory, channel.type, names[i], "scale").value_or(1);
        raw[i] = (*value + offset) * scale;
    }
    const auto& m = channel.mount;
    // Each output axis is one matrix row times the raw vector: the identity leaves the axes as
    // they are, and a -1 in the middle of the second row negates y.
    for (int row = 0; row < 3; ++row) {
        axes[row] = m[row * 3] * raw[0] + m[row * 3 + 1] * raw[1] + m[row * 3 + 2] * raw[2];
    }
    return true;
}

bool IioSensorFeed::isAvailable(SensorKind kind) const {
    switch (kind) {
        case SensorKind::Accelerometer:
            return m_accelerometer.has_value();
        case SensorKind::Gyroscope:
            return m_gyroscope.has_value();
        default:
            // DeviceMotion and Heading never have an IIO channel here.
            return false;
    }
}

std::string IioSensorFeed::devicePath(SensorKind kind) const {
    if (kind == SensorKind::Accelerometer && m_accelerometer) {
        return m_accelerometer->directory;
    }
    if (kind == SensorKind::Gyroscope && m_gyroscope) {
        return m_gyroscope->directory;
    }
    return {};
}

PollingSensorFeed::ReadStatus IioSensorFeed::read(SensorKind kind, SensorReading& reading, std::string& error) {
    std::array<double, 3> axes{};
    if (kind == SensorKind::Accelerometer && m_accelerometer) {
        if (!readAxes(*m_accelerometer, axes, error)) {
            return ReadStatus::Failed;
        }
        // The kernel reports the force that holds the device up (+1 g upward at rest); readings
        // here are the acceleration itself in g, as phones report it (-1 g on z lying face up).
        reading.x = -axes[0] / kStandardGravity;
        reading.y = -axes[1] / kStandardGravity;
        reading.z = -axes[2] / kStandardGravity;
        return ReadStatus::Value;
    }
    if (kind == SensorKind::Gyroscope && m_gyroscope) {
        if (!readAxes(*m_gyroscope, axes, error)) {
            return ReadStatus::Failed;
        }
        // Angular velocity passes through unchanged, with no change of sign or units.
        reading.x = axes[0];
        reading.y = axes[1];
        reading.z = axes[2];
        return ReadStatus::Value;
    }
    // A kind without a channel yields Nothing, so tick calls no handler.
    return ReadStatus::Nothing;
}

}  // namespace oskit::sensors
