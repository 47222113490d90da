#pragma once

#include <string>

namespace tavix {

// {"url":...,"path":...,"code":...}: the text of a listener's onError and onTimeout. The texts are
// escaped as JSON strings, so a quote in a URL cannot end the member early.
std::string makeDownloadResultJson(const std::string& url, const std::string& path, long code);

}  // namespace tavix
