#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Log.h"

namespace tavix::test {

// The console lines logged while it lives, from any thread (workers and network threads log while
// the test reads or clears the list, so every access takes the lock). Installs itself as the
// console sink and removes itself at the end.
class LogLines {
public:
    enum class Form {
        TagAndText,  // "TAG:text"
        Text,        // the text alone
    };
    enum class Keep {
        All,
        WarningsAndErrors,
    };

    explicit LogLines(Form form = Form::TagAndText, Keep keep = Keep::All) : m_state(std::make_shared<State>()) {
        // The sink holds the lines itself: a worker may still be inside it as this object goes.
        setConsoleSink([state = m_state, form, keep](int, const char* tag, const char* text) {
            const std::string_view level = tag ? tag : "";
            if (keep == Keep::WarningsAndErrors && level != "WARNING" && level != "ERROR") {
                return;
            }
            std::string line = form == Form::TagAndText ? std::string(level) + ":" : std::string();
            line += text ? text : "";
            std::lock_guard lock(state->mutex);
            state->lines.push_back(std::move(line));
        });
    }
    ~LogLines() { setConsoleSink(nullptr); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->lines;
    }
    // Whether a line contains `text`.
    bool contains(std::string_view text) const {
        std::lock_guard lock(m_state->mutex);
        for (const std::string& line : m_state->lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    bool empty() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->lines.empty();
    }
    std::size_t size() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->lines.size();
    }
    void clear() {
        std::lock_guard lock(m_state->mutex);
        m_state->lines.clear();
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<State> m_state;
};

// Warning and error lines logged while it lives, as "LEVEL:text" (from any thread).
class LogCapture : public LogLines {
public:
    LogCapture() : LogLines(Form::TagAndText, Keep::WarningsAndErrors) {}
};

}  // namespace tavix::test
