#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace oskit::ui {
class View;
}

// The spin the two lucky-draw wheels share in both pavilion forms. A tap on a draw button is
// ignored outright while a spin runs (its draw count included); otherwise the count is kept, the
// caller's check decides, and the wheel's disc turns four whole turns plus a random sector in three
// seconds, easing out, and stays at its end angle. When the spin stops, `stopped` learns which
// wheel turned and the count kept for it, so the draw goes to the wheel the player spun whatever
// tab shows by then. Main thread only.
class TurntableSpin {
public:
    enum class Wheel : std::int32_t { Welfare = 1, Super = 2 };
    using Stopped = std::function<void(Wheel wheel, std::int32_t payNum)>;

    static constexpr const char* kWelfareKey = "rotationAnimation";
    static constexpr const char* kSuperKey = "rotationAnimation2";
    static constexpr double kDuration = 3.0;

    explicit TurntableSpin(Stopped stopped);
    ~TurntableSpin();
    TurntableSpin(const TurntableSpin&) = delete;
    TurntableSpin& operator=(const TurntableSpin&) = delete;

    // The discs that turn; a wheel without one spins nothing and draws nothing.
    void setDisc(Wheel wheel, std::shared_ptr<oskit::ui::View> disc);

    // A draw button's tap: nothing at all while a spin runs (false). Else keeps `payNum`, then
    // spins when `allowed`, or calls `refused` (which may be empty) and returns false.
    bool tap(Wheel wheel, std::int32_t payNum, bool allowed, const std::function<void()>& refused = {});

    bool isAnimation() const { return m_spinning; }
    std::int32_t payNum() const { return m_payNum; }
    // The sector angle of the last spin in degrees: 0, 45, … 315.
    std::int32_t circleAngle() const { return m_circleAngle; }

    // The sector for a random number: each of the eight angles takes ten of every eighty numbers.
    static std::int32_t angleFor(std::uint32_t n);
    // The end angle in radians, in single precision as the animation takes it.
    static float toValueFor(std::int32_t angleDegrees);

private:
    void spin(Wheel wheel);

    Stopped m_stopped;
    std::shared_ptr<oskit::ui::View> m_welfareDisc;
    std::shared_ptr<oskit::ui::View> m_superDisc;
    bool m_spinning = false;
    std::int32_t m_payNum = 0;
    std::int32_t m_circleAngle = 0;
    // The animation's stop callback may outlive this object (the disc keeps the ended animation).
    std::shared_ptr<TurntableSpin*> m_self;
};
