/*
 * Keeps one process-wide string map, built on first use and guarded by a single mutex. The typed
 * getters copy a value out under the lock through findOption and parse it after the lock is
 * released. slot instead hands out a reference into the map itself.
 */
#include "runtime/core/NativeOptions.h"

#include "oskit/foundation/AsciiCase.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace tavix {

namespace {

// Workers read options while the main thread may set them.
std::mutex g_mutex;

std::unordered_map<std::string, std::string>& optionMap() {
    // The function-local static is initialized once, on the first call, even when threads race to
    // it.
    static std::unordered_map<std::string, std::string> map = [] {
        std::unordered_map<std::string, std::string> m;
        m.max_load_factor(1.0f);
        return m;
    }();
    return map;
}

// The value is copied while the lock is held, so the caller parses its own string while other
// threads may assign options.
std::optional<std::string> findOption(const std::string& key) {
    std::lock_guard lock(g_mutex);
    auto it = optionMap().find(key);
    if (it == optionMap().end()) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace

std::string& NativeOptions::slot(const std::string& key) {
    std::lock_guard lock(g_mutex);
    // The lock covers only the lookup or insertion; references into an unordered_map survive later
    // inserts and rehashing, until clear.
    return optionMap()[key];
}

void NativeOptions::clear() {
    std::lock_guard lock(g_mutex);
    optionMap().clear();
}

void setOptionString(const std::string& key, const std::string& value) {
    std::lock_guard lock(g_mutex);
    optionMap()[key] = value;
}

std::string getOptionString(const std::string& key, const std::string& defaultValue) {
    return findOption(key).value_or(defaultValue);
}

int getIntOption(const std::string& key, int defaultValue) {
    std::optional<std::string> value = findOption(key);
    if (!value) {
        return defaultValue;
    }
    // atoi's reading, without its undefined result for out-of-range numbers.
    long number = std::strtol(value->c_str(), nullptr, 10);
    if (number > INT_MAX) {
        return INT_MAX;
    }
    if (number < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(number);
}

bool isYesOption(const std::string& value) {
    // "yes" and "True" count, while "01" and " 1" do not.
    return oskit::equalsIgnoringAsciiCase(value, "YES") || oskit::equalsIgnoringAsciiCase(value, "TRUE") ||
           value == "1";
}

bool getBoolOption(const std::string& key, bool defaultValue) {
    std::optional<std::string> value = findOption(key);
    // A key set to the empty string reads false, not the default.
    return value ? isYesOption(*value) : defaultValue;
}

}  // namespace tavix
