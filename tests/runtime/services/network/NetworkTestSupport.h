/*
 * Shared helpers for the network tests: a listener that logs every callback into a shared record,
 * a native context that keeps board log lines, a loop that pumps main-thread callbacks until a
 * condition holds, and small file and JSON readers. The test and the listener share the record
 * through shared_ptr, so the test can still read it after Network deletes the listener. The
 * destructor's deletion count is how tests tell that a request is fully over.
 */
#pragma once

#include <rapidjson/document.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/NativeContext.h"
#include "runtime/services/network/UrlRequestListener.h"
#include "tests/support/ScratchDirectory.h"

namespace tavix::test {

// What one listener heard; shared so it outlives the listener Network deletes.
struct ListenerRecord {
    // Names in the order heard: "header" from onHeader, then the final event's name.
    std::vector<std::string> events;
    std::string url;
    std::string body;
    std::string path;
    std::string json;
    std::string headerJson;
    int headerCount = 0;
    int status = 0;
    int progressCount = 0;
    // Progress heard before any response head.
    int progressBeforeHeader = 0;
    // Loaded count from the latest progress call; the total is ignored.
    std::int64_t lastLoaded = 0;
    // Counts final events; tests expect exactly one, or none after cancelAll.
    int finals = 0;
    int deletions = 0;

    bool finished() const { return finals > 0; }
    // Gives "" when nothing was heard; otherwise the last name, which is the final event once one
    // arrived.
    std::string finalEvent() const { return events.empty() ? "" : events.back(); }
};

class RecordingListener : public UrlRequestListener {
public:
    explicit RecordingListener(std::shared_ptr<ListenerRecord> record) : m_record(std::move(record)) {}
    ~RecordingListener() override { ++m_record->deletions; }

    void onSuccess(const std::string& url, const std::string& filePath) override {
        final("success", url);
        // Only the file-path success stores a path; the URL is stored by final.
        m_record->path = filePath;
    }
    // The trailing flag is ignored.
    void onSuccess(const std::string& url, const std::uint8_t* bytes, size_t length, bool) override {
        final("success", url);
        m_record->body.assign(reinterpret_cast<const char*>(bytes), length);
    }
    void onError(const std::string& json) override {
        final("error", {});
        m_record->json = json;
    }
    void onTimeout(const std::string& json) override {
        final("timeout", {});
        m_record->json = json;
    }
    void onHeader(const std::string& headersJson, std::int32_t status) override {
        m_record->events.push_back("header");
        ++m_record->headerCount;
        m_record->headerJson = headersJson;
        m_record->status = status;
    }
    void onProgress(std::int64_t loaded, std::int64_t) override {
        ++m_record->progressCount;
        // Counts progress calls made while no onHeader has arrived yet.
        m_record->progressBeforeHeader += m_record->headerCount == 0 ? 1 : 0;
        m_record->lastLoaded = loaded;
    }
    void onAbort() override { final("abort", {}); }

private:
    // Every final callback goes through here, so each one adds exactly one to finals. Error,
    // timeout and abort pass an empty URL.
    void final(const char* name, const std::string& url) {
        m_record->events.push_back(name);
        m_record->url = url;
        ++m_record->finals;
    }
    std::shared_ptr<ListenerRecord> m_record;
};

// Keeps the lines written to the FPS board's log.
class BoardLogContext : public NativeContext {
public:
    // The log type is ignored; only the text is kept.
    void boardLog(int type, const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// Runs main-thread callbacks until `done` holds; false when it never does (a generous guard
// against hanging, not a timing expectation).
inline bool runUntil(AsyncTaskSystem& system, const std::function<bool()>& done) {
    // The 20-second deadline is checked before each pump, and the 1 ms sleep lets network threads
    // post more work in between.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        system.runMainCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::string readFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty string, since the failed stream yields no characters.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline rapidjson::Document parseJson(const std::string& text) {
    rapidjson::Document document;
    // A parse failure leaves a document that is not an object; callers check IsObject before
    // indexing.
    document.Parse(text.c_str());
    return document;
}

// A fresh directory, removed with its contents at the end.
using ScratchDir = testsupport::ScratchDirectory;

}  // namespace tavix::test
