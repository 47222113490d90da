/*
 * Keeps named settings as one JSON object per suite in memory and writes that object to a file on
 * request. Each suite is loaded once per process into a Suite, shared through a map keyed by file
 * path. The map has its own mutex, while each Suite's values and changed flag are guarded by the
 * Suite's mutex. Setters convert a Value to JSON with jsonOf and mark the suite changed, and
 * getters convert back with valueOf. synchronize and synchronizeAll write only suites marked
 * changed, through writeIfChanged, which clears the mark only after the write succeeded.
 */
#include "oskit/foundation/UserDefaults.h"

#include "oskit/app/AppPaths.h"
#include "oskit/foundation/AtomicFile.h"
#include "oskit/foundation/Base64.h"
#include "oskit/foundation/Bundle.h"
#include "oskit/foundation/FileName.h"
#include "oskit/foundation/Log.h"

#include <nlohmann/json.hpp>

#include <filesystem>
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
        // A missing or unopenable file is an empty suite and is left where it is.
        return Json::object();
    }
    std::stringstream text;
    text << file.rdbuf();
    // Parsing without exceptions yields a discarded value on bad text, which fails the check below
    // just as valid JSON that is not an object does.
    Json values = Json::parse(text.str(), nullptr, false);
    if (values.is_object()) {
        return values;
    }
    // A damaged file reads as an empty suite rather than failing every later call; it is moved
    // aside, not overwritten by the next write, so that what it held can still be recovered.
    std::error_code ignored;
    // A failed rename is ignored; the suite still starts empty.
    std::filesystem::rename(path, path + ".unreadable", ignored);
    nsLog("UserDefaults: %s could not be read; it was set aside as %s.unreadable", path.c_str(), path.c_str());
    return Json::object();
}

constexpr const char* kDataKey = "$data";

Json jsonOf(const Value& value) {
    switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Absent:
        // Null and Absent both become JSON null; setObject and applyChanges remove the key for
        // Absent before this is reached.
        return nullptr;
    case Value::Type::Bool:
        return value.boolValue();
    case Value::Type::Integer:
        return value.integerValue();
    case Value::Type::Double:
        return value.doubleValue();
    case Value::Type::String:
        return value.string();
    case Value::Type::Data:
        // Data becomes {"$data": Base64 text}, which valueOf turns back into data.
        return Json{{kDataKey, base64Encode(value.bytes())}};
    case Value::Type::Array: {
        Json array = Json::array();
        for (const Value& item : value.array()) {
            array.push_back(jsonOf(item));
        }
        return array;
    }
    case Value::Type::Dictionary: {
        Json object = Json::object();
        for (const auto& [key, member] : value.dictionary()) {
            object[key] = jsonOf(member);
        }
        return object;
    }
    }
    // Reached only for a type outside the cases above.
    return nullptr;
}

Value valueOf(const Json& json) {
    switch (json.type()) {
    case Json::value_t::null:
        return Value::null();
    case Json::value_t::boolean:
        return Value(json.get<bool>());
    case Json::value_t::number_integer:
        return Value(static_cast<long long>(json.get<std::int64_t>()));
    case Json::value_t::number_unsigned:
        // The JSON library keeps non-negative integers as unsigned, so they read back through the
        // unsigned constructor.
        return Value(static_cast<unsigned long long>(json.get<std::uint64_t>()));
    case Json::value_t::number_float:
        return Value(json.get<double>());
    case Json::value_t::string:
        return Value(json.get<std::string>());
    case Json::value_t::array: {
        ValueArray items;
        for (const Json& item : json) {
            items.push_back(valueOf(item));
        }
        return Value(std::move(items));
    }
    case Json::value_t::object: {
        // Only an object of that one key, holding text whose Base64 decodes, is data; anything
        // else, a failed decode included, reads as a dictionary.
        if (json.size() == 1 && json.contains(kDataKey) && json[kDataKey].is_string()) {
            if (auto bytes = base64Decode(json[kDataKey].get<std::string>())) {
                return Value::data(std::move(*bytes));
            }
        }
        Value dictionary;
        // Makes the value a dictionary even when the object is empty.
        dictionary.mutableDictionary();
        for (const auto& item : json.items()) {
            dictionary.set(item.key(), valueOf(item.value()));
        }
        return dictionary;
    }
    default:
        // Other JSON types give the same empty Value a missing key gives.
        return Value();
    }
}

}  // namespace

struct UserDefaults::Suite {
    // path is declared before values, so it is set before readSuiteFile reads it; reordering the
    // fields would read an empty path.
    explicit Suite(std::string filePath) : path(std::move(filePath)), values(readSuiteFile(path)) {}

    const std::string path;
    mutable std::mutex mutex;
    Json values;
    // Set by every change that alters values, cleared only by a successful write.
    bool changed = false;
};

namespace {

// Guards the map of loaded suites only; values are guarded by each Suite's own mutex.
std::mutex g_suitesMutex;

std::map<std::string, std::shared_ptr<UserDefaults::Suite>>& loadedSuites() {
    static std::map<std::string, std::shared_ptr<UserDefaults::Suite>> suites;
    return suites;
}

}  // namespace

