#include "oskit/app/PresentThread.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "oskit/app/ShmPresenter.h"
#include "oskit/app/XErrorTrap.h"

namespace oskit {

namespace {

// How long one wait of the thread lasts before it looks at whether it should stop.
constexpr auto kWaitStep = std::chrono::milliseconds(100);
// How long the end of the window waits for the thread.
constexpr auto kStopDeadline = std::chrono::seconds(3);

// The completion events of the puts, which nobody else reads off the thread's connection.
void drainEvents(::Display* x) {
    while (XPending(x) > 0) {
        XEvent event;
        XNextEvent(x, &event);
    }
}

struct FenceCalls {
    PFNEGLCREATESYNCKHRPROC create = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC clientWait = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
    // Mesa flushes the context as it makes a fence; another driver may leave it in the context's
    // queue, where a wait in another context never sees it pass. A flush after it wakes Mesa's
    // dispatch thread once more each frame for nothing.
    bool flushAfterCreate = true;
};

}  // namespace

struct PresentThread::Shared {
    enum class Kind { Frame, Repaint, Sync };
    struct Job {
        Kind kind = Kind::Frame;
        std::uint64_t number = 0;  // in the order handed over, from 1
        int storage = -1;
        GLuint renderbuffer = 0;
        int width = 0;
        int height = 0;
        const unsigned char* pixels = nullptr;  // the storage's memory, when it is ours
        std::size_t rowStride = 0;
        EGLSyncKHR fence = EGL_NO_SYNC_KHR;
        bool late = false;  // its fence comes in lateFences
    };

    std::shared_ptr<gl::Display> display;
    std::unique_ptr<gl::Context> context;  // made current, used and destroyed on the thread
    std::string xDisplayName;
    unsigned long window = 0;
    FenceCalls fences;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    // Fences made after their frames were handed over, by the frame's number.
    std::deque<std::pair<std::uint64_t, EGLSyncKHR>> lateFences;
    // Per storage: frames handed over and not yet read. Changed under the mutex (waits watch it),
    // read without it: the drawing thread asks about a storage several times a frame.
    std::array<std::atomic<int>, kMaxStorages> unread{};
    std::uint64_t handedOver = 0;            // jobs so far
    std::uint64_t done = 0;                  // the last job done (jobs are done in order)
    bool stop = false;
    bool ready = false;  // set up, or failed to
    bool usable = false;
    bool finished = false;  // the thread has let go of everything
    std::size_t xErrors = 0;  // of the thread's own X connection

