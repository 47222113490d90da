#pragma once

#include "oskit/dispatch/Clock.h"
#include "runtime/host/TouchList.h"

#include <cstdint>
#include <vector>

namespace tavix {

// Where the touch system sends the script's touch calls: the native context, which hands them to
// the engine's `tavix_native.onTouch(type, ids, xs, ys)`.
class TouchTarget {
public:
    virtual ~TouchTarget() = default;
    virtual void dispatchTouch(int type, int count, const int64_t ids[], const float xs[],
                               const float ys[]) = 0;
};

// One pointer in the touch table. The id is the slot's index and outlives the touch: the next new
// touch reuses the slot.
struct TouchPoint {
    int64_t platformTouch = 0;
    int64_t id = 0;
    float x = 0;  // last position sent, in points
    float y = 0;
    float minX = 0;  // the box the pointer has covered since it went down
    float maxX = 0;
    float minY = 0;
    float maxY = 0;
    bool moved = false;  // a move waits for the next flush
    bool active = false;
    double startTime = 0;
};

// Turns host touch events into the script's touch calls: starts, ends and cancels at once, moves
// throttled against a per-frame budget of script time (held moves go out merged at the next frame
// start), taps after short still single touches. Main thread only.
class TouchSystem {
public:
    enum Type { Start = 0, End = 1, Move = 2, Cancel = 3, Tap = 4 };

    static constexpr double kFrameMoveBudgetMs = 10.0;
    static constexpr double kTapMaxSeconds = 0.5;
    static constexpr float kTapMaxTravel = 10.0f;  // points, in either direction
    static constexpr float kMinMoveDelta = 0.01f;  // points

    // `clock` times the script's move handling; touch times come with the events.
    explicit TouchSystem(TouchTarget& target, const oskit::Clock& clock = oskit::SystemClock::shared());
    TouchSystem(const TouchSystem&) = delete;
    TouchSystem& operator=(const TouchSystem&) = delete;

    bool init();

    // The active entry of a platform touch. With `create`, a missing one takes the first free slot
    // (or a new one) and `*created` is set. Null when there is none and `create` is unset.
    TouchPoint* find(int64_t platformTouch, bool create, bool* created = nullptr);

    // Positions in the lists arrive in pixels and are converted in place to points; begin writes
    // the touch system's ids into the list. All of these do nothing before `init`.
    void touchesBegin(TouchList& list);
    void touchesMove(TouchList& list);
    void touchesEnd(TouchList& list);
    void touchesCancel(TouchList& list);
    // First thing of every frame step: refills the move budget and sends held moves.
    void flushMoves();
    // The application went to the background: every active touch is cancelled at its last position.
    void cancelAll();

    bool isEnabled() const { return m_enabled; }
    int activeCount() const { return m_activeCount; }
    bool isSingleTouch() const { return m_singleTouch; }
    bool isMovePending() const { return m_movePending; }
    double moveBudget() const { return m_moveBudget; }

private:
    void startPoint(TouchPoint& point, float x, float y, double time);
    void dispatchOne(int type, int64_t id, float x, float y);
    // Sends a move batch and charges its script time to the frame's budget.
    void dispatchMoves(const TouchList& batch);

    TouchTarget& m_target;
    const oskit::Clock& m_clock;
    bool m_enabled = false;
    std::vector<TouchPoint> m_points;
    int m_activeCount = 0;
    bool m_singleTouch = false;
    bool m_movePending = false;
    double m_moveBudget = kFrameMoveBudgetMs;
};

}  // namespace tavix
