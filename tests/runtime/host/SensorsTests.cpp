// Sensors through the player: the script starts and stops them with tavix_native, readings come
// from an injected feed on the fixture's virtual clock, and each reaches the script as the
// RTGlobalEvent message the adapter would get.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oskit/sensors/FakeSensorFeed.h"
#include "runtime/core/Log.h"
#include "runtime/host/Sensors.h"
#include "tests/runtime/host/HostTestSupport.h"

namespace tavix {
namespace {

using oskit::sensors::FakeSensorFeed;
using oskit::sensors::SensorFeed;
using oskit::sensors::SensorKind;
using oskit::sensors::SensorReading;

// Keeps the global-event values the runtime sends, in order.
constexpr const char* kRecordingGame = R"(
var events = [];
tavix_native.onTick = function () { return false; };
tavix_native.invokeCallback = function (json) {
    var message = JSON.parse(json);
    if (message.functionName === "RTGlobalEvent") {
        events.push(message.value);
    }
};
)";

// Each test builds a new player running the recording game over a fake sensor feed. `feed` points
// into the feed the context owns, so it stays valid only while `host` lives.
class SensorsTest : public ::testing::Test {
protected:
    SensorsTest() {
        // The factory is installed before the host is built, so the feed the context creates is a
        // FakeSensorFeed. The lambda keeps a raw pointer to that feed and hands ownership to the
        // caller.
        SensorFeed::setFactory([this](oskit::RunLoop& loop) {
            auto made = std::make_unique<FakeSensorFeed>(loop);
            feed = made.get();
            return made;
        });
        host = std::make_unique<hosttest::HostFixture>(kRecordingGame);
        host->startGame();
        host->tick();
    }
    // The host goes first, so the context and its feed are gone before the factory is cleared.
    // Clearing the factory keeps a later fixture from calling a lambda that captures this
    // destroyed one.
    ~SensorsTest() override {
        host.reset();
        SensorFeed::setFactory(nullptr);
    }

    Sensors& sensors() const { return *host->context()->sensors(); }
    // Reads every recorded event as text, then empties the script's array, so each call returns
    // only the events sent since the previous call.
    std::vector<std::string> takeEvents() {
        const int count = static_cast<int>(host->eval("events.length"));
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(host->evalText("events[" + std::to_string(i) + "]"));
        }
        host->eval("events.length = 0");
        return out;
    }
    void run(const std::string& script) { host->eval(script.c_str()); }

    FakeSensorFeed* feed = nullptr;
    std::unique_ptr<hosttest::HostFixture> host;
};

// One reading with every field set drives each sensor in turn, and the expected JSON shows which
// fields each sensor uses. The accelerometer and gyroscope send x, y and z. The compass sends
// trueHeading as direction, with accuracy. Device motion turns yaw, pitch and roll from radians
// into degrees: pi gives alpha 180 and -pi/2 gives beta -90.
TEST_F(SensorsTest, EachSensorSendsItsEventJson) {
    SensorReading reading;
    reading.x = 0.5;
    reading.y = -0.25;
    reading.z = -1;
    reading.yaw = 3.141592653589793;
    reading.pitch = -1.5707963267948966;
    reading.roll = 0;
    reading.trueHeading = 90.5;
    reading.magneticHeading = 87;
    reading.accuracy = 5;
    struct Row {
        const char* name;
        int type;
        SensorKind kind;
        const char* expected;
    };
    const Row rows[] = {
        {"accelerometer", 1, SensorKind::Accelerometer,
         R"({"cmd": "AccelerometerChange","data":{"x":0.5,"y":-0.25,"z":-1.0}})"},
        {"compass", 2, SensorKind::Heading, R"({"cmd": "CompassChange","data":{"direction":90.5,"accuracy":5.0}})"},
        {"device motion", 3, SensorKind::DeviceMotion,
         R"({"cmd": "DeviceMotionChange","data":{"alpha":180.0,"beta":-90.0,"gamma":0.0}})"},
        {"gyroscope", 4, SensorKind::Gyroscope, R"({"cmd": "GyroscopeChange","data":{"x":0.5,"y":-0.25,"z":-1.0}})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        feed->setReading(row.kind, reading);
        // Interval kind 3 reads every 0.2 s (see the next test), so 13 ticks give exactly one
        // reading. Stopping before takeEvents leaves no second reading to arrive.
        run("tavix_native.startSensor(" + std::to_string(row.type) + ", 3)");
        host->ticks(13);  // a little over 0.2 s
        run("tavix_native.stopSensor(" + std::to_string(row.type) + ")");
        const auto events = takeEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], row.expected);
    }
}

