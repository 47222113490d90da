#include "oskit/foundation/Keychain.h"

#include "oskit/app/AppPaths.h"
#include "oskit/foundation/AtomicFile.h"
#include "oskit/foundation/Base64.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace oskit {

namespace {

using Json = nlohmann::json;

// One lock for every Keychain object of the process: two objects on one file must not interleave
// their read-change-write steps.
std::mutex g_fileMutex;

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
    const Json json = Json::parse(text.str(), nullptr, false);
    if (!json.is_object() || !json.contains("items") || !json["items"].is_array()) {
        result.readable = false;
        return result;
    }
    for (const Json& entry : json["items"]) {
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
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    ::chmod(folder.c_str(), 0700);
    // Names of services and accounts need not be UTF-8; a bad sequence is written as U+FFFD.
    const std::string text = Json{{"items", list}}.dump(-1, ' ', false, Json::error_handler_t::replace);
    return writeFileAtomically(path, text);
}

// A file that cannot be read as the keychain is moved aside (not overwritten), so its contents
// can still be looked at; the keychain then starts empty.
void setAsideUnreadable(const std::string& path, const Items& items) {
    if (!items.readable) {
        std::error_code ignored;
        std::filesystem::rename(path, path + ".unreadable", ignored);
    }
}

}  // namespace

Keychain::Keychain(std::string filePath) : m_path(std::move(filePath)) {}

std::string Keychain::defaultPath() {
    return AppPaths::dataDirectory() + "/Keychains/keychain.json";
}

Keychain::Status Keychain::add(const Item& item) {
    if (item.service.empty() && item.account.empty()) {
        return Param;
    }
    std::lock_guard lock(g_fileMutex);
    Items items = readItems(m_path);
    setAsideUnreadable(m_path, items);
    for (const Item& existing : items.items) {
        if (existing.service == item.service && existing.account == item.account) {
            return DuplicateItem;
        }
    }
    items.items.push_back(item);
    return writeItems(m_path, items.items) ? Success : IoFailure;
}

Keychain::Status Keychain::copyMatching(const std::string& service, const std::string& account,
                                        std::string& data) const {
    std::lock_guard lock(g_fileMutex);
    for (const Item& item : readItems(m_path).items) {
        if (item.service == service && item.account == account) {
            data = item.data;
            return Success;
        }
    }
    return ItemNotFound;
}

std::optional<std::string> Keychain::find(const std::string& service, const std::string& account) const {
    std::string data;
    if (copyMatching(service, account, data) != Success) {
        return std::nullopt;
    }
    return data;
}

Keychain::Status Keychain::update(const std::string& service, const std::string& account, const std::string& data) {
    std::lock_guard lock(g_fileMutex);
    Items items = readItems(m_path);
    for (Item& item : items.items) {
        if (item.service == service && item.account == account) {
            item.data = data;
            return writeItems(m_path, items.items) ? Success : IoFailure;
        }
    }
    return ItemNotFound;
}

Keychain::Status Keychain::remove(const std::string& service, const std::string& account) {
    std::lock_guard lock(g_fileMutex);
    Items items = readItems(m_path);
    const auto before = items.items.size();
    std::erase_if(items.items,
                  [&](const Item& item) { return item.service == service && item.account == account; });
    if (items.items.size() == before) {
        return ItemNotFound;
    }
    return writeItems(m_path, items.items) ? Success : IoFailure;
}

}  // namespace oskit
