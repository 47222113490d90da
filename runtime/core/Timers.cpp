#include "runtime/core/Timers.h"

#include "runtime/core/ObjectRef.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tavix {

namespace {

Timers* g_currentTimers = nullptr;

}  // namespace

Timers::Timers(Clock clock) : m_clock(std::move(clock)) {
    if (!m_clock) {
        m_clock = [] {
            return std::chrono::duration<double, std::milli>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
}

Timers::~Timers() {
    clear();
    if (g_currentTimers == this) {
        g_currentTimers = nullptr;
    }
}

Timers* Timers::current() {
    return g_currentTimers;
}

void Timers::setCurrent(Timers* timers) {
    g_currentTimers = timers;
}

// Whole microseconds: clock readings a step apart (1/60 s, say) differ by rounding noise in their
// last bits, which must not decide whether a timer is due in this frame or the next.
int64_t Timers::nowMicroseconds() const {
    return std::llround(m_clock() * 1000.0);
}

// A repeating timer keeps the cadence it started on, as a browser's does: the next run is the first
// beat of that cadence after now. Beats missed by a long frame are skipped, not run in a burst, and
// a frame a little late does not push every later run back.
int64_t Timers::nextBeat(int64_t due, int64_t interval, int64_t now) {
    if (interval <= 0) {
        return now;
    }
    return now + interval - (now - due) % interval;
}

uint32_t Timers::add(bool repeat, int32_t interval, ScriptCallbackHolder* callback) {
    auto timer = std::make_unique<Timer>();
    timer->id = ++m_lastId;
    timer->interval = interval;
    timer->callback = callback;
    timer->repeat = repeat;
    timer->due = nowMicroseconds() + int64_t{std::max(interval, 0)} * 1000;
    m_pending.push_back(std::move(timer));
    return m_lastId;
}

bool Timers::remove(uint32_t id) {
    // Ids only grow, so a timer newer than every active one can only be pending.
    bool searchPending =
        m_active.empty() || static_cast<int32_t>(m_active.back()->id) < static_cast<int32_t>(id);
    TimerList& list = searchPending ? m_pending : m_active;
    auto it = std::find_if(list.begin(), list.end(), [id](const auto& timer) { return timer->id == id; });
    if (it == list.end()) {
        return false;
    }
    (*it)->cancelled = true;
    (*it)->callback.reset();
    return true;
}

void Timers::update() {
    if (!m_pending.empty()) {
        std::move(m_pending.begin(), m_pending.end(), std::back_inserter(m_active));
        m_pending.clear();
    }
    const int64_t now = nowMicroseconds();
    bool anyFinished = false;
    // A frame covers many milliseconds: the timers that fell due within it run in the order they
    // fell due (in creation order among equals), as a browser runs them one task at a time.
    // Callbacks add to `pending` only, so the active list and these records stay put during the
    // walk; they may cancel active timers, which only sets flags. The list of due timers keeps its
    // storage from update to update; an update a callback starts makes a list of its own.
    std::vector<Timer*> due = std::move(m_due);
    due.clear();
    for (const auto& timer : m_active) {
        if (timer->cancelled) {
            anyFinished = true;
        } else if (timer->due <= now) {
            due.push_back(timer.get());
        }
    }
    // The active list is in creation order, which is id order: due then id is the order wanted,
    // and sorting by it needs no buffer.
    std::sort(due.begin(), due.end(),
              [](const Timer* a, const Timer* b) { return a->due != b->due ? a->due < b->due : a->id < b->id; });
    for (Timer* timer : due) {
        if (timer->cancelled) {
            continue;
        }
        if (timer->callback) {
            ObjectRef<ScriptCallbackHolder> keep(timer->callback.get());
            keep->invoke(VariantUndefined, nullptr, 0, nullptr);
        }
        if (timer->repeat) {
            timer->due = nextBeat(timer->due, int64_t{std::max(timer->interval, 0)} * 1000, now);
        } else {
            timer->cancelled = true;
            timer->callback.reset();
            anyFinished = true;
        }
    }
    if (anyFinished) {
        std::erase_if(m_active, [](const auto& timer) { return timer->cancelled; });
    }
    due.clear();
    m_due = std::move(due);
}

void Timers::clear() {
    m_pending.clear();
    m_active.clear();
}

}  // namespace tavix
