#include "runtime/services/storage/IndexedDB.h"

#include "oskit/foundation/PercentEscape.h"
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

// The name a database file was made for; none for a file name that no escaping gives.
std::optional<std::string> unescapedName(const std::string& file) {
    return file == "%" ? std::optional<std::string>(std::string()) : oskit::percentDecoded(file);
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
