#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace oskit {

// Catches the X errors of one connection's requests and keeps them for the connection's owner.
// Xlib's error handler is one for the whole process, and SDL swaps its own in and out on the main
// thread: a thread of ours that swapped it too could leave the wrong one in, or have its error go
// to whichever one happened to be in (SDL's last resort ends the process). A trap hooks the
// connection itself instead, ahead of the process's handler, which it never touches: errors it
// catches go nowhere else, and every other error (other connections, earlier requests) goes on to
// that handler as before.
class XErrorTrap {
public:
    struct Error {
        std::uint64_t serial = 0;  // the request's number on the connection
        int code = 0;              // BadWindow, BadAccess ...
        int request = 0;           // the request's major opcode
        int minor = 0;             // an extension's request
        unsigned long resource = 0;
    };
    // The first few errors are kept whole; the rest are only counted.
    static constexpr std::size_t kKeptErrors = 16;

    // Which errors a trap catches: those naming `resource` (0: any) with one of `codes` (empty: any).
    struct Filter {
        unsigned long resource = 0;
        std::vector<int> codes;
    };

    // Catches the errors of the requests `xDisplay` (an Xlib Display) sends from now on (that pass
    // `filter`), until the trap goes. The connection must outlive the trap.
    explicit XErrorTrap(void* xDisplay);
    XErrorTrap(void* xDisplay, Filter filter);
    ~XErrorTrap();
    // The errors read from now on pass `filter` instead.
    void setFilter(Filter filter);
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Errors come in when the server's answers are read: after a round trip (XSync), every error
    // of the requests sent before it is here.
    std::size_t count() const;
    // Takes the errors caught so far (at most kKeptErrors kept, first first) and their count, in
    // `count` when given.
    std::vector<Error> take(std::size_t* count = nullptr);

private:
    struct Hook;
    std::unique_ptr<Hook> m_hook;
};

}  // namespace oskit
