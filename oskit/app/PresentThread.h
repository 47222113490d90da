#pragma once

#include <GLES2/gl2.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "oskit/gl/Context.h"

namespace oskit {

// Puts frames on an X window through shared memory from a thread of its own, so the thread that
// draws never waits for a software GL to finish a frame, nor for its read-back and put: a frame is
// handed over with a fence, and the thread reads it (in a context of its own, sharing the drawer's
// renderbuffers) once the fence has passed, while the next frames are drawn. The thread has its
// own X connection. Frames reach the window in the order they were handed over, every one of them.
class PresentThread {
public:
    static constexpr int kMaxStorages = 4;
    // How long a wait for the thread lasts at most: a thread stuck in the X server or the driver
    // must not stop the program.
    static constexpr std::chrono::milliseconds kWaitDeadline{2000};

    // None when the display has no fences, or the thread cannot open the X display, make its
    // context or present through shared memory (see ShmPresenter::create).
    static std::unique_ptr<PresentThread> start(const gl::Context& root, const std::string& xDisplayName,
                                                unsigned long window);
    // Ends the thread once it has put every frame handed over (or after a few seconds).
    ~PresentThread();
    PresentThread(const PresentThread&) = delete;
    PresentThread& operator=(const PresentThread&) = delete;

    // Hands over the picture in colour renderbuffer `renderbuffer` (of the root's share group),
    // known to the caller as storage `storage` (0 to kMaxStorages - 1), drawn by the commands issued
    // so far in the calling thread's current context (which must be of the share group). Nothing
    // may draw into the storage while isReading(storage). False for a storage out of range.
    // With `pixels`, the storage's memory (GL's rows bottom row first, `rowStride` bytes apart,
    // RGBA), the picture is read there once drawn, without the driver; it must stay mapped while
    // isReading(storage).
    //
    // `later`: the frame is told drawn by fenceHandedOver(), not now. Telling it drawn (a fence) makes
    // the driver's threaded dispatch run everything queued on the calling thread; told later, at the
    // next frame's first drawing, the driver's thread has drawn this frame meanwhile, while the
    // caller went on (its script).
    bool present(int storage, GLuint renderbuffer, int width, int height, const unsigned char* pixels = nullptr,
                 std::size_t rowStride = 0, bool later = false);
    // Tells every frame handed over so far drawn once what the root context has issued is (with the
    // root context current, or made so). Every wait for the thread does this first.
    void fenceHandedOver();
    // Whether a frame handed over waits for fenceHandedOver().
    bool awaitsFence() const;
    // Whether a picture handed over in `storage` is not read yet.
    bool isReading(int storage) const;
    // Waits until the thread has read `storage` (-1: every storage). False when the deadline
    // passed first.
    bool waitUntilRead(int storage, std::chrono::milliseconds deadline = kWaitDeadline);
    // Waits until every frame handed over is on the window (the X server has done the puts).
    bool waitUntilShown(std::chrono::milliseconds deadline = kWaitDeadline);
    // Puts the last picture on the window again, after every frame handed over before.
    void repaint();
    // The X errors of the thread's own connection so far: they are the thread's, never the
    // process's error handler's.
    std::size_t xErrorCount() const;

private:
    struct Shared;
    PresentThread(std::shared_ptr<Shared> shared, const gl::Context& root);

    // Kept alive by the thread too: a thread that does not end in time is let go with it.
    std::shared_ptr<Shared> m_shared;
    const gl::Context* m_root;
    std::uint64_t m_unfenced = 0;  // the frame that waits for fenceHandedOver(), 0 for none
    std::thread m_thread;
};

}  // namespace oskit
