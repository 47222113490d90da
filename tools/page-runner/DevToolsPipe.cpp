#include "tools/page-runner/DevToolsPipe.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>

namespace tavix::pagerun {

namespace {

using Clock = std::chrono::steady_clock;

// A reply or event larger than this is not from a page we serve (a screenshot is a few MB).
constexpr size_t kMostMessageBytes = 256u << 20;

// The code unit of the escape "\uXXXX" at `at`, or -1 when there is none there.
int escapedUnit(std::string_view text, size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return -1;
    }
    unsigned unit = 0;
    const char* digits = text.data() + at + 2;
    const auto [end, failure] = std::from_chars(digits, digits + 4, unit, 16);
    return failure == std::errc() && end == digits + 4 ? static_cast<int>(unit) : -1;
}

// The browser writes a string's lone surrogate as an escape ("\ud800"), which the JSON parser
// refuses, losing the whole message (a console line of the page). Each becomes "\ufffd", as the
// player prints it; the escape keeps its length, so the text is rewritten in place.
void replaceLoneSurrogateEscapes(std::string& text, size_t end) {
    const std::string_view message(text.data(), end);
    for (size_t at = 0; at < end; ++at) {
        if (text[at] != '\\') {
            continue;
        }
        const int unit = escapedUnit(message, at);
        if (unit < 0xD800 || unit > 0xDFFF) {
            ++at;  // past the escaped character, which may be a backslash
            continue;
        }
        const int next = escapedUnit(message, at + 6);
        if (unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            at += 11;  // a whole pair
            continue;
        }
        text.replace(at, 6, "\\ufffd");
        at += 5;
    }
}

}  // namespace

DevToolsPipe::DevToolsPipe(int input, int output, EventHandler onEvent)
    : m_input(input), m_output(output), m_onEvent(std::move(onEvent)) {}

bool DevToolsPipe::send(const Json& message) {
    std::string text = message.dump();
    text.push_back('\0');
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(m_input, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            m_error = "the browser's pipe closed";
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

std::optional<DevToolsPipe::Json> DevToolsPipe::receive(Clock::time_point deadline) {
    while (true) {
        const size_t end = m_buffer.find('\0');
        if (end != std::string::npos) {
            replaceLoneSurrogateEscapes(m_buffer, end);
            Json message = Json::parse(m_buffer.begin(), m_buffer.begin() + static_cast<long>(end), nullptr, false);
            m_buffer.erase(0, end + 1);
            if (message.is_discarded() || !message.is_object()) {
                continue;
            }
            return message;
        }
        if (m_buffer.size() > kMostMessageBytes) {
            m_error = "the browser sent a message too large";
            return std::nullopt;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            m_error = "the browser did not answer in time";
            return std::nullopt;
        }
        pollfd ready{m_output, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (polled < 0 && errno != EINTR) {
            m_error = "poll failed";
            return std::nullopt;
        }
        if (polled <= 0) {
            continue;
        }
        char chunk[65536];
        const ssize_t n = ::read(m_output, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            m_error = "the browser's pipe closed";
            return std::nullopt;
        }
        m_buffer.append(chunk, static_cast<size_t>(n));
    }
}

std::optional<DevToolsPipe::Json> DevToolsPipe::call(const std::string& method, const Json& params,
                                                     const std::string& session, Clock::time_point deadline) {
    const int id = ++m_lastId;
    Json message = {{"id", id}, {"method", method}, {"params", params}};
    if (!session.empty()) {
        message["sessionId"] = session;
    }
    if (!send(message)) {
        return std::nullopt;
    }
    while (std::optional<Json> reply = receive(deadline)) {
        if (!reply->contains("id")) {
            m_onEvent(*reply);
            continue;
        }
        if ((*reply)["id"] != id) {
            continue;
        }
        if (reply->contains("error")) {
            m_error = method + ": " + (*reply)["error"].dump();
            return std::nullopt;
        }
        return reply->value("result", Json::object());
    }
    return std::nullopt;
}

bool DevToolsPipe::pump(const std::function<bool()>& done, Clock::time_point deadline) {
    while (!done()) {
        std::optional<Json> event = receive(deadline);
        if (!event) {
            return false;
        }
        if (!event->contains("id")) {
            m_onEvent(*event);
        }
    }
    return true;
}

}  // namespace tavix::pagerun
