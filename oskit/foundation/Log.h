#pragma once

#include <functional>
#include <string>

namespace oskit {

// The app code's log line (NSLog), always one line (inner line breaks become spaces): a printf format
// with a time stamp and the process id, to standard error or a test's sink. Safe from any thread.
void nsLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void nsLogText(const std::string& text);

// A diagnostic line, line breaks kept, but only at the debug level (off by default; turned on
// by setVerboseLog or by the environment variable TAVIX_VERBOSE set to anything but "0" or empty).
// The default log keeps one line per event; what helps only a developer goes here.
void nsLogDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setVerboseLog(bool on);
bool isVerboseLog();

// Receives each line's text (without the time stamp); null restores standard error.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace oskit