    void run();
    // A fence after the commands issued so far in the current context; none when the driver made
    // none, after it finished them.
    EGLSyncKHR fenceIssued();
    // Gives a late frame its fence once fenceHandedOver() made it; false when the thread stops first.
    bool takeLateFence(Job& job);
    std::uint64_t enqueue(Job job);
    void finish(const Job& job);
    void waitForFence(const Job& job);
    void noteXErrors(XErrorTrap& trap);
    bool stopping() {
        std::lock_guard<std::mutex> lock(mutex);
        return stop;
    }
};

std::unique_ptr<PresentThread> PresentThread::start(const gl::Context& root, const std::string& xDisplayName,
                                                    unsigned long window) {
    auto shared = std::make_shared<Shared>();
    shared->display = root.displayPtr();
    shared->xDisplayName = xDisplayName;
    shared->window = window;
    if (!shared->display->hasExtension("EGL_KHR_fence_sync")) {
        return nullptr;
    }
    shared->fences.create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    shared->fences.clientWait =
        reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
    shared->fences.destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    if (!shared->fences.create || !shared->fences.clientWait || !shared->fences.destroy) {
        return nullptr;
    }
    const char* vendor = eglQueryString(shared->display->handle(), EGL_VENDOR);
    shared->fences.flushAfterCreate = !vendor || !std::strstr(vendor, "Mesa");
    try {
        shared->context = std::make_unique<gl::Context>(shared->display, &root);
    } catch (const gl::GLError& error) {
        std::fprintf(stderr, "no GL context to present from: %s\n", error.what());
        return nullptr;
    }
    std::unique_ptr<PresentThread> thread(new PresentThread(shared, root));
    std::unique_lock<std::mutex> lock(shared->mutex);
    const bool ready = shared->changed.wait_for(lock, std::chrono::seconds(5), [&] { return shared->ready; });
    if (!ready || !shared->usable) {
        lock.unlock();
        return nullptr;  // the destructor ends the thread
    }
    return thread;
}

PresentThread::PresentThread(std::shared_ptr<Shared> shared, const gl::Context& root)
    : m_shared(std::move(shared)), m_root(&root) {
    m_thread = std::thread([shared = m_shared] { shared->run(); });
}

PresentThread::~PresentThread() {
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->stop = true;
    m_shared->changed.notify_all();
    const bool finished = m_shared->changed.wait_for(lock, kStopDeadline, [&] { return m_shared->finished; });
    lock.unlock();
    if (finished) {
        m_thread.join();
    } else {
        // Stuck in the X server or the driver: the process must still end.
        std::fprintf(stderr, "the present thread did not end in time; left behind\n");
        m_thread.detach();
    }
}

std::uint64_t PresentThread::Shared::enqueue(Job job) {
    std::lock_guard<std::mutex> lock(mutex);
    job.number = ++handedOver;
    if (job.kind == Kind::Frame) {
        unread[static_cast<size_t>(job.storage)].fetch_add(1, std::memory_order_relaxed);
    }
    jobs.push_back(job);
    changed.notify_all();
    return job.number;
}

EGLSyncKHR PresentThread::Shared::fenceIssued() {
    const EGLSyncKHR fence = fences.create(display->handle(), EGL_SYNC_FENCE_KHR, nullptr);
    if (fence == EGL_NO_SYNC_KHR) {
        // No mark to wait for: the frame is drawn before it is handed over.
        glFinish();
    } else if (fences.flushAfterCreate) {
        // The thread waits in another context: the fence must be on its way to the driver.
        glFlush();
    }
    return fence;
}

bool PresentThread::present(int storage, GLuint renderbuffer, int width, int height, const unsigned char* pixels,
                            std::size_t rowStride, bool later) {
    if (storage < 0 || storage >= kMaxStorages) {
        return false;
    }
    Shared::Job job;
    job.storage = storage;
    job.renderbuffer = renderbuffer;
    job.width = width;
    job.height = height;
    job.pixels = pixels;
    job.rowStride = rowStride;
    if (later) {
        // One frame waits for its fence at a time: the one before gets it now.
        fenceHandedOver();
        // On its way to the driver's thread, which draws it while this thread goes on.
        glFlush();
        job.late = true;
        m_unfenced = m_shared->enqueue(job);
    } else {
        fenceHandedOver();
        job.fence = m_shared->fenceIssued();
        m_shared->enqueue(job);
    }
    return true;
}

bool PresentThread::awaitsFence() const { return m_unfenced != 0; }

void PresentThread::fenceHandedOver() {
    if (m_unfenced == 0) {
        return;
    }
    std::optional<gl::ContextScope> scope;
    if (!m_root->isCurrent()) {
        scope.emplace(*m_root);
    }
    const EGLSyncKHR fence = m_shared->fenceIssued();
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->lateFences.emplace_back(m_unfenced, fence);
    m_unfenced = 0;
    m_shared->changed.notify_all();
}

bool PresentThread::Shared::takeLateFence(Job& job) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        for (auto it = lateFences.begin(); it != lateFences.end(); ++it) {
            if (it->first == job.number) {
                job.fence = it->second;
                lateFences.erase(it);
                return true;
            }
        }
        if (stop) {
            return false;
        }
        changed.wait_for(lock, kWaitStep);
    }
}

bool PresentThread::isReading(int storage) const {
    // Without the lock: asked several times a frame. Acquire: once it reads 0, the thread's reads
    // of the storage are over.
    return storage >= 0 && storage < kMaxStorages &&
           m_shared->unread[static_cast<size_t>(storage)].load(std::memory_order_acquire) > 0;
}

bool PresentThread::waitUntilRead(int storage, std::chrono::milliseconds deadline) {
    fenceHandedOver();
    if (storage >= 0 && storage < kMaxStorages && !isReading(storage)) {
        return true;
    }
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    return m_shared->changed.wait_for(lock, deadline, [&] {
        if (m_shared->finished) {
            return true;
        }
        if (storage >= 0 && storage < kMaxStorages) {
            return m_shared->unread[static_cast<size_t>(storage)] == 0;
        }
        for (const auto& count : m_shared->unread) {
            if (count.load(std::memory_order_relaxed) > 0) {
                return false;
            }
        }
        return true;
    });
}

bool PresentThread::waitUntilShown(std::chrono::milliseconds deadline) {
    fenceHandedOver();
    Shared::Job job;
    job.kind = Shared::Kind::Sync;
    const std::uint64_t number = m_shared->enqueue(job);
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    return m_shared->changed.wait_for(lock, deadline,
                                      [&] { return m_shared->finished || m_shared->done >= number; });
}

void PresentThread::repaint() {
    Shared::Job job;
    job.kind = Shared::Kind::Repaint;
    m_shared->enqueue(job);
}

