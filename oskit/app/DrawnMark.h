#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>

#include "oskit/gl/Context.h"
#include "oskit/gl/MemoryColorStorage.h"

namespace oskit {

// Tells another thread, without a fence, when a context's commands issued so far are drawn: a tiny
// target in memory of ours is cleared to the next number after them, and the driver (which draws a
// context's frames one after the other) writes it there once everything before is drawn. A fence
// in its place makes the drawing thread wait for the driver's dispatch thread to take in the whole
// frame first (Mesa's threaded dispatch finishes its queue for every fence), so the next frame's
// script no longer runs while the driver sets up this one.
class DrawnMark {
public:
    // None when the driver cannot draw into memory of ours (see gl::MemoryColorStorage). Made in
    // the current context, whose commands it marks.
    static std::unique_ptr<DrawnMark> make();
    // The context that made it must be current.
    ~DrawnMark();
    DrawnMark(const DrawnMark&) = delete;
    DrawnMark& operator=(const DrawnMark&) = delete;

    // Clears the target to the next number, after the commands issued so far, and returns it. The
    // current context's state must be lent (gl::Context::currentStateLent): the clear sets the
    // framebuffer binding, scissor test, colour mask and clear colour, and puts none back.
    std::uint32_t issue();
    // Whether the clear to `number` (or a later one) is drawn. Any thread.
    bool reached(std::uint32_t number) const;

private:
    DrawnMark() = default;
    std::uint32_t drawnNumber() const;

    GLuint m_renderbuffer = 0;
    GLuint m_framebuffer = 0;
    std::unique_ptr<gl::MemoryColorStorage> m_storage;
    std::uint32_t m_last = 0;
};

}  // namespace oskit
