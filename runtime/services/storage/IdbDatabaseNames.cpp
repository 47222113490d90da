#include "runtime/services/storage/IndexedDB.h"

#include "runtime/services/files/FileSystem.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <system_error>

namespace tavix::IndexedDB {

namespace {

// A listing stops here: a folder filled by something else must not stall the main thread.
constexpr size_t kMaxListedFiles = 10000;

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The name a database file was made for; none for a file name that no escaping gives.
std::optional<std::string> unescapedName(const std::string& file) {
    if (file == "%") {
        return std::string();
    }
    std::string name;
    for (size_t i = 0; i < file.size(); ++i) {
        if (file[i] != '%') {
            name += file[i];
            continue;
        }
        const int high = i + 2 < file.size() ? hexValue(file[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(file[i + 2]) : -1;
        if (low < 0) {
            return std::nullopt;
        }
        name += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return name;
}

}  // namespace

std::vector<std::string> databaseNames() {
    std::vector<std::string> names;
    const std::string& root = FileSystem::shared().rootPath();
    if (root.empty()) {
        return names;
    }
    std::error_code error;
    std::filesystem::directory_iterator entries(root + "databases/", error);
    size_t seen = 0;
    for (; !error && entries != std::filesystem::directory_iterator() && seen < kMaxListedFiles;
         entries.increment(error), ++seen) {
        const std::filesystem::directory_entry& entry = *entries;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) {
            continue;
        }
        // Only a name whose own file this is: sqlite's side files ("-journal") and strays are left out.
        std::optional<std::string> name = unescapedName(entry.path().filename().string());
        if (name && databasePath(*name) == entry.path().string()) {
            names.push_back(std::move(*name));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tavix::IndexedDB
