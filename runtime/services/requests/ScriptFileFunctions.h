#pragma once

#include <string>

namespace tavix {

class ScriptEngine;

// Runs the script file a URL names in `engine`: the download cache maps the URL to its local file
// (a cached copy, a preloaded file or a package entry). An http(s) URL with no local copy yet is
// fetched into the cache first, synchronously and with the network's time-out. A missing file
// logs "%s does not exist." and an empty one "%s is empty." with the local path; then nothing
// runs. True when the script ran (whether or not it threw).
bool runScriptFile(ScriptEngine& engine, const std::string& url);

// Puts `require` (runScriptFile) and `loadArchive` (mounts a zip package) into `tavix_native` for
// every engine started afterwards.
void installScriptFileFunctions();

}  // namespace tavix
