#pragma once

#include <cstddef>
#include <string>

namespace tavix {

// Replaces every `pattern` in `text` left to right; an inserted value is never searched again.
// Returns the count. An empty pattern replaces nothing.
size_t replaceAll(std::string& text, const std::string& pattern, const std::string& value);

}  // namespace tavix

namespace tavix::TavixNative {

// Mounts the package named by the option "Entry" into the file system and applies its
// "game.json": the device orientation (unless "defaultOrientation" is 1) and the placeholders of
// "wx.packHost". A package that cannot be mounted is logged and the start goes on without it.
void loadEntryPackage();
// Runs "plugin.js" from the package named by "wx.pluginPath", mounted privately so its files never
// shadow the game's. Failures are logged and never stop the launch.
void loadPlugin();

}  // namespace tavix::TavixNative
