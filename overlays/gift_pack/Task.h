#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A periodic task of the TimerManager: its event runs on the ticks whose count the interval
// divides.
class Task {
public:
    using Event = std::function<void()>;

    // A new task with a fresh UUID text as its id.
    Task(std::uint64_t timeI, Event handler);

    const std::string& taskID() const { return m_taskID; }
    std::uint64_t timeI() const { return m_timeI; }
    const Event& event() const { return m_event; }

private:
    std::string m_taskID;
    std::uint64_t m_timeI;
    Event m_event;
};
