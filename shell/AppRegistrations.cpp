#include "shell/AppRegistrations.h"

#include "oskit/gl/Pixels.h"
#include "platform_sdk/channel_adapter/ChannelAdapter.h"
#include "platform_sdk/usercenter/DVSuWebVC.h"
#include "platform_sdk/views/DVLoginLinks.h"
#include "runtime/render/image/ImageEncoder.h"
#include "runtime/render/image/PhotoAlbum.h"

namespace AppRegistrations {

namespace {

// The login window keeps a picture of a new one-tap account in the album.
bool savePhoto(const oskit::gl::Image& picture) {
    if (picture.empty()) {
        return false;
    }
    tavix::ByteBuffer png = tavix::encodePngToMemory(false, picture.rgba.data(), picture.width, picture.height);
    return png.size() > 0 && !tavix::PhotoAlbum::saveImage(png.data(), png.size()).empty();
}

}  // namespace

void registerAll() {
    // The channel SDK finds the platform's adapter by its class name.
    ChannelAdapter::registerClass();
    DVLoginLinks::shared().savePhoto = savePhoto;
    // The SDK's web pages (agreements, the user centre's pages).
    DVSuWebVC::registerInterfaces();
}

}  // namespace AppRegistrations
