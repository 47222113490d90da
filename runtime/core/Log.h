#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tavix {

// Levels of logMessage. logJsMessage writes its levels 0..3 with the tags "JS:DEBUG".."JS:ERROR".
enum LogLevel {
    LogDebug = 0,
    LogInfo = 1,
    LogWarning = 2,
    LogError = 3,
    LogAlways = 4,
};

// Drops the line when `level` is below the threshold, otherwise writes it to the console and, when
// file logging is on, to the log file; a line repeated within seconds is folded (LogFolder). Safe
// from any thread.
void logMessage(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A line of the script console (level 0..3); no threshold applies. The whole text is written, NUL
// characters included, as a browser's console shows them.
void logJsMessage(int level, std::string_view text);

void setLogLevel(int level);
int logLevel();

// Receives every console line; replaces the default, which writes ":thread:tag:text" to stderr.
// It is called on the thread that logs, workers' included, and guards its own state. A sink reads
// the text up to its first NUL; standard error and the log file get all of it.
using ConsoleSink = std::function<void(int thread, const char* tag, const char* text)>;
// A null sink restores stderr.
void setConsoleSink(ConsoleSink sink);
void logToConsole(int thread, const char* tag, std::string_view text);

// The calling thread's number; when the threshold is the debug level, a thread's first call
// announces it with "thread_attached" and its exit with "thread_destroyed".
int currentThreadLogId();

// Turns file logging on at launch, unless it is on already: in debug mode a dated file under the
// Documents directory; otherwise, when `logToFileOption` is "true", fileSystemRoot + "log/log.txt"
// (the root ends with "/"). Either way the folder is made.
void initLogFile(bool debugMode, const std::string& logToFileOption, const std::string& fileSystemRoot);
void initDebugLogFile();
// Appends one time-stamped line to the log file when file logging is on; lost when it cannot open.
void writeLogFile(const char* tag, std::string_view text);
void closeLogFile();
bool isLogFileEnabled();
std::string logFilePath();

}  // namespace tavix
