/*
 * Runs timer tasks from a one-second run-loop timer. Each tick walks a copy of the task list and
 * calls every task whose interval divides the counter, which wraps from 60 back to 0. A task is
 * kept at most once per id and can be cancelled by object or by id.
 */
#include "overlays/gift_pack/TimerManager.h"

#include <algorithm>

TimerManager& TimerManager::shareManager() {
    // Allocated and never deleted, so the shared manager lives to the end of the process and its
    // timer is never cancelled.
    static TimerManager* manager = new TimerManager(oskit::RunLoop::main());
    return *manager;
}

TimerManager::TimerManager(oskit::RunLoop& loop)
    : m_loop(loop), m_timer(loop.addTimer(1.0, [this] { tick(); })) {}

TimerManager::~TimerManager() {
    m_loop.cancel(m_timer);
}

void TimerManager::runTask(std::shared_ptr<Task> task) {
    if (!task) {
        return;
    }
    const bool listed = std::any_of(m_taskArray.begin(), m_taskArray.end(), [&](const auto& listedTask) {
        return listedTask->taskID() == task->taskID();
    });
    if (!listed) {
        m_taskArray.push_back(std::move(task));
    }
}

void TimerManager::cancelTaskWithID(const std::shared_ptr<Task>& task) {
    // Compares pointers, so another Task object with the same id stays listed.
    std::erase(m_taskArray, task);
}

void TimerManager::cancelTaskWithtaskid(const std::string& taskID) {
    std::erase_if(m_taskArray, [&](const auto& task) { return task->taskID() == taskID; });
}

void TimerManager::tick() {
    // The counter reaches 60 after the tick at 59; it is wrapped here, at the start of the next
    // tick, which then sees 0.
    if (m_counter == kTicksPerCycle) {
        m_counter = 0;
    }
    // A task's event may add or cancel tasks: the tick walks the list as it was when it began.
    const std::vector<std::shared_ptr<Task>> tasks = m_taskArray;
    for (const auto& task : tasks) {
        const std::uint64_t interval = task->timeI();
        // Interval 0 would divide by zero, so such a task runs only at 0. Interval 7 runs at 0, 7,
        // … 56, then at 0 again four ticks later.
        const bool due = interval == 0 ? m_counter == 0 : m_counter % interval == 0;
        if (due && task->event()) {
            task->event()();
        }
    }
    ++m_counter;
}
