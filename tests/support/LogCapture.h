#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Log.h"

namespace tavix::test {

// Warning and error lines logged while it lives, as "LEVEL:text" (from any thread).
class LogCapture {
public:
    LogCapture() {
        setConsoleSink([this](int, const char* tag, const char* text) {
            const std::string_view level = tag;
            if (level != "WARNING" && level != "ERROR") {
                return;
            }
            std::lock_guard lock(m_mutex);
            m_lines.push_back(std::string(tag) + ":" + text);
        });
    }
    ~LogCapture() { setConsoleSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Whether a line contains `text`.
    bool contains(std::string_view text) {
        std::lock_guard lock(m_mutex);
        for (const std::string& line : m_lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

}  // namespace tavix::test
