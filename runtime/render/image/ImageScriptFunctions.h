#pragma once

namespace tavix {

// Puts `toDataUrl` (RGBA pixels to a PNG data URL) and `saveToFile` (a data URL's picture into the
// photo album) into `tavix_native`, and gives canvases without a context their blank PNG for
// toDataURL. For every engine started afterwards.
void installImageScriptFunctions();

}  // namespace tavix
