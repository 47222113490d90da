#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/Image.h"

namespace oskit::net {
class HttpSession;
}

namespace oskit::ui {

class ImageView;

// Loads images from URLs for image views (a web-image loader): a memory cache of the last images
// used, a disk cache of the downloaded files, one download per URL however many views wait for
// it, and completions on the loader's run loop. A view shows its placeholder until its image
// arrives; a view given another URL meanwhile does not get the old one. Only http(s) and file
// URLs load; bodies over 16 MiB and pictures over 16 Mi pixels are refused.
class ImageLoader {
public:
    // The loader of the main run loop, caching under the application's cache directory.
    static ImageLoader& shared();
    ImageLoader(RunLoop& loop, std::string diskCacheDirectory);
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    using Completion = std::function<void(ImagePtr image)>;
    // A memory hit completes at once; anything else completes later on the run loop (null on failure).
    void load(const std::string& url, Completion completion);
    ImagePtr cachedImage(const std::string& url) const;
    // Shows `placeholder` in `view` (when given) and then the image of `url` when it arrives.
    void setImage(ImageView& view, const std::string& url, ImagePtr placeholder);
    void clearMemory();
    std::size_t downloadsStarted() const { return m_downloads; }

    // Decodes PNG, JPEG, GIF or BMP bytes (null for anything else or too big a picture).
    static ImagePtr decode(const std::uint8_t* bytes, std::size_t size);

private:
    struct Fetch;
    void remember(const std::string& url, ImagePtr image);
    void finish(const std::string& url, ImagePtr image);
    std::string diskPath(const std::string& url) const;

    RunLoop& m_loop;
    std::string m_directory;
    std::unique_ptr<net::HttpSession> m_session;
    std::map<std::string, std::vector<Completion>> m_waiting;
    std::list<std::pair<std::string, ImagePtr>> m_memory;  // most recent first
    std::map<const ImageView*, std::pair<std::weak_ptr<ImageView>, std::string>> m_wanted;
    std::shared_ptr<bool> m_alive;
    std::size_t m_downloads = 0;
};

}  // namespace oskit::ui
