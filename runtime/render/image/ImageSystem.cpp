/*
 * Keeps a process-wide pointer to the current ImageSystem and routes the static add, remove and
 * find calls to that registry's id map. A registry that is destroyed while current clears the
 * pointer, so later calls find no registry instead of a freed map.
 */
#include "runtime/render/image/ImageSystem.h"

#include "runtime/core/Log.h"
#include "runtime/render/image/Image.h"

namespace tavix {

namespace {

// Shared by every static member; null until setCurrent is called.
ImageSystem* g_current = nullptr;

}  // namespace

ImageSystem::ImageSystem() {
    m_images.max_load_factor(1.0f);
}

ImageSystem::~ImageSystem() {
    if (g_current == this) {
        g_current = nullptr;
    }
}

ImageSystem* ImageSystem::current() {
    return g_current;
}

void ImageSystem::setCurrent(ImageSystem* system) {
    g_current = system;
}

void ImageSystem::add(Image* image) {
    if (image && g_current) {
        // emplace leaves an existing entry untouched, so a second image with the same id is not
        // registered.
        g_current->m_images.emplace(image->imageId(), image);
    }
}

void ImageSystem::remove(Image* image) {
    if (!image || !g_current) {
        return;
    }
    auto found = g_current->m_images.find(image->imageId());
    // An entry with the same id but a different image is left in place, so removing a duplicate
    // never drops the registered one.
    if (found == g_current->m_images.end() || found->second != image) {
        logMessage(LogError, "Deleting image FAILED! Image object img is not in the cache. img:%p",
                   static_cast<void*>(image));
        return;
    }
    g_current->m_images.erase(found);
}

Image* ImageSystem::find(uint32_t imageId) {
    if (!g_current) {
        return nullptr;
    }
    auto found = g_current->m_images.find(imageId);
    return found == g_current->m_images.end() ? nullptr : found->second;
}

}  // namespace tavix
