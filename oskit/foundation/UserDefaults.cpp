#include "oskit/foundation/UserDefaults.h"

#include "oskit/app/AppPaths.h"
#include "oskit/foundation/AtomicFile.h"
#include "oskit/foundation/FileName.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace oskit {

namespace {

using Json = nlohmann::json;

Json readSuiteFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return Json::object();
    }
    std::stringstream text;
    text << file.rdbuf();
    // A damaged file reads as an empty suite rather than failing every later call.
    Json values = Json::parse(text.str(), nullptr, false);
    return values.is_object() ? values : Json::object();
}

}  // namespace

struct UserDefaults::Suite {
    explicit Suite(std::string filePath) : path(std::move(filePath)), values(readSuiteFile(path)) {}

    const std::string path;
    mutable std::mutex mutex;
    Json values;
    bool changed = false;
};

namespace {

std::mutex g_suitesMutex;

std::map<std::string, std::shared_ptr<UserDefaults::Suite>>& loadedSuites() {
    static std::map<std::string, std::shared_ptr<UserDefaults::Suite>> suites;
    return suites;
}

}  // namespace

UserDefaults::UserDefaults(const std::string& suiteName) {
    const std::string path = suitePath(suiteName);
    std::lock_guard lock(g_suitesMutex);
    auto& slot = loadedSuites()[path];
    if (!slot) {
        slot = std::make_shared<Suite>(path);
    }
    m_suite = slot;
}

UserDefaults::~UserDefaults() = default;

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    std::lock_guard lock(m_suite->mutex);
    auto found = m_suite->values.find(key);
    if (found == m_suite->values.end()) {
        return std::nullopt;
    }
    if (found->is_string()) {
        return found->get<std::string>();
    }
    if (found->is_number()) {
        return found->dump();
    }
    return std::nullopt;
}

bool UserDefaults::hasObjectForKey(const std::string& key) const {
    std::lock_guard lock(m_suite->mutex);
    return m_suite->values.contains(key);
}

void UserDefaults::setString(const std::string& key, const std::string& value) {
    std::lock_guard lock(m_suite->mutex);
    m_suite->values[key] = value;
    m_suite->changed = true;
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(m_suite->mutex);
    if (m_suite->values.erase(key) != 0) {
        m_suite->changed = true;
    }
}

std::vector<std::string> UserDefaults::keys() const {
    std::lock_guard lock(m_suite->mutex);
    std::vector<std::string> keys;
    keys.reserve(m_suite->values.size());
    for (const auto& item : m_suite->values.items()) {
        keys.push_back(item.key());
    }
    return keys;
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(m_suite->mutex);
    if (!m_suite->changed) {
        return true;
    }
    // Texts from games need not be valid UTF-8; a bad sequence is written as U+FFFD rather than
    // failing the whole suite.
    const std::string text = m_suite->values.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (!writeFileAtomically(m_suite->path, text)) {
        return false;
    }
    m_suite->changed = false;
    return true;
}

std::string UserDefaults::suitePath(const std::string& suiteName) {
    return AppPaths::libraryDirectory() + "/Preferences/" + escapedFileName(suiteName) + ".json";
}

void UserDefaults::forgetLoadedSuites() {
    std::lock_guard lock(g_suitesMutex);
    loadedSuites().clear();
}

}  // namespace oskit
