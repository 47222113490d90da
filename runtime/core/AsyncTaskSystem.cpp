#include "runtime/core/AsyncTaskSystem.h"

#include "runtime/core/TaskWorkerPool.h"

#include <chrono>
#include <utility>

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
    TaskWorkerPool::destroy();
}

bool AsyncTaskSystem::init() {
    if (TaskWorkerPool::create()) {
        for (int i = 0; i < kWorkerCount; ++i) {
            TaskWorkerPool::startWorker();
        }
    }
    return true;
}

void AsyncTaskSystem::update(float) {
    runMainCallbacks();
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

void AsyncTaskSystem::runMainCallbacks() {
    const int64_t start = m_clock();
    for (;;) {
        std::vector<std::function<void()>> batch = TaskWorkerPool::takeMainCallbacks();
        if (batch.empty()) {
            return;
        }
        for (auto& function : batch) {
            function();
        }
        if (m_clock() - start > kFrameBudgetMicros) {
            return;
        }
    }
}

}  // namespace tavix
