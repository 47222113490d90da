#include "oskit/ui/ImageLoader.h"

#include <cairo.h>
#include <stb_image.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>

#include "oskit/app/AppPaths.h"
#include "oskit/net/HttpSession.h"
#include "oskit/ui/ImageView.h"

namespace oskit::ui {

namespace {

// Caps a body at 16 MiB and a picture at 16,777,216 pixels (4096 × 4096).
constexpr std::size_t kMaxBody = 16u << 20;
constexpr std::uint64_t kMaxPixels = 16u << 20;
// The memory list holds at most this many decoded images; the oldest used are dropped first.
constexpr std::size_t kMemoryEntries = 128;
constexpr double kTimeoutSeconds = 30;

std::string hexHash(const std::string& text) {
    // FNV-1a 64 of the URL names its cache file; the URL itself is checked on read (first line).
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h = (h ^ c) * 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // tellg reports −1 on failure, which is refused together with files over the body cap.
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxBody) {
        return false;
    }
    in.seekg(0);
    out.resize(static_cast<std::size_t>(size));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

}  // namespace

// One download: the body collected on the network thread, handed to the loop at the end.
struct ImageLoader::Fetch : net::TransferDelegate {
    // Used on the loop only after the alive token is checked, so the raw owner pointer is not
    // touched once the loader is gone.
    RunLoop* loop = nullptr;
    std::weak_ptr<bool> alive;
    ImageLoader* owner = nullptr;
    std::string url;
    // Guards the body and status, which the transfer callbacks fill on the network thread.
    std::mutex mutex;
    std::vector<std::uint8_t> body;
    long status = 0;

    void didReceiveResponse(net::TransferId, net::ResponseHead&& head) override {
        std::lock_guard lock(mutex);
        status = head.status;
    }
    bool didReceiveData(net::TransferId, const std::uint8_t* bytes, std::size_t size) override {
        std::lock_guard lock(mutex);
        // Refuses a chunk that would take the body past 16 MiB; the bytes already kept stay.
        if (body.size() + size > kMaxBody) {
            return false;
        }
        body.insert(body.end(), bytes, bytes + size);
        return true;
    }
    void didComplete(net::TransferId, net::TransferError error, const std::string&) override {
        std::vector<std::uint8_t> bytes;
        bool ok;
        {
            std::lock_guard lock(mutex);
            // Success needs both a clean transfer and a 2xx status; a 404 page body is not
            // decoded.
            ok = error == net::TransferError::None && status >= 200 && status < 300;
            bytes = std::move(body);
        }
        // Everything is captured by value, because the task runs later on the loop, independently
        // of this Fetch.
        loop->post([alive = alive, owner = owner, url = url, ok, bytes = std::move(bytes)] {
            if (alive.expired()) {
                return;
            }
            ImagePtr image = ok ? decode(bytes.data(), bytes.size()) : nullptr;
            if (image) {
                std::error_code ec;
                std::filesystem::create_directories(owner->m_directory, ec);
                // Writes the URL line and the body to a .tmp file and renames it only if every
                // write succeeded, so the real cache name only gets a complete file.
                std::ofstream out(owner->diskPath(url) + ".tmp", std::ios::binary);
                out << url << '\n';
                out.write(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()));
                out.close();
                if (out) {
                    std::filesystem::rename(owner->diskPath(url) + ".tmp", owner->diskPath(url), ec);
                }
            }
            // Called with null on failure too, so every waiter hears back.
            owner->finish(url, image);
        });
    }
};

ImageLoader& ImageLoader::shared() {
    // Created on first call and kept for the life of the process.
    static ImageLoader loader(RunLoop::main(), AppPaths::cachesDirectory() + "/images");
    return loader;
}

ImageLoader::ImageLoader(RunLoop& loop, std::string diskCacheDirectory)
    : m_loop(loop), m_directory(std::move(diskCacheDirectory)), m_alive(std::make_shared<bool>(true)) {}

ImageLoader::~ImageLoader() {
    // The token goes first, so tasks posted from transfers that finish during the session's
    // teardown see it expired.
    m_alive.reset();
    m_session.reset();
}

ImagePtr ImageLoader::decode(const std::uint8_t* bytes, std::size_t size) {
    // The size cap also keeps the cast to int below in range.
    if (!bytes || size == 0 || size > kMaxBody) {
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    const int length = static_cast<int>(size);
    // stb_image's Radiance HDR reader spins for ever on a file cut inside a scanline; no server
    // sends pictures in it.
    if (stbi_is_hdr_from_memory(bytes, length) || !stbi_info_from_memory(bytes, length, &w, &h, &n) ||
        w <= 0 || h <= 0 || static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > kMaxPixels) {
        return nullptr;
    }
    // Asks stb_image for four channels, so the buffer is always RGBA8 whatever the file holds.
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &w, &h, &n, 4);
    if (!pixels) {
        return nullptr;
    }
    gl::Image image;
    image.width = w;
    image.height = h;
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return Image::fromPixels(image, 1.0);
}

