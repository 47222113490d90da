#include "oskit/app/XErrorTrap.h"

#include <algorithm>
#include <mutex>
#include <utility>

// Last: Xlib's macros would otherwise reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace oskit {

// Xlib's own way of catching a connection's errors (its asynchronous handlers, which it asks
// before the process's handler, with the connection locked, on whichever thread reads the answer).
struct XErrorTrap::Hook {
    ::Display* display = nullptr;
    std::uint64_t firstSerial = 0;
    Filter filter;
    _XAsyncHandler handler{};

    mutable std::mutex mutex;
    std::vector<Error> errors;
    std::size_t count = 0;

    static Bool onAnswer(::Display* display, xReply* answer, char*, int, XPointer data) {
        auto* hook = reinterpret_cast<Hook*>(data);
        // Replies nobody waits for pass by here too; they are not ours.
        if (answer->generic.type != X_Error) {
            return False;
        }
        // Xlib has widened the error's 16-bit sequence number into the connection's count by now.
        const std::uint64_t serial = display->last_request_read;
        if (serial < hook->firstSerial) {
            return False;
        }
        const Filter& filter = hook->filter;
        if ((filter.resource != 0 && answer->error.resourceID != filter.resource) ||
            (!filter.codes.empty() &&
             std::find(filter.codes.begin(), filter.codes.end(), answer->error.errorCode) == filter.codes.end())) {
            return False;
        }
        std::lock_guard<std::mutex> lock(hook->mutex);
        ++hook->count;
        if (hook->errors.size() < kKeptErrors) {
            hook->errors.push_back(Error{serial, answer->error.errorCode, answer->error.majorCode,
                                         answer->error.minorCode, answer->error.resourceID});
        }
        return True;
    }
};

XErrorTrap::XErrorTrap(void* xDisplay) : XErrorTrap(xDisplay, Filter{}) {}

XErrorTrap::XErrorTrap(void* xDisplay, Filter filter) : m_hook(std::make_unique<Hook>()) {
    Hook& hook = *m_hook;
    hook.display = static_cast<::Display*>(xDisplay);
    hook.filter = std::move(filter);
    hook.handler.handler = &Hook::onAnswer;
    hook.handler.data = reinterpret_cast<XPointer>(&hook);
    LockDisplay(hook.display);
    hook.firstSerial = NextRequest(hook.display);
    hook.handler.next = hook.display->async_handlers;
    hook.display->async_handlers = &hook.handler;
    UnlockDisplay(hook.display);
}

XErrorTrap::~XErrorTrap() {
    ::Display* display = m_hook->display;
    LockDisplay(display);
    DeqAsyncHandler(display, &m_hook->handler);
    UnlockDisplay(display);
}

void XErrorTrap::setFilter(Filter filter) {
    // The hook reads the filter with the connection locked.
    LockDisplay(m_hook->display);
    m_hook->filter = std::move(filter);
    UnlockDisplay(m_hook->display);
}

std::size_t XErrorTrap::count() const {
    std::lock_guard<std::mutex> lock(m_hook->mutex);
    return m_hook->count;
}

std::vector<XErrorTrap::Error> XErrorTrap::take(std::size_t* count) {
    std::lock_guard<std::mutex> lock(m_hook->mutex);
    if (count) {
        *count = m_hook->count;
    }
    m_hook->count = 0;
    return std::exchange(m_hook->errors, {});
}

}  // namespace oskit
