/*
 * Builds the environment for a child process by copying this process's variables, dropping the
 * display-only names and any name that `overrides` sets, and then appending the overrides as
 * "NAME=value" entries.
 */
#include "oskit/app/ChildEnvironment.h"

#include <algorithm>

#include "oskit/gl/Display.h"

extern char** environ;

namespace oskit {

ChildEnvironment::ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& overrides) {
    const std::vector<std::string>& own = gl::Display::processOnlyVariables();
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        // Dropping an inherited name that an override also sets means each name appears only once,
        // with the override's value.
        const bool dropped = std::find(own.begin(), own.end(), name) != own.end() ||
                             std::any_of(overrides.begin(), overrides.end(),
                                         [&](const auto& set) { return set.first == name; });
        if (!dropped) {
            m_variables.push_back(variable);
        }
    }
    for (const auto& [name, value] : overrides) {
        m_variables.push_back(name + "=" + value);
    }
    // Pointers are taken only after every string has been pushed; a push_back that reallocated
    // would move the strings and leave earlier data() pointers dangling.
    for (std::string& variable : m_variables) {
        m_pointers.push_back(variable.data());
    }
    m_pointers.push_back(nullptr);
}

}  // namespace oskit
