#pragma once

#include <string>

namespace oskit {

// Where the application keeps its files. Each can be set (tests point them at temporary folders);
// otherwise it comes from the environment:
// - resources: $TAVIX_RESOURCES, else the "resources" folder beside the executable's folder chain
//   (the build copies the bundle there), else the source tree's resources/.
// - data: $TAVIX_DATA_HOME, else $XDG_DATA_HOME/tavix, else ~/.local/share/tavix.
// - documents: data + "/Documents"; library: data + "/Library"; caches: library + "/Caches".
// No folder is created by asking for its path.
class AppPaths {
public:
    static std::string resourceDirectory();
    static std::string dataDirectory();
    static std::string documentsDirectory();
    static std::string libraryDirectory();
    static std::string cachesDirectory();

    static void setResourceDirectory(std::string path);
    static void setDataDirectory(std::string path);
    // Back to the environment's answers.
    static void reset();
};

}  // namespace oskit
