/*
 * Runs the spin the two draw wheels share. tap gates a draw, and spin picks a random sector and
 * hands the disc an eased rotation. The rotation's completion clears the running flag and passes
 * the wheel and the kept count to the owner. The completion reaches the object through a token
 * that the destructor nulls, so a spin that ends after destruction does nothing.
 */
#include "overlays/resource_pavilion/TurntableSpin.h"

#include <cmath>
#include <utility>

#include "oskit/foundation/Log.h"
#include "oskit/foundation/RandomSource.h"
#include "oskit/ui/Animation.h"
#include "oskit/ui/View.h"

TurntableSpin::TurntableSpin(Stopped stopped)
    : m_stopped(std::move(stopped)), m_self(std::make_shared<TurntableSpin*>(this)) {}

TurntableSpin::~TurntableSpin() {
    *m_self = nullptr;
}

void TurntableSpin::setDisc(Wheel wheel, std::shared_ptr<oskit::ui::View> disc) {
    (wheel == Wheel::Welfare ? m_welfareDisc : m_superDisc) = std::move(disc);
}

std::int32_t TurntableSpin::angleFor(std::uint32_t n) {
    // n % 80 lies in 0..79, and dividing by ten gives the sector 0..7: n = 1234 leaves 34, which
    // is sector 3, or 135 degrees.
    return static_cast<std::int32_t>(45 * ((n % 80) / 10));
}

float TurntableSpin::toValueFor(std::int32_t angleDegrees) {
    // 135 degrees gives 0.75π + 8π ≈ 27.49 radians.
    return static_cast<float>(angleDegrees * M_PI / 180 + 4 * 360 * M_PI / 180);
}

bool TurntableSpin::tap(Wheel wheel, std::int32_t payNum, bool allowed, const std::function<void()>& refused) {
    if (m_spinning) {
        return false;
    }
    m_payNum = payNum;
    if (!allowed) {
        if (refused) {
            refused();
        }
        return false;
    }
    spin(wheel);
    return m_spinning;
}

void TurntableSpin::spin(Wheel wheel) {
    const std::shared_ptr<oskit::ui::View>& disc = wheel == Wheel::Welfare ? m_welfareDisc : m_superDisc;
    m_circleAngle = angleFor(oskit::RandomSource::next());
    oskit::nsLogDebug("turnAngle = %ld", static_cast<long>(m_circleAngle));
    // Without a disc the new angle is kept but m_spinning stays false, so tap returns false and no
    // draw follows.
    if (!disc) {
        return;
    }
    oskit::ui::Animation turn;
    turn.property = oskit::ui::AnimatedProperty::Rotation;
    turn.from = oskit::ui::AnimationValue::of(0.0);
    turn.to = oskit::ui::AnimationValue::of(static_cast<double>(toValueFor(m_circleAngle)));
    turn.duration = kDuration;
    turn.timing = oskit::ui::TimingFunction::easeOut();
    turn.removedOnCompletion = false;
    turn.completion = [self = m_self, wheel](bool) {
        TurntableSpin* spin = *self;
        if (!spin) {
            return;
        }
        spin->m_spinning = false;
        if (spin->m_stopped) {
            spin->m_stopped(wheel, spin->m_payNum);
        }
    };
    m_spinning = true;
    disc->addAnimation(wheel == Wheel::Welfare ? kWelfareKey : kSuperKey, std::move(turn));
}