TEST_F(SensorsTest, IntervalKindSetsTheReadingRate) {
    feed->setReading(SensorKind::Accelerometer, SensorReading{});
    // Kind 1 reads every 0.02 s, kind 2 every 0.06 s and kind 3 every 0.2 s. Kinds 7 and 0 are
    // outside that set and fall back to 0.2 s.
    const std::pair<int, double> kinds[] = {{1, 0.02}, {2, 0.06}, {3, 0.2}, {7, 0.2}, {0, 0.2}};
    for (const auto& [kind, seconds] : kinds) {
        SCOPED_TRACE(kind);
        run("tavix_native.startSensor(1, " + std::to_string(kind) + ")");
        EXPECT_DOUBLE_EQ(feed->updateInterval(SensorKind::Accelerometer), seconds);
        run("tavix_native.stopSensor(1)");
    }
    run("tavix_native.startSensor(1, 1)");
    takeEvents();
    host->ticks(30);  // half a second at 0.02 s
    const auto events = takeEvents();
    // 0.5 s at 0.02 s is 25 readings. One either side allows for where the first reading falls
    // against the ticks.
    EXPECT_GE(events.size(), 24u);
    EXPECT_LE(events.size(), 26u);
    // Starting a running sensor again changes only its interval.
    run("tavix_native.startSensor(1, 3)");
    host->ticks(30);
    // At 0.2 s, 30 ticks (0.5 s) give about two readings.
    EXPECT_LE(takeEvents().size(), 3u);
    // The five starts in the loop and the start at kind 1 make six. The restart at kind 3 adds
    // none.
    EXPECT_EQ(feed->startLog().size(), 6u);
}

TEST_F(SensorsTest, PauseAndResumeRestartOnlyWantedSensorsInOrder) {
    run("tavix_native.startSensor(4, 1); tavix_native.startSensor(3, 1);"
        "tavix_native.startSensor(2, 1); tavix_native.startSensor(1, 1); tavix_native.stopSensor(3)");
    // Four sensors were started and device motion stopped again; the flags must equal the combined
    // masks exactly.
    EXPECT_EQ(sensors().flags(), 0x0003 | 0x0018 | 0x0040 | 0x0600);
    // Pause stops every feed sensor but keeps the set the script wants, so wanted() still holds
    // afterwards.
    host->front->pause();
    for (SensorKind kind : {SensorKind::Accelerometer, SensorKind::Gyroscope, SensorKind::DeviceMotion,
                            SensorKind::Heading}) {
        EXPECT_FALSE(feed->isActive(kind));
    }
    EXPECT_TRUE(sensors().wanted(Sensors::Accelerometer));
    feed->clearStartLog();
    host->front->pause();  // nested: the second resume restarts
    host->front->resume();
    EXPECT_TRUE(feed->startLog().empty());
    host->front->resume();
    // Restarts follow a fixed order: accelerometer, heading, gyroscope. This is not the order the
    // script started them in, which began with the gyroscope. Device motion was stopped before the
    // pause and stays off.
    EXPECT_EQ(feed->startLog(),
              (std::vector<SensorKind>{SensorKind::Accelerometer, SensorKind::Heading, SensorKind::Gyroscope}));
    EXPECT_FALSE(feed->isActive(SensorKind::DeviceMotion));
}

