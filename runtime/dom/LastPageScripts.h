#pragma once

#include <string>

namespace tavix {

class Network;

// Starts the downloads of the scripts the start page at `pageUrl` named when it was last loaded
// (its copy in the download cache, read as `charset`), before the page itself arrives again: they
// then come in while the built-in scripts run rather than after the page is parsed. The page's own
// fetch of each script takes the running download or its cached result; a script the page no
// longer names costs only its download. Nothing happens without a cached copy. Main thread.
void prefetchLastPageScripts(Network& network, const std::string& pageUrl, const std::string& charset);

}  // namespace tavix
