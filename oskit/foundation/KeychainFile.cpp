/*
 * Stores keychain items as a JSON list in one file, all under one process-wide lock. Each call
 * reads the whole file, makes its change in memory and, for changes, rewrites the whole list
 * atomically. readItems tells a missing file (empty but readable) from one that does not parse as
 * the keychain. Only add moves an unreadable file aside before writing, so update and remove on
 * such a file see no items and leave it in place.
 */
#include "oskit/foundation/KeychainFile.h"

#include "oskit/app/AppPaths.h"
#include "oskit/foundation/AtomicFile.h"
#include "oskit/foundation/Base64.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace oskit {

namespace {

using Json = nlohmann::json;

// One lock for every keychain file of the process: two objects on one file must not interleave
// their read-change-write steps.
std::mutex g_fileMutex;

// readable stays true for a missing file, which is simply an empty keychain.
struct Items {
    bool readable = true;
    std::vector<Keychain::Item> items;
};

Items readItems(const std::string& path) {
    Items result;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return result;
    }
    std::stringstream text;
    text << file.rdbuf();
    // The false argument turns off exceptions, so bad JSON yields a discarded value that then
    // fails is_object below.
    const Json json = Json::parse(text.str(), nullptr, false);
    if (!json.is_object() || !json.contains("items") || !json["items"].is_array()) {
        result.readable = false;
        return result;
    }
    for (const Json& entry : json["items"]) {
        // A malformed entry, or one whose data is not valid Base64, is skipped on its own. The
        // rest of the file still loads, but the next write leaves the skipped entry out.
        if (!entry.is_object() || !entry.value("service", Json()).is_string() ||
            !entry.value("account", Json()).is_string() || !entry.value("data", Json()).is_string()) {
            continue;
        }
        auto data = base64Decode(entry["data"].get<std::string>());
        if (!data) {
            continue;
        }
        result.items.push_back(Keychain::Item{entry["service"].get<std::string>(), entry["account"].get<std::string>(),
                                              entry.value("accessible", std::string()), std::move(*data)});
    }
    return result;
}

bool writeItems(const std::string& path, const std::vector<Keychain::Item>& items) {
    Json list = Json::array();
    for (const Keychain::Item& item : items) {
        list.push_back(Json{{"service", item.service},
                            {"account", item.account},
                            {"accessible", item.accessible},
                            {"data", base64Encode(item.data)}});
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // When the keychain folder sits directly in the data directory, that directory is made private
    // too, before the folder itself.
    if (folder.parent_path() == AppPaths::dataDirectory()) {
        makePrivateFolder(AppPaths::dataDirectory());
    }
    makePrivateFolder(folder);
    // Names of services and accounts need not be UTF-8; a bad sequence is written as U+FFFD.
    const std::string text = Json{{"items", list}}.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Written atomically, so a failed write leaves the previous file rather than a partial one;
    // false becomes IoFailure in the callers.
    return writeFileAtomically(path, text);
}

// Moved aside, not overwritten, so that its contents can still be looked at.
void setAsideUnreadable(const std::string& path, const Items& items) {
    if (!items.readable) {
        std::error_code ignored;
        std::filesystem::rename(path, path + ".unreadable", ignored);
    }
}

bool matches(const Keychain::Item& item, const std::string& service, const std::string& account) {
    return item.service == service && item.account == account;
}

}  // namespace

Keychain::Status KeychainFile::add(const Keychain::Item& item) {
    std::lock_guard lock(g_fileMutex);
    Items items = readItems(m_path);
    // An unreadable file yields no items, so this add then writes a fresh file holding only the
    // new item after the old one is renamed.
    setAsideUnreadable(m_path, items);
    for (const Keychain::Item& existing : items.items) {
        if (matches(existing, item.service, item.account)) {
            return Keychain::DuplicateItem;
        }
    }
    items.items.push_back(item);
    return writeItems(m_path, items.items) ? Keychain::Success : Keychain::IoFailure;
}

std::optional<std::string> KeychainFile::find(const std::string& service, const std::string& account) const {
    std::lock_guard lock(g_fileMutex);
    for (const Keychain::Item& item : readItems(m_path).items) {
        if (matches(item, service, account)) {
            return item.data;
        }
    }
    return std::nullopt;
}

Keychain::Status KeychainFile::update(const std::string& service, const std::string& account,
                                      const std::string& data) {
    std::lock_guard lock(g_fileMutex);
    Items items = readItems(m_path);
    // Only the first match changes; add's duplicate check keeps each service and account pair
    // unique in the file.
    for (Keychain::Item& item : items.items) {
        if (matches(item, service, account)) {
            item.data = data;
            return writeItems(m_path, items.items) ? Keychain::Success : Keychain::IoFailure;
        }
    }
    return Keychain::ItemNotFound;
}

Keychain::Status KeychainFile::remove(const std::string& service, const std::string& account) {
    std::lock_guard lock(g_fileMutex);
    Items items = readItems(m_path);
    const auto before = items.items.size();
    std::erase_if(items.items, [&](const Keychain::Item& item) { return matches(item, service, account); });
    // Nothing matched, so the file is left unwritten.
    if (items.items.size() == before) {
        return Keychain::ItemNotFound;
    }
    return writeItems(m_path, items.items) ? Keychain::Success : Keychain::IoFailure;
}

}  // namespace oskit