void PresentThread::Shared::finish(const Job& job) {
    if (job.fence != EGL_NO_SYNC_KHR) {
        fences.destroy(display->handle(), job.fence);
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (job.kind == Kind::Frame) {
        unread[static_cast<size_t>(job.storage)].fetch_sub(1, std::memory_order_release);
    }
    done = job.number;
    changed.notify_all();
}

void PresentThread::Shared::noteXErrors(XErrorTrap& trap) {
    if (trap.count() == 0) {
        return;
    }
    std::size_t count = 0;
    const std::vector<XErrorTrap::Error> errors = trap.take(&count);
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        first = xErrors == 0;
        xErrors += count;
    }
    if (first && !errors.empty()) {
        std::fprintf(stderr, "the present thread's X connection: error %d on request %d.%d\n", errors.front().code,
                     errors.front().request, errors.front().minor);
    }
}

std::size_t PresentThread::xErrorCount() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->xErrors;
}

void PresentThread::Shared::waitForFence(const Job& job) {
    // The frame is read once the driver has drawn it; the read itself would not wait for another
    // context's drawing.
    while (job.fence != EGL_NO_SYNC_KHR) {
        const EGLint waited =
            fences.clientWait(display->handle(), job.fence, 0, std::chrono::nanoseconds(kWaitStep).count());
        if (waited != EGL_TIMEOUT_EXPIRED_KHR || stopping()) {
            return;
        }
    }
}

void PresentThread::Shared::run() {
    pthread_setname_np(pthread_self(), "tavix-present");
    ::Display* x = XOpenDisplay(xDisplayName.c_str());
    // The connection's errors (a window another client destroyed, a put the server refused) are
    // the thread's to note, never the process's handler's: SDL swaps that one meanwhile.
    std::optional<XErrorTrap> xErrorTrap;
    if (x) {
        xErrorTrap.emplace(x);
    }
    std::unique_ptr<ShmPresenter> presenter;
    GLuint framebuffer = 0;
    bool current = false;
    if (x) {
        try {
            context->makeCurrent();
            current = true;
            glGenFramebuffers(1, &framebuffer);
            presenter = ShmPresenter::create(x, window);
        } catch (const gl::GLError& error) {
            std::fprintf(stderr, "the present thread cannot use its GL context: %s\n", error.what());
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        ready = true;
        usable = presenter != nullptr;
        changed.notify_all();
    }
    unsigned long drainedAt = x ? NextRequest(x) : 0;  // the next request when the connection was last read
    while (presenter) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_for(lock, kWaitStep, [&] { return stop || !jobs.empty(); });
            if (stop) {
                break;
            }
            if (jobs.empty()) {
                lock.unlock();
                drainEvents(x);
                noteXErrors(*xErrorTrap);
                continue;
            }
            job = jobs.front();
            jobs.pop_front();
        }
        if (job.late && !takeLateFence(job)) {
            finish(job);
            break;
        }
        switch (job.kind) {
        case Kind::Frame:
            waitForFence(job);
            if (job.pixels) {
                // Drawn into memory of ours: read there, the driver left alone.
                presenter->present(job.pixels, job.rowStride, job.width, job.height);
                break;
            }
            // Attached again every frame: the name may stand for new storage since the last one.
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, job.renderbuffer);
            presenter->present(framebuffer, job.width, job.height);
            // Let go of the storage: a resize gives it new storage, which this must not keep.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
            break;
        case Kind::Repaint:
            presenter->repaint();
            break;
        case Kind::Sync:
            // A round trip: the server answers after it has done every put before.
            XSync(x, False);
            break;
        }
        finish(job);
        // Only requests sent bring answers (completion events, errors): a frame the window already
        // showed sent none, and reading the connection then is a system call for nothing.
        if (NextRequest(x) != drainedAt) {
            drainEvents(x);
            noteXErrors(*xErrorTrap);
            drainedAt = NextRequest(x);
        }
    }
    // Frames never read are let go of.
    std::deque<Job> left;
    {
        std::lock_guard<std::mutex> lock(mutex);
        left.swap(jobs);
    }
    for (const Job& job : left) {
        finish(job);
    }
    std::deque<std::pair<std::uint64_t, EGLSyncKHR>> lateLeft;
    {
        std::lock_guard<std::mutex> lock(mutex);
        lateLeft.swap(lateFences);
    }
    for (const auto& [number, fence] : lateLeft) {
        if (fence != EGL_NO_SYNC_KHR) {
            fences.destroy(display->handle(), fence);
        }
    }
    presenter.reset();
    if (current) {
        glDeleteFramebuffers(1, &framebuffer);
    }
    context.reset();
    xErrorTrap.reset();
    if (x) {
        XCloseDisplay(x);
    }
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
    changed.notify_all();
}

}  // namespace oskit
