/*
 * Makes a timer task whose id is a fresh UUID text, the key TimerManager uses to keep and cancel
 * it.
 */
#include "overlays/gift_pack/Task.h"

#include <utility>

#include "oskit/foundation/RandomSource.h"

Task::Task(std::uint64_t timeI, Event handler)
    : m_taskID(oskit::RandomSource::uuidString()), m_timeI(timeI), m_event(std::move(handler)) {}
