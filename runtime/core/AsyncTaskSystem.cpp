/*
 * Wraps the process-wide TaskWorkerPool. init starts its workers, and post hands work to the least
 * busy worker. postToMain queues functions for the main thread, and update drains that queue
 * through runMainCallbacks under a time budget read from an injectable microsecond clock.
 */
#include "runtime/core/AsyncTaskSystem.h"

#include "runtime/core/TaskWorkerPool.h"

#include <chrono>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace tavix {

namespace {

int64_t steadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

AsyncTaskSystem::AsyncTaskSystem(MicrosecondClock clock)
    : m_clock(clock ? std::move(clock) : MicrosecondClock(steadyMicros)) {}

AsyncTaskSystem::~AsyncTaskSystem() {
    // The pool is process-wide, so destroying any instance tears it down for all callers of the
    // static members.
    TaskWorkerPool::destroy();
}

bool AsyncTaskSystem::init() {
    // Workers start only when create succeeds; init reports success either way.
    if (TaskWorkerPool::create()) {
        for (int i = 0; i < kWorkerCount; ++i) {
            TaskWorkerPool::startWorker();
        }
    }
    return true;
}

void AsyncTaskSystem::update(float, const std::function<void()>& dueWork) {
    runMainCallbacks(dueWork);
}

void AsyncTaskSystem::post(TaskWorker::Work work, void* data, TaskWorker::Completion completion) {
    if (TaskWorker* worker = TaskWorkerPool::leastBusyWorker()) {
        worker->post(std::move(work), data, std::move(completion));
    }
}

void AsyncTaskSystem::postToMain(std::function<void()> function) {
    if (function) {
        TaskWorkerPool::postToMain(std::move(function));
    }
}

bool AsyncTaskSystem::waitForMainCallbacks(std::chrono::microseconds timeout) {
    return TaskWorkerPool::waitForMainCallbacks(timeout);
}

void AsyncTaskSystem::runMainCallbacks(const std::function<void()>& dueWork) {
    const int64_t start = m_clock();
    int64_t turnStart = start;
    for (;;) {
        // Each round takes all that is queued, so functions posted while a batch runs come in a
        // later round of this same call, budget permitting.
        std::vector<std::function<void()>> batch = TaskWorkerPool::takeMainCallbacks();
        if (batch.empty()) {
            return;
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            // Released as soon as it has run: what it holds may post again.
            std::function<void()> function = std::move(batch[i]);
            function();
            function = nullptr;
            const bool more = i + 1 < batch.size();
            const int64_t now = m_clock();
            // The budget counts from the call's start and is checked only after a function
            // returns, so one long function can overrun it. With 6000 µs functions, the third ends
            // at 18000 > 16000 and the rest go back.
            if (now - start > kFrameBudgetMicros) {
                if (more) {
                    TaskWorkerPool::returnMainCallbacks(
                        {std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(i) + 1),
                         std::make_move_iterator(batch.end())});
                }
                return;
            }
            // This check comes after the budget check, so once the budget is spent dueWork does
            // not run. With 3000 µs functions it runs after the second, at 6000.
            if (dueWork && now - turnStart >= kTurnMicros) {
                dueWork();
                turnStart = m_clock();
            }
        }
    }
}

}  // namespace tavix
