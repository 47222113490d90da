/*
 * Backs the script's localStorage and sessionStorage with process-wide state held in one State.
 * init picks the identification, the session map for it and a buffered back end, closing any
 * earlier back end first. Each local change goes to BufferedStorage, updates the quota count, and
 * then noteLocalChange either commits the batch at once or arms one timer on the run loop. flush
 * and shutdown commit and wait up to a timeout. Session calls act only on the map that `session`
 * points to, and every changing call first advances the change counter.
 */
#include "runtime/services/storage/WebStorage.h"

#include "oskit/app/Application.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/core/Url.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/storage/BufferedStorage.h"
#include "runtime/services/storage/LocalStorage.h"
#include "runtime/services/storage/SessionStorage.h"
#include "runtime/services/storage/SqliteStorage.h"
#include "runtime/services/storage/StorageKeyList.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace tavix {

namespace {

// The delayed commit of a batch, on the loop that was the application's when the batch began.
struct CommitTimer {
    oskit::RunLoop* loop = nullptr;
    // Tells whether the loop still exists before its timer is cancelled.
    std::weak_ptr<const void> loopLifetime;
    oskit::RunLoop::TimerId id = 0;
};

struct State {
    std::unique_ptr<BufferedStorage> backend;
    // std::map keeps its elements in place when others are added, so `session` stays valid across
    // inits for other identifications.
    std::map<std::string, SessionStorage> sessionMaps;
    // Null after shutdown; session calls then do nothing and reads report missing.
    SessionStorage* session = nullptr;
    std::string identification;
    // What localStorage holds, in quota units; counted at the first change after init.
    std::optional<std::uint64_t> localUnits;
    // Read by scripts through changeCount; it only grows.
    std::uint64_t changes = 0;
    // The batch not yet committed: its changes and the bytes of their keys and values.
    std::uint64_t pendingChanges = 0;
    std::uint64_t pendingBytes = 0;
    std::optional<CommitTimer> commitTimer;
};

State& state() {
    static State instance;
    return instance;
}

// Counted as the change begins: a list read before it can never pass for one read after.
void noteChange() {
    ++state().changes;
}

void cancelCommitTimer() {
    State& s = state();
    // When the loop is gone its timer is gone with it, and only the record is dropped.
    if (s.commitTimer && !s.commitTimer->loopLifetime.expired()) {
        s.commitTimer->loop->cancel(s.commitTimer->id);
    }
    s.commitTimer.reset();
}

void commitBatch();

void scheduleCommit() {
    State& s = state();
    // One timer per batch: later changes do not push it back, so the commit comes
    // kCommitDelaySeconds after the batch's first change.
    if (s.commitTimer) {
        return;
    }
    oskit::Application* app = oskit::Application::current();
    oskit::RunLoop& loop = app ? app->runLoop() : oskit::RunLoop::main();
    CommitTimer timer{&loop, loop.lifetime(), 0};
    timer.id = loop.postDelayed(WebStorage::kCommitDelaySeconds, [] {
        // Cleared before commitBatch, so its cancelCommitTimer does not cancel the timer that is
        // firing.
        state().commitTimer.reset();
        commitBatch();
    });
    s.commitTimer = timer;
}

// Hands the batch to the writer thread, which tries a failed write again by itself.
void commitBatch() {
    State& s = state();
    // A commit forced by size or by flush makes the pending timer needless.
    cancelCommitTimer();
    if (s.backend) {
        s.backend->commit();
    }
    s.pendingChanges = 0;
    s.pendingBytes = 0;
}

// After a change to localStorage: a batch that is large commits at once, lest a crash lose much
// or the batch take much memory; any other waits for the timer.
void noteLocalChange(std::uint64_t bytes) {
    State& s = state();
    ++s.pendingChanges;
    s.pendingBytes += bytes;
    // Example: the 1000th change commits however small it is, and a single setItem whose key and
    // value reach 1 MiB commits by itself.
    if (s.pendingChanges >= WebStorage::kCommitChanges || s.pendingBytes >= WebStorage::kCommitBytes) {
        commitBatch();
    } else {
        scheduleCommit();
    }
}

// What the key's item takes of the quota now; 0 when there is none.
std::uint64_t storedItemUnits(const BufferedStorage& backend, const std::string& key) {
    bool missing = true;
    const std::string value = backend.getItem(key, missing);
    // Counts the key too, as the quota counts keys and values together.
    return missing ? 0 : storageItemUnits(key, value);
}

void closeBackend() {
    State& s = state();
    cancelCommitTimer();
    // What is not on the disk by then is dropped, and logged by the writer.
    if (s.backend) {
        s.backend->close(WebStorage::kFinalCommitTimeout);
    }
    s.pendingChanges = 0;
    s.pendingBytes = 0;
    s.backend.reset();
    // Forgets the count so the next back end is counted afresh.
    s.localUnits.reset();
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
    // Without a context the mode is 0, and the identification comes from the URL.
    const int mode = context ? context->runMode() : 0;
    s.identification = mode == 0 ? identificationOf(pageUrl) : getOptionString("wx.identification", "");
    // operator[] makes an empty map for an identification seen for the first time.
    s.session = &s.sessionMaps[s.identification];

    std::string dbName = getOptionString("localStorageDb", "");
    // Any earlier back end commits, waiting up to kFinalCommitTimeout, before the new one opens.
    closeBackend();
    if (!dbName.empty()) {
        if (!isAbsolutePath(dbName)) {
            // A relative path is taken under the file system's root.
            dbName = FileSystem::shared().rootPath() + dbName;
        }
        makeParentDirectories(dbName);
        s.backend = std::make_unique<BufferedStorage>(std::make_unique<SqliteStorage>(dbName));
    } else {
        s.backend = std::make_unique<BufferedStorage>(std::make_unique<LocalStorage>(s.identification));
    }
}

void WebStorage::shutdown() {
    noteChange();
    state().session = nullptr;
    closeBackend();
}

bool WebStorage::flush(std::chrono::milliseconds timeout) {
    State& s = state();
    commitBatch();
    if (s.backend && !s.backend->flush(timeout)) {
        logMessage(LogError, "WebStorage: changes not committed within %lld ms; they are tried again later",
                   static_cast<long long>(timeout.count()));
        return false;
    }
    return true;
}

bool WebStorage::hasPendingChanges() {
    State& s = state();
    return s.backend && s.backend->hasUncommittedChanges();
}

void WebStorage::forgetSessions() {
    shutdown();
    state().sessionMaps.clear();
}

const std::string& WebStorage::currentIdentification() {
    return state().identification;
}

BufferedStorage* WebStorage::backend() {
    return state().backend.get();
}

std::uint64_t WebStorage::changeCount() {
    return state().changes;
}

std::string WebStorage::localGetItemKeyList() {
    BufferedStorage* backend = state().backend.get();
    return backend ? backend->getItemKeyList() : std::string();
}

bool WebStorage::localSetItem(const std::string& key, const std::string& value) {
    noteChange();
    State& s = state();
    BufferedStorage* backend = s.backend.get();
    if (!backend) {
        return true;
    }
    if (!s.localUnits) {
        // Counted once from the store, then kept up to date by every change.
        s.localUnits = backend->storedUnits();
    }
    const std::uint64_t oldUnits = storedItemUnits(*backend, key);
    const std::uint64_t newUnits = storageItemUnits(key, value);
    // Example: 100 units stored, an old item of 10 and a new one of 30 give 120; the min keeps the
    // subtraction from wrapping below zero.
    const std::uint64_t after = *s.localUnits - std::min(oldUnits, *s.localUnits) + newUnits;
    // Only an item that grows is refused, so a shrinking or equal rewrite is stored even past the
    // quota.
    if (newUnits > oldUnits && after > kStorageQuotaUnits) {
        return false;
    }
    backend->setItem(key, value);
    s.localUnits = after;
    // The batch's size is in bytes of WTF-8 text, not in quota units.
    noteLocalChange(key.size() + value.size());
    return true;
}

std::string WebStorage::localGetItem(const std::string& key, bool& missing) {
    missing = true;
    BufferedStorage* backend = state().backend.get();
    return backend ? backend->getItem(key, missing) : std::string();
}

void WebStorage::localRemoveItem(const std::string& key) {
    noteChange();
    State& s = state();
    BufferedStorage* backend = s.backend.get();
    if (!backend) {
        return;
    }
    if (s.localUnits) {
        // Left uncounted when never counted; the later count reads the store after this removal.
        s.localUnits = *s.localUnits - std::min(storedItemUnits(*backend, key), *s.localUnits);
    }
    backend->removeItem(key);
    noteLocalChange(key.size());
}

void WebStorage::localClear() {
    noteChange();
    State& s = state();
    if (BufferedStorage* backend = s.backend.get()) {
        backend->clear();
        s.localUnits = 0;
        // Counts the clear as one change that carries no bytes.
        noteLocalChange(0);
    }
}

std::string WebStorage::sessionGetItemKeyList() {
    SessionStorage* session = state().session;
    return session ? session->keyListJson() : std::string();
}

void WebStorage::sessionSetItem(const std::string& key, const std::string& value) {
    noteChange();
    if (SessionStorage* session = state().session) {
        session->setItem(key, value);
    }
}

std::string WebStorage::sessionGetItem(const std::string& key, bool& missing) {
    SessionStorage* session = state().session;
    const std::string* value = session ? session->getItem(key) : nullptr;
    // A stored empty value still reports present, unlike a missing one.
    missing = !value;
    return value ? *value : std::string();
}

void WebStorage::sessionRemoveItem(const std::string& key) {
    noteChange();
    if (SessionStorage* session = state().session) {
        session->removeItem(key);
    }
}

void WebStorage::sessionClear() {
    noteChange();
    if (SessionStorage* session = state().session) {
        session->clear();
    }
}

}  // namespace tavix