// failNext makes the gyroscope's next reading fail. Within six ticks the failure is logged as an
// ERROR, and only the gyroscope is stopped and removed from the wanted set.
TEST_F(SensorsTest, FailedReadingStopsOnlyThatSensor) {
    std::vector<std::string> logged;
    // Only ERROR lines are kept, so other console output cannot upset the exact comparison below.
    setConsoleSink([&logged](int, const char* tag, const char* text) {
        if (std::string(tag) == "ERROR") {
            logged.push_back(text);
        }
    });
    feed->setReading(SensorKind::Gyroscope, SensorReading{});
    feed->setReading(SensorKind::Accelerometer, SensorReading{});
    run("tavix_native.startSensor(1, 1); tavix_native.startSensor(4, 1)");
    feed->failNext(SensorKind::Gyroscope, "gyro gone");
    host->ticks(6);
    // The sink holds `logged` by reference, so it is removed before that vector can go out of
    // scope.
    setConsoleSink(nullptr);
    EXPECT_FALSE(feed->isActive(SensorKind::Gyroscope));
    EXPECT_FALSE(sensors().wanted(Sensors::Gyroscope));
    EXPECT_TRUE(feed->isActive(SensorKind::Accelerometer));
    EXPECT_EQ(sensors().flags(), 0x0003 | 0x0200);
    EXPECT_EQ(logged, std::vector<std::string>{"TavixNative, startGyroscope gyro gone"});
    for (const std::string& event : takeEvents()) {
        EXPECT_EQ(event.find("GyroscopeChange"), std::string::npos) << event;
    }
    // Not wanted any more, so a resume leaves it off.
    host->front->pause();
    host->front->resume();
    EXPECT_FALSE(feed->isActive(SensorKind::Gyroscope));
    EXPECT_TRUE(feed->isActive(SensorKind::Accelerometer));
}

TEST_F(SensorsTest, MissingSensorsAndStrayStopsChangeNothing) {
    // Five calls change nothing: stopping a sensor never started (2), stopping an unknown type
    // (9), starting an unavailable sensor (device motion, 3), starting an unknown type (0), and a
    // start with no arguments. Flags stay zero and nothing is started.
    feed->setAvailable(SensorKind::DeviceMotion, false);
    run("tavix_native.stopSensor(2); tavix_native.stopSensor(9); tavix_native.startSensor(3, 1);"
        "tavix_native.startSensor(0, 1); tavix_native.startSensor()");
    EXPECT_EQ(sensors().flags(), 0);
    EXPECT_TRUE(feed->startLog().empty());
    // The second stop of an already stopped gyroscope is accepted and does nothing further.
    run("tavix_native.startSensor(4, 1); tavix_native.stopSensor(4); tavix_native.stopSensor(4)");
    EXPECT_EQ(sensors().flags(), 0x0200);  // the started bit stays
    EXPECT_FALSE(feed->isActive(SensorKind::Gyroscope));
}

// With trueHeading 0, the magneticHeading of 359.5 is sent. Moving to 0.2 is 0.7 degrees across
// the wrap, under one degree, so no event follows. trueHeading 2 is 2.5 degrees from 359.5, so it
// is sent.
TEST_F(SensorsTest, CompassUsesMagneticHeadingAtZeroAndFiltersOneDegree) {
    SensorReading heading;
    heading.trueHeading = 0;
    heading.magneticHeading = 359.5;
    heading.accuracy = 10;
    feed->setReading(SensorKind::Heading, heading);
    run("tavix_native.startSensor(2, 1)");
    host->ticks(13);
    heading.magneticHeading = 0.2;  // 0.7 degrees on: filtered out
    feed->setReading(SensorKind::Heading, heading);
    host->ticks(13);
    heading.trueHeading = 2;
    feed->setReading(SensorKind::Heading, heading);
    host->ticks(13);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{
                                R"({"cmd": "CompassChange","data":{"direction":359.5,"accuracy":10.0}})",
                                R"({"cmd": "CompassChange","data":{"direction":2.0,"accuracy":10.0}})",
                            }));
}

}  // namespace
}  // namespace tavix