UserDefaults::UserDefaults(const std::string& suiteName) {
    const std::string path = suitePath(suiteName);
    std::lock_guard lock(g_suitesMutex);
    // Keyed by path, so names that escape to the same file share one Suite; operator[] adds an
    // empty slot on first use, filled below while the lock is held, so two threads never load the
    // same file twice.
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
    // A number is written as JSON text: 3 gives "3", 2.5 gives "2.5".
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

Value UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(m_suite->mutex);
    auto found = m_suite->values.find(key);
    return found == m_suite->values.end() ? Value() : valueOf(*found);
}

void UserDefaults::setObject(const std::string& key, const Value& value) {
    if (value.isAbsent()) {
        removeObjectForKey(key);
        return;
    }
    // Converted before the lock, so readers wait only for the assignment.
    Json json = jsonOf(value);
    std::lock_guard lock(m_suite->mutex);
    m_suite->values[key] = std::move(json);
    m_suite->changed = true;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    return objectForKey(key).integerValue();
}

bool UserDefaults::boolForKey(const std::string& key) const {
    return objectForKey(key).boolValue();
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(m_suite->mutex);
    // Removing a missing key leaves the suite unmarked, so no write follows.
    if (m_suite->values.erase(key) != 0) {
        m_suite->changed = true;
    }
}

void UserDefaults::applyChanges(const std::vector<Change>& changes, bool removeAll) {
    // Converted before taking the lock, so that a synchronize waits only for the changes.
    std::vector<std::optional<Json>> values;
    values.reserve(changes.size());
    for (const Change& change : changes) {
        values.push_back(change.value.isAbsent() ? std::nullopt : std::optional<Json>(jsonOf(change.value)));
    }
    std::lock_guard lock(m_suite->mutex);
    // Clearing a suite that is already empty does not mark it changed.
    if (removeAll && !m_suite->values.empty()) {
        m_suite->values = Json::object();
        m_suite->changed = true;
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (values[i]) {
            // Changes apply in order, so for a key given twice the last one wins, and a key set
            // after removeAll survives it.
            m_suite->values[changes[i].key] = std::move(*values[i]);
            m_suite->changed = true;
        } else if (m_suite->values.erase(changes[i].key) != 0) {
            m_suite->changed = true;
        }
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
    return writeIfChanged(*m_suite);
}

bool UserDefaults::synchronizeAll() {
    std::vector<std::shared_ptr<Suite>> suites;
    {
        std::lock_guard lock(g_suitesMutex);
        for (const auto& [path, suite] : loadedSuites()) {
            // Copies the pointers, so the writes below run without holding the map's lock.
            suites.push_back(suite);
        }
    }
    bool written = true;
    for (const auto& suite : suites) {
        // The write comes first in the expression so that a failure for one suite never skips the
        // others.
        written = writeIfChanged(*suite) && written;
    }
    return written;
}

namespace {

// Texts from games need not be valid UTF-8; a bad sequence is written as U+FFFD rather than failing
// the whole suite.
std::string fileTextOf(const Json& values) {
    // Compact, with no indentation; the same text is written and measured by fileSize.
    return values.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::optional<std::uint64_t> UserDefaults::fileSize() const {
    std::lock_guard lock(m_suite->mutex);
    if (m_suite->changed) {
        // Unwritten values are measured by serializing them as writeIfChanged would.
        return fileTextOf(m_suite->values).size();
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(m_suite->path, error);
    // A file never written gives an error, and so no size.
    return error ? std::nullopt : std::optional<std::uint64_t>(size);
}

bool UserDefaults::writeIfChanged(Suite& suite) {
    // The suite's lock is held through the write, so changes made meanwhile wait and cannot be
    // lost when changed is cleared below.
    std::lock_guard lock(suite.mutex);
    if (!suite.changed) {
        return true;
    }
    const std::string text = fileTextOf(suite.values);
    // Login state lives here: only the user reads the folders.
    for (const std::string& folder : {AppPaths::dataDirectory(), AppPaths::libraryDirectory(),
                                      std::filesystem::path(suite.path).parent_path().string()}) {
        // Each folder goes through makePrivateFolder before the file is written.
        makePrivateFolder(folder);
    }
    if (!writeFileAtomically(suite.path, text)) {
        // changed stays set, so a later synchronize tries again.
        return false;
    }
    suite.changed = false;
    return true;
}

std::string UserDefaults::standardSuiteName() {
    const std::string identifier = Bundle::main().bundleIdentifier();
    return identifier.empty() ? "standard" : identifier;
}

std::string UserDefaults::suitePath(const std::string& suiteName) {
    return AppPaths::libraryDirectory() + "/Preferences/" + escapedFileName(suiteName) + ".json";
}

void UserDefaults::forgetLoadedSuites() {
    std::lock_guard lock(g_suitesMutex);
    // Suites dropped here stay alive in the UserDefaults still holding them, but synchronizeAll no
    // longer reaches them.
    loadedSuites().clear();
}

}  // namespace oskit
