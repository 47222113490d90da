#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix {

// The device's saved-photos album: a directory, by default "Pictures" in the application's data
// directory. Main thread only.
class PhotoAlbum {
public:
    static std::string directory();
    // An empty path goes back to the default.
    static void setDirectory(std::string path);

    // Stores an encoded picture under the next free name "IMG_0001.png", "IMG_0002.jpg", ...; bytes
    // that are no picture are not stored. Returns the file's path, empty when nothing was stored.
    static std::string saveImage(const uint8_t* bytes, size_t count);
};

}  // namespace tavix
