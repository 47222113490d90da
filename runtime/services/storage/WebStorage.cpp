#include "runtime/services/storage/WebStorage.h"

#include "runtime/core/NativeContext.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/core/Url.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/storage/LocalStorage.h"
#include "runtime/services/storage/SqliteStorage.h"
#include "runtime/services/storage/StorageKeyList.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace tavix {

namespace {

using SessionMap = std::map<std::string, std::string>;

struct State {
    std::unique_ptr<StorageBackend> backend;
    std::map<std::string, SessionMap> sessionMaps;
    SessionMap* session = nullptr;
    std::string identification;
    // What localStorage holds, in quota units; counted at the first change after init.
    std::optional<std::uint64_t> localUnits;
    std::uint64_t changes = 0;
};

State& state() {
    static State instance;
    return instance;
}

// Counted as the change begins: a list read before it can never pass for one read after.
void noteChange() {
    ++state().changes;
}

// What the key's item takes of the quota now; 0 when there is none.
std::uint64_t storedItemUnits(StorageBackend& backend, const std::string& key) {
    bool missing = true;
    const std::string value = backend.getItem(key, missing);
    return missing ? 0 : storageItemUnits(key, value);
}

}  // namespace

std::string WebStorage::identificationOf(const std::string& pageUrl) {
    std::string host = Url::fromString(pageUrl).host().value_or(std::string());
    // "user:password@host" and "host" are one origin.
    if (size_t at = host.rfind('@'); at != std::string::npos) {
        host.erase(0, at + 1);
    }
    return host;
}

void WebStorage::init(const std::string& pageUrl) {
    noteChange();
    State& s = state();
    const NativeContext* context = NativeContext::current();
    const int mode = context ? context->runMode() : 0;
    s.identification = mode == 0 ? identificationOf(pageUrl) : getOptionString("wx.identification", "");
    s.session = &s.sessionMaps[s.identification];

    std::string dbName = getOptionString("localStorageDb", "");
    s.backend.reset();
    s.localUnits.reset();
    if (!dbName.empty()) {
        if (!isAbsolutePath(dbName)) {
            dbName = FileSystem::shared().rootPath() + dbName;
        }
        makeParentDirectories(dbName);
        s.backend = std::make_unique<SqliteStorage>(dbName);
    } else {
        s.backend = std::make_unique<LocalStorage>(s.identification);
    }
}

void WebStorage::shutdown() {
    noteChange();
    State& s = state();
    s.session = nullptr;
    s.backend.reset();
    s.localUnits.reset();
}

void WebStorage::forgetSessions() {
    shutdown();
    state().sessionMaps.clear();
}

const std::string& WebStorage::currentIdentification() {
    return state().identification;
}

StorageBackend* WebStorage::backend() {
    return state().backend.get();
}

std::uint64_t WebStorage::changeCount() {
    return state().changes;
}

std::string WebStorage::localGetItemKeyList() {
    StorageBackend* backend = state().backend.get();
    return backend ? backend->getItemKeyList() : std::string();
}

bool WebStorage::localSetItem(const std::string& key, const std::string& value) {
    noteChange();
    State& s = state();
    StorageBackend* backend = s.backend.get();
    if (!backend) {
        return true;
    }
    if (!s.localUnits) {
        s.localUnits = backend->storedUnits();
    }
    const std::uint64_t oldUnits = storedItemUnits(*backend, key);
    const std::uint64_t newUnits = storageItemUnits(key, value);
    const std::uint64_t after = *s.localUnits - std::min(oldUnits, *s.localUnits) + newUnits;
    if (newUnits > oldUnits && after > kStorageQuotaUnits) {
        return false;
    }
    backend->setItem(key, value);
    s.localUnits = after;
    return true;
}

std::string WebStorage::localGetItem(const std::string& key, bool& missing) {
    missing = true;
    StorageBackend* backend = state().backend.get();
    return backend ? backend->getItem(key, missing) : std::string();
}

void WebStorage::localRemoveItem(const std::string& key) {
    noteChange();
    State& s = state();
    StorageBackend* backend = s.backend.get();
    if (!backend) {
        return;
    }
    if (s.localUnits) {
        s.localUnits = *s.localUnits - std::min(storedItemUnits(*backend, key), *s.localUnits);
    }
    backend->removeItem(key);
}

void WebStorage::localClear() {
    noteChange();
    State& s = state();
    if (StorageBackend* backend = s.backend.get()) {
        backend->clear();
        s.localUnits = 0;
    }
}

void WebStorage::sessionSetItem(const std::string& key, const std::string& value) {
    noteChange();
    if (SessionMap* session = state().session) {
        (*session)[key] = value;
    }
}

std::string WebStorage::sessionGetItem(const std::string& key, bool& missing) {
    missing = true;
    SessionMap* session = state().session;
    if (!session) {
        return {};
    }
    auto found = session->find(key);
    if (found == session->end()) {
        return {};
    }
    missing = false;
    return found->second;
}

void WebStorage::sessionRemoveItem(const std::string& key) {
    noteChange();
    if (SessionMap* session = state().session) {
        session->erase(key);
    }
}

void WebStorage::sessionClear() {
    noteChange();
    if (SessionMap* session = state().session) {
        session->clear();
    }
}

}  // namespace tavix
