#include "runtime/core/Log.h"

#include "runtime/core/FormatBuffer.h"
#include "runtime/core/LogFolder.h"
#include "runtime/core/PlatformFiles.h"

#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace tavix {

namespace {

constexpr const char* kLevelTags[] = {"DEBUG",    "INFO",    "WARNING",    "ERROR",   "ALWAYS",
                                      "JS:DEBUG", "JS:INFO", "JS:WARNING", "JS:ERROR"};
constexpr int kJsLevelOffset = 5;
constexpr const char* kThreadTag = "TavixNative";

std::atomic<int> g_threshold{LogWarning};
std::atomic<int> g_lastThreadId{0};

// The sink is swapped by tests while other threads may log; each line takes its own reference so a
// replaced sink stays alive until the lines using it are done.
std::mutex g_sinkMutex;
std::shared_ptr<const ConsoleSink> g_sink;

// The path is read by workers writing lines while the main thread may close or replace it, so it is
// handed out as a shared, immutable string rather than read in place.
std::atomic<bool> g_fileEnabled{false};
std::mutex g_fileMutex;
std::shared_ptr<const std::string> g_filePath;

const char* tagForLevel(int level) {
    if (level < 0 || level >= static_cast<int>(std::size(kLevelTags))) {
        return "UNKNOWN";
    }
    return kLevelTags[level];
}

void writeAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
}

std::mutex g_foldMutex;

LogFolder& folder() {
    static LogFolder instance;
    return instance;
}

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void writeLine(int level, std::string_view text) {
    std::vector<LogFolder::Line> lines;
    {
        std::lock_guard lock(g_foldMutex);
        lines = folder().add(tagForLevel(level), text, steadyNow());
    }
    // Written outside the lock: a console sink may log itself.
    for (const auto& [tag, line] : lines) {
        logToConsole(currentThreadLogId(), tag.c_str(), line);
        writeLogFile(tag.c_str(), line);
    }
}

// A thread's arrival and exit only help a developer read the lines: they show at the debug level.
void announceThread(int thread, const char* what) {
    if (g_threshold.load(std::memory_order_relaxed) <= LogDebug) {
        logToConsole(thread, kThreadTag, what);
    }
}

void onThreadExit(void* slot) {
    announceThread(static_cast<int>(reinterpret_cast<intptr_t>(slot)), "thread_destroyed");
}

pthread_key_t threadIdKey() {
    static pthread_key_t key = [] {
        pthread_key_t k;
        pthread_key_create(&k, onThreadExit);
        return k;
    }();
    return key;
}

void enableLogFile(std::string path) {
    std::lock_guard lock(g_fileMutex);
    g_filePath = std::make_shared<const std::string>(std::move(path));
    g_fileEnabled = true;
}

}  // namespace

void logMessage(int level, const char* format, ...) {
    if (level < g_threshold.load(std::memory_order_relaxed)) {
        return;
    }
    FormatBuffer buffer;
    va_list args;
    va_start(args, format);
    buffer.vappendf(format, args);
    va_end(args);
    writeLine(level, buffer.data());
}

void logJsMessage(int level, std::string_view text) {
    writeLine(level + kJsLevelOffset, text);
}

void setLogLevel(int level) {
    g_threshold = level;
}

int logLevel() {
    return g_threshold;
}

void setConsoleSink(ConsoleSink sink) {
    std::shared_ptr<const ConsoleSink> next;
    if (sink) {
        next = std::make_shared<const ConsoleSink>(std::move(sink));
    }
    {
        // A new listener hears every line from its start: what the folding held back from the
        // previous one does not hold lines back from it.
        std::lock_guard lock(g_foldMutex);
        folder() = LogFolder();
    }
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(next);
}

void logToConsole(int thread, const char* tag, std::string_view text) {
    std::shared_ptr<const ConsoleSink> sink;
    {
        std::lock_guard lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink) {
        (*sink)(thread, tag, std::string(text).c_str());
        return;
    }
    // One write per line keeps lines of different threads from tearing. The text goes by its
    // length: a NUL in it is the script's, not the line's end.
    FormatBuffer line;
    line.appendf(":%d:%s:", thread, tag);
    line.append(text.data(), static_cast<long>(text.size()));
    line.append("\n", 1);
    writeAll(STDERR_FILENO, line.data(), line.length());
}

int currentThreadLogId() {
    pthread_key_t key = threadIdKey();
    if (void* slot = pthread_getspecific(key)) {
        return static_cast<int>(reinterpret_cast<intptr_t>(slot));
    }
    int id = g_lastThreadId.fetch_add(1) + 1;
    announceThread(id, "thread_attached");
    pthread_setspecific(key, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
    return id;
}

void initLogFile(bool debugMode, const std::string& logToFileOption, const std::string& fileSystemRoot) {
    if (g_fileEnabled) {
        return;
    }
    if (debugMode) {
        initDebugLogFile();
    } else if (logToFileOption == "true") {
        // The folder is made here: nothing else makes it, and without it every line would be lost.
        const std::string directory = fileSystemRoot + "log";
        makeDirectories(directory);
        enableLogFile(directory + "/" + "log.txt");
    }
}

void initDebugLogFile() {
    std::string directory = getDocumentsDirectory() + "/games/log";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::strftime(name, sizeof name, "%Y%m%d_%H-%M-%S", &local);
    makeDirectories(directory);
    enableLogFile(directory + "/" + name + "-" + "log.txt");
}

void writeLogFile(const char* tag, std::string_view text) {
    if (!g_fileEnabled) {
        return;
    }
    std::shared_ptr<const std::string> path;
    {
        std::lock_guard lock(g_fileMutex);
        path = g_filePath;
    }
    if (!path || path->empty()) {
        return;
    }
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm local{};
    localtime_r(&tv.tv_sec, &local);
    FormatBuffer line;
    line.appendf("[%04d-%02d-%02d %02d:%02d:%02d.%03d]%s:", local.tm_year + 1900, local.tm_mon + 1,
                 local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                 static_cast<int>(tv.tv_usec / 1000), tag);
    line.append(text.data(), static_cast<long>(text.size()));
    line.append("\n", 1);
    // Opened per line so lines survive a crash and the file may be removed between lines.
    FileHandle file = openFile(*path, "ab");
    if (!file) {
        return;
    }
    std::fwrite(line.data(), 1, line.length(), file.get());
}

void closeLogFile() {
    std::lock_guard lock(g_fileMutex);
    g_fileEnabled = false;
    g_filePath.reset();
}

bool isLogFileEnabled() {
    return g_fileEnabled;
}

std::string logFilePath() {
    std::lock_guard lock(g_fileMutex);
    return g_filePath ? *g_filePath : std::string();
}

}  // namespace tavix
