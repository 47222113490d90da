#pragma once

#include <string>

namespace tavix {

// {"url":...,"path":...,"code":...}: the text of a listener's onError and onTimeout. The texts are
// escaped as JSON strings, so a quote in a URL cannot end the member early.
std::string makeDownloadResultJson(const std::string& url, const std::string& path, long code);

// The same text as a log line may show it: the "url" member as oskit::urlForLog gives it (the game
// itself is handed the whole text). Text that is no such object is returned as it is.
std::string downloadResultForLog(const std::string& json);

}  // namespace tavix
