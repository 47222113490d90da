#pragma once

#include <string>
#include <utility>
#include <vector>

namespace oskit {

// The environment a program this process starts gets: this process's own, less the variables
// only this process is meant to have (gl::Display::processOnlyVariables), with `overrides` set on
// top. Made before a fork, so nothing between fork and exec allocates.
class ChildEnvironment {
public:
    explicit ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& overrides = {});
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

    // "NAME=value" entries ending in a null, for execve and posix_spawn.
    char* const* envp() const { return m_pointers.data(); }
    const std::vector<std::string>& variables() const { return m_variables; }

private:
    std::vector<std::string> m_variables;
    std::vector<char*> m_pointers;
};

}  // namespace oskit