std::string ImageLoader::diskPath(const std::string& url) const {
    return m_directory + "/" + hexHash(url);
}

ImagePtr ImageLoader::cachedImage(const std::string& url) const {
    // A linear scan over at most 128 entries.
    for (const auto& [key, image] : m_memory) {
        if (key == url) {
            return image;
        }
    }
    return nullptr;
}

void ImageLoader::remember(const std::string& url, ImagePtr image) {
    // Drops any older entry for the URL, then puts it first; the back is the least recently used
    // and is evicted.
    m_memory.remove_if([&](const auto& entry) { return entry.first == url; });
    m_memory.emplace_front(url, std::move(image));
    while (m_memory.size() > kMemoryEntries) {
        m_memory.pop_back();
    }
}

void ImageLoader::clearMemory() {
    m_memory.clear();
}

void ImageLoader::finish(const std::string& url, ImagePtr image) {
    // Failures are not remembered, so a later load for the URL tries again.
    if (image) {
        remember(url, image);
    }
    auto it = m_waiting.find(url);
    if (it == m_waiting.end()) {
        return;
    }
    // Moved out and erased before calling, so a completion that loads the same URL again starts a
    // new request instead of joining the list being called.
    std::vector<Completion> waiting = std::move(it->second);
    m_waiting.erase(it);
    for (const Completion& c : waiting) {
        c(image);
    }
}

void ImageLoader::load(const std::string& url, Completion completion) {
    // A memory hit completes at once, inside this call, and moves the entry to the front.
    if (ImagePtr hit = cachedImage(url)) {
        remember(url, hit);
        completion(hit);
        return;
    }
    // Only the first caller for a URL starts work; the rest only wait.
    auto [it, first] = m_waiting.try_emplace(url);
    it->second.push_back(std::move(completion));
    if (!first) {
        return;  // already on its way
    }
    std::weak_ptr<bool> alive = m_alive;
    const bool http = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    const bool file = url.rfind("file://", 0) == 0;
    if (!http && !file) {
        // An unsupported scheme fails through the loop, like every other path that does not hit
        // memory.
        m_loop.post([this, alive, url] {
            if (!alive.expired()) {
                finish(url, nullptr);
            }
        });
        return;
    }
    // A file, or a copy in the disk cache (its first line must name this URL).
    std::vector<std::uint8_t> bytes;
    ImagePtr local;
    if (file) {
        if (readFile(url.substr(7), bytes)) {
            local = decode(bytes.data(), bytes.size());
        }
    } else if (readFile(diskPath(url), bytes)) {
        const std::string prefix = url + "\n";
        // The cache file must start with exactly this URL and a newline and hold more after it, so
        // a hash collision between two URLs reads as a miss.
        if (bytes.size() > prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0) {
            local = decode(bytes.data() + prefix.size(), bytes.size() - prefix.size());
        }
    }
    // A file URL finishes here even when unreadable; only an http or https disk miss goes on to
    // download.
    if (local || file) {
        m_loop.post([this, alive, url, local] {
            if (!alive.expired()) {
                finish(url, local);
            }
        });
        return;
    }
    // The session is made on the first download.
    if (!m_session) {
        m_session = std::make_unique<net::HttpSession>("TavixImages");
    }
    auto fetch = std::make_shared<Fetch>();
    fetch->loop = &m_loop;
    fetch->alive = alive;
    fetch->owner = this;
    fetch->url = url;
    net::HttpRequest request;
    request.url = url;
    request.idleTimeoutSeconds = kTimeoutSeconds;
    request.connectTimeoutSeconds = kTimeoutSeconds;
    ++m_downloads;
    m_session->start(std::move(request), fetch);
}

void ImageLoader::setImage(ImageView& view, const std::string& url, ImagePtr placeholder) {
    if (placeholder) {
        view.setImage(placeholder);
    }
    // A view not owned by a shared_ptr gets an empty weak pointer, so the loaded image is not set
    // on it; its entry is still removed.
    m_wanted[&view] = {view.weak_from_this().lock()
                           ? std::static_pointer_cast<ImageView>(view.shared_from_this())
                           : std::weak_ptr<ImageView>{},
                       url};
    const ImageView* key = &view;
    load(url, [this, key, url](ImagePtr image) {
        auto it = m_wanted.find(key);
        // Keyed by the view's address with only the latest URL, so an earlier load finishing late
        // does not overwrite a newer request.
        if (it == m_wanted.end() || it->second.second != url) {
            return;  // the view was given another URL meanwhile
        }
        auto target = it->second.first.lock();
        m_wanted.erase(it);
        if (target && image) {
            target->setImage(image);
        }
    });
}

}  // namespace oskit::ui
