#include "runtime/services/fs/FsTask.h"

#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/ScriptKeys.h"

namespace tavix {

void FsTask::deliver() {
    if (m_error == FsOk) {
        succeed(0, nullptr);
    } else {
        fail();
    }
}

void FsTask::succeed(int argc, const Variant* args) const {
    CoreObject::callMethodByKey(m_callback.get(), VariantUndefined, ScriptKeys::OnSuccess, argc, args);
}

void FsTask::fail() const {
    Variant args[] = {Variant::fromNumber(m_error)};
    CoreObject::callMethodByKey(m_callback.get(), VariantUndefined, ScriptKeys::OnError, 1, args);
}

void runFsTask(std::unique_ptr<FsTask> task, bool async) {
    if (!task || !task->hasCallback()) {
        return;
    }
    if (!async) {
        task->run();
        task->deliver();
        return;
    }
    // The completion owns the task: the main thread delivers and deletes it, and a completion
    // dropped with the task system takes the task with it.
    std::shared_ptr<FsTask> owned(std::move(task));
    FsTask* raw = owned.get();
    AsyncTaskSystem::post([raw] { raw->run(); }, raw, [owned](void*) { owned->deliver(); });
}

}  // namespace tavix
