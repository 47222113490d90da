#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace tavix {

class Image;

// The registry of live images by id, one per native context; the context that owns it makes it
// the current one. Images register themselves when made and leave at dispose. Not owning. Main
// thread only.
class ImageSystem {
public:
    ImageSystem();
    ~ImageSystem();
    ImageSystem(const ImageSystem&) = delete;
    ImageSystem& operator=(const ImageSystem&) = delete;

    bool init() { return true; }

    static ImageSystem* current();
    static void setCurrent(ImageSystem* system);

    // Over the current registry; without an image or a current registry they do nothing. An id
    // already present keeps its first image.
    static void add(Image* image);
    // Logs an error when the image's id is not registered.
    static void remove(Image* image);
    static Image* find(uint32_t imageId);

    size_t size() const { return m_images.size(); }

private:
    std::unordered_map<uint32_t, Image*> m_images;
};

}  // namespace tavix
