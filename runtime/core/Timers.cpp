#include "runtime/core/Timers.h"

#include "runtime/core/ObjectRef.h"

#include <algorithm>

namespace tavix {

namespace {

Timers* g_current = nullptr;

}  // namespace

Timers::~Timers() {
    clear();
    if (g_current == this) {
        g_current = nullptr;
    }
}

Timers* Timers::current() {
    return g_current;
}

void Timers::setCurrent(Timers* timers) {
    g_current = timers;
}

uint32_t Timers::add(bool repeat, int32_t interval, ScriptCallbackHolder* callback) {
    auto timer = std::make_unique<Timer>();
    timer->id = ++m_lastId;
    timer->interval = interval;
    timer->callback = callback;
    timer->repeat = repeat;
    timer->remaining = interval;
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

void Timers::update(float dtSeconds) {
    if (!m_pending.empty()) {
        std::move(m_pending.begin(), m_pending.end(), std::back_inserter(m_active));
        m_pending.clear();
    }
    auto elapsed = static_cast<int32_t>(dtSeconds * 1000.0f);
    bool anyFinished = false;
    // Callbacks add to `pending` only, so the active list keeps its size during the walk; they may
    // cancel active timers, which only sets flags.
    size_t count = m_active.size();
    for (size_t i = 0; i < count; ++i) {
        Timer& timer = *m_active[i];
        if (timer.cancelled) {
            anyFinished = true;
            continue;
        }
        timer.remaining -= elapsed;
        if (timer.remaining > 0) {
            continue;
        }
        if (timer.callback) {
            ObjectRef<ScriptCallbackHolder> keep(timer.callback.get());
            keep->invoke(VariantUndefined, nullptr, 0, nullptr);
        }
        if (timer.repeat) {
            timer.remaining = timer.interval;
        } else {
            timer.cancelled = true;
            timer.callback.reset();
            anyFinished = true;
        }
    }
    if (anyFinished) {
        std::erase_if(m_active, [](const auto& timer) { return timer->cancelled; });
    }
}

void Timers::clear() {
    m_pending.clear();
    m_active.clear();
}

}  // namespace tavix
