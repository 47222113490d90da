#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/ScriptRef.h"
#include "runtime/services/fs/FsError.h"

#include <memory>

namespace tavix {

// One fs file operation: `run` does the file work (on a task worker, or at once on the main
// thread) touching only the task's own fields; `deliver` reports to the script's callback object
// on the main thread. The callback stays alive until the task is gone.
class FsTask {
public:
    explicit FsTask(CoreObject* callback) : m_callback(callback) {}
    virtual ~FsTask() = default;
    FsTask(const FsTask&) = delete;
    FsTask& operator=(const FsTask&) = delete;

    // Error 0: "onSuccess"(); else "onError"(error).
    virtual void deliver();
    virtual void run() = 0;

    FsError error() const { return m_error; }
    bool hasCallback() const { return m_callback.get() != nullptr; }

protected:
    void setError(FsError error) { m_error = error; }
    CoreObject* callback() const { return m_callback.get(); }
    // "onSuccess" with the arguments.
    void succeed(int argc, const Variant* args) const;
    // "onError"(error).
    void fail() const;

private:
    ScriptRef<CoreObject> m_callback;
    FsError m_error = FsOk;
};

// Runs the task on the workers (its delivery comes in a later frame step) or, when `async` is
// false, runs and delivers it before returning. A task without a callback is dropped unrun.
void runFsTask(std::unique_ptr<FsTask> task, bool async);

}  // namespace tavix
