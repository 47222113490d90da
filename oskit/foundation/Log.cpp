/*
 * Formats log text and folds it onto one line, except for debug output. The text goes to an
 * installed sink or else to standard error, prefixed with a local time stamp in milliseconds and
 * the process id. One mutex guards both the sink and the writes to standard error.
 */
#include "oskit/foundation/Log.h"

#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string_view>
#include <vector>

namespace oskit {

namespace {

std::mutex g_mutex;
std::function<void(const std::string&)> g_sink;

bool verboseFromEnvironment() {
    const char* value = std::getenv("TAVIX_VERBOSE");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

std::atomic<bool>& verboseFlag() {
    // A static local, so the environment is read once at first use; setVerboseLog overrides it
    // afterwards.
    static std::atomic<bool> flag{verboseFromEnvironment()};
    return flag;
}

std::string formatText(const char* format, va_list arguments) {
    va_list copy;
    // The sizing pass consumes a va_list, so it works on a copy and the real list stays for the
    // second pass. For example, "%d" with 42 measures 2 and allocates 3 bytes, one for the
    // terminator.
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    // A formatting error (negative length) and empty text both give an empty line.
    if (length > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
        text.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    return text;
}

void emitLine(const std::string& text) {
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(g_mutex);
        // The sink is copied under the lock and called outside it, so a sink that logs again or
        // replaces itself does not deadlock on this non-recursive mutex.
        sink = g_sink;
    }
    if (sink) {
        sink(text);
        return;
    }
    timeval now{};
    ::gettimeofday(&now, nullptr);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // The lock is held while writing, so lines from different threads do not interleave.
    std::lock_guard lock(g_mutex);
    std::fprintf(stderr, "%s.%03d tavix[%d] %s\n", stamp, static_cast<int>(now.tv_usec / 1000), static_cast<int>(::getpid()),
                 text.c_str());
}

// An event's text on one line: a server's or a game's text cannot split it or forge the next one.
std::string oneLine(std::string text) {
    // Trailing breaks are dropped and inner ones become spaces: "a\r\nb\n" becomes "a  b".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

}  // namespace

void nsLogText(const std::string& text) {
    emitLine(oneLine(text));
}

void nsLog(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatText(format, arguments);
    va_end(arguments);
    emitLine(oneLine(std::move(text)));
}

void nsLogDebug(const char* format, ...) {
    if (!isVerboseLog()) return;
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatText(format, arguments);
    va_end(arguments);
    emitLine(text);
}

void setVerboseLog(bool on) { verboseFlag().store(on, std::memory_order_relaxed); }

bool isVerboseLog() { return verboseFlag().load(std::memory_order_relaxed); }

void setLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

}  // namespace oskit
