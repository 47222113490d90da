#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/dispatch/RunLoop.h"
#include "overlays/gift_pack/Task.h"

// Periodic tasks driven by one one-second timer on a run loop. A tick counter runs 0 to 59 and
// starts again (a minute); each tick runs, in order, every task whose interval divides the
// counter, so every task runs when the counter is 0 and a task of interval 0 only then.
class TimerManager {
public:
    static constexpr std::uint64_t kTicksPerCycle = 60;

    // The process's one, on the main loop.
    static TimerManager& shareManager();

    explicit TimerManager(oskit::RunLoop& loop);
    ~TimerManager();
    TimerManager(const TimerManager&) = delete;
    TimerManager& operator=(const TimerManager&) = delete;

    // Adds the task at the end unless a task with its id is already listed.
    void runTask(std::shared_ptr<Task> task);
    // Removes this task object.
    void cancelTaskWithID(const std::shared_ptr<Task>& task);
    // Removes every task with this id.
    void cancelTaskWithtaskid(const std::string& taskID);
    const std::vector<std::shared_ptr<Task>>& taskArray() const { return m_taskArray; }

private:
    void tick();

    oskit::RunLoop& m_loop;
    oskit::RunLoop::TimerId m_timer;
    std::vector<std::shared_ptr<Task>> m_taskArray;
    std::uint64_t m_counter = 0;
};
