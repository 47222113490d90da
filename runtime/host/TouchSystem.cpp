/*
 * Tracks each platform touch in a reusable slot table and turns begin, move, end and cancel lists
 * into the target's touch calls, using slot ids. Positions are converted from pixels to points
 * first. Moves are sent at once while the frame's budget lasts. Once the budget runs out, or a
 * move is already pending, positions are only stored, and flushMoves sends them as one batch.
 * m_activeCount, m_singleTouch and each slot's travel box feed the tap test on end.
 */
#include "runtime/host/TouchSystem.h"

#include "runtime/render/gl/ScreenMetrics.h"

#include <algorithm>
#include <cmath>

namespace tavix {

namespace {

void convertToPoints(TouchList& list) {
    // Divides by the device pixel ratio: with a ratio of 2, a touch at pixel 300 becomes point
    // 150.
    const float reciprocal = 1.0f / ScreenMetrics::getDevicePixelRatio();
    for (int i = 0; i < list.count(); ++i) {
        list.xs()[i] *= reciprocal;
        list.ys()[i] *= reciprocal;
    }
}

void widen(TouchPoint& point, float x, float y) {
    point.minX = std::min(point.minX, x);
    point.maxX = std::max(point.maxX, x);
    point.minY = std::min(point.minY, y);
    point.maxY = std::max(point.maxY, y);
}

}  // namespace

TouchSystem::TouchSystem(TouchTarget& target, const oskit::Clock& clock) : m_target(target), m_clock(clock) {}

// Everything the touch methods check is reset here; old slots are dropped, so new ids start again
// from 0.
bool TouchSystem::init() {
    m_moveBudget = kFrameMoveBudgetMs;
    m_enabled = true;
    m_activeCount = 0;
    m_singleTouch = false;
    m_movePending = false;
    m_points.clear();
    return true;
}

TouchPoint* TouchSystem::find(int64_t platformTouch, bool create, bool* created) {
    if (created) {
        *created = false;
    }
    for (TouchPoint& point : m_points) {
        if (point.active && point.platformTouch == platformTouch) {
            return &point;
        }
    }
    if (!create) {
        return nullptr;
    }
    // Freed slots are reused lowest first: with slot 0 freed and slot 1 active, the next new touch
    // gets id 0 again.
    auto slot = std::find_if(m_points.begin(), m_points.end(), [](const TouchPoint& p) { return !p.active; });
    if (slot == m_points.end()) {
        TouchPoint fresh;
        fresh.id = static_cast<int64_t>(m_points.size());
        m_points.push_back(fresh);
        slot = m_points.end() - 1;
    }
    slot->platformTouch = platformTouch;
    slot->active = true;
    slot->moved = false;
    ++m_activeCount;
    if (created) {
        *created = true;
    }
    return &*slot;
}

void TouchSystem::startPoint(TouchPoint& point, float x, float y, double time) {
    point.x = point.minX = point.maxX = x;
    point.y = point.minY = point.maxY = y;
    point.moved = false;
    point.startTime = time;
}

void TouchSystem::dispatchOne(int type, int64_t id, float x, float y) {
    m_target.dispatchTouch(type, 1, &id, &x, &y);
}

void TouchSystem::dispatchMoves(const TouchList& batch) {
    const double before = m_clock.now();
    m_target.dispatchTouch(Move, batch.count(), batch.ids(), batch.xs(), batch.ys());
    // Elapsed seconds become whole microseconds, then milliseconds: a 2.5 ms handler takes 2.5 off
    // the 10 ms budget.
    const auto micros = static_cast<int64_t>((m_clock.now() - before) * 1e6);
    m_moveBudget -= static_cast<double>(micros) / 1000.0;
}

void TouchSystem::touchesBegin(TouchList& list) {
    if (!m_enabled) {
        return;
    }
    convertToPoints(list);
    for (int i = 0; i < list.count(); ++i) {
        TouchPoint* point = find(list.ids()[i], true);
        startPoint(*point, list.xs()[i], list.ys()[i], list.times()[i]);
        list.ids()[i] = point->id;
        dispatchOne(Start, point->id, point->x, point->y);
    }
    // Set after the whole batch, so two touches that begin together both rule out a tap.
    m_singleTouch = m_activeCount == 1;
}

void TouchSystem::touchesMove(TouchList& list) {
    if (!m_enabled) {
        return;
    }
    convertToPoints(list);
    // Once a frame holds moves back, every later move in that frame is held too, which keeps them
    // in order until the flush.
    const bool defer = m_movePending || m_moveBudget <= 0;
    m_movePending = defer;
    TouchList batch(list.count());
    int batched = 0;
    for (int i = 0; i < list.count(); ++i) {
        const float x = list.xs()[i];
        const float y = list.ys()[i];
        bool created = false;
        TouchPoint* point = find(list.ids()[i], true, &created);
        // A move for an unknown touch is treated as its start, and no move is sent for it.
        if (created) {
            startPoint(*point, x, y, list.times()[i]);
            dispatchOne(Start, point->id, x, y);
            continue;
        }
        if (defer) {
            point->moved = true;
            point->x = x;
            point->y = y;
        } else if (std::fabs(x - point->x) >= kMinMoveDelta || std::fabs(y - point->y) >= kMinMoveDelta) {
            batch.ids()[batched] = point->id;
            batch.xs()[batched] = x;
            batch.ys()[batched] = y;
            ++batched;
            point->x = x;
            point->y = y;
        }
        // The travel box grows even for held or ignored moves, so the tap test sees every
        // position.
        widen(*point, x, y);
    }
    if (batched > 0 && !defer) {
        batch.resize(batched);
        dispatchMoves(batch);
    }
}

void TouchSystem::flushMoves() {
    if (!m_enabled) {
        return;
    }
    m_moveBudget = kFrameMoveBudgetMs;
    if (!m_movePending) {
        return;
    }
    m_movePending = false;
    // Sized to the whole slot table, since any active slot may have a held move.
    TouchList batch(static_cast<int>(m_points.size()));
    int batched = 0;
    for (TouchPoint& point : m_points) {
        if (point.active && point.moved) {
            point.moved = false;
            batch.ids()[batched] = point.id;
            batch.xs()[batched] = point.x;
            batch.ys()[batched] = point.y;
            ++batched;
        }
    }
    if (batched > 0) {
        batch.resize(batched);
        dispatchMoves(batch);
    }
}

void TouchSystem::touchesEnd(TouchList& list) {
    if (!m_enabled) {
        return;
    }
    convertToPoints(list);
    for (int i = 0; i < list.count(); ++i) {
        TouchPoint* point = find(list.ids()[i], false);
        if (!point) {
            continue;
        }
        const float x = list.xs()[i];
        const float y = list.ys()[i];
        widen(*point, x, y);
        // A tap needs less than kTapMaxSeconds since the start, a single touch, and travel under
        // kTapMaxTravel on each axis; moving 12 points in x rules it out.
        const bool tap = list.times()[i] - point->startTime < kTapMaxSeconds && m_singleTouch &&
                         point->maxX - point->minX < kTapMaxTravel &&
                         point->maxY - point->minY < kTapMaxTravel;
        // The id is read before the slot is freed; End always goes out before Tap.
        const int64_t id = point->id;
        point->active = false;
        --m_activeCount;
        dispatchOne(End, id, x, y);
        if (tap) {
            dispatchOne(Tap, id, x, y);
        }
    }
}

void TouchSystem::touchesCancel(TouchList& list) {
    if (!m_enabled) {
        return;
    }
    convertToPoints(list);
    for (int i = 0; i < list.count(); ++i) {
        TouchPoint* point = find(list.ids()[i], false);
        if (!point) {
            continue;
        }
        point->active = false;
        --m_activeCount;
        dispatchOne(Cancel, point->id, list.xs()[i], list.ys()[i]);
    }
}

void TouchSystem::cancelAll() {
    if (!m_enabled) {
        return;
    }
    for (TouchPoint& point : m_points) {
        if (point.active) {
            point.active = false;
            dispatchOne(Cancel, point.id, point.x, point.y);
        }
    }
    m_movePending = false;
    m_activeCount = 0;
}

}  // namespace tavix
