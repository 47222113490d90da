#pragma once

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tavix::pagerun {

// The DevTools protocol over a browser's remote-debugging pipe: JSON messages, each ended by a
// NUL byte. Commands get increasing ids; events that arrive while a reply is awaited go to the
// event handler.
class DevToolsPipe {
public:
    using Json = nlohmann::json;
    using EventHandler = std::function<void(const Json& event)>;

    DevToolsPipe(int input, int output, EventHandler onEvent);

    // Sends a command (to a page's session when `session` is not empty) and waits for its reply
    // until `deadline`; nothing when the pipe closed, the time ran out or the reply is an error
    // (described in error()).
    std::optional<Json> call(const std::string& method, const Json& params, const std::string& session,
                             std::chrono::steady_clock::time_point deadline);
    // Reads and hands on events until `done` says so, the pipe closes or the deadline passes.
    bool pump(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);

    const std::string& error() const { return m_error; }

private:
    bool send(const Json& message);
    // The next whole message, or nothing by the deadline.
    std::optional<Json> receive(std::chrono::steady_clock::time_point deadline);

    int m_input;
    int m_output;
    EventHandler m_onEvent;
    int m_lastId = 0;
    std::string m_buffer;
    std::string m_error;
};

}  // namespace tavix::pagerun
