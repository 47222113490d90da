/*
 * Checks that registering the app's parts installs the login window's savePhoto hook. The hook
 * writes an image into the album directory as a numbered PNG that reads back with the same size
 * and pixels, and it refuses an empty image.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "oskit/app/Png.h"
#include "platform_sdk/views/DVLoginLinks.h"
#include "runtime/render/image/PhotoAlbum.h"
#include "shell/AppRegistrations.h"
#include "tests/support/ScratchDirectory.h"

namespace {

TEST(AppRegistrations, TheLoginWindowsPicturesGoIntoTheAlbumAsPng) {
    testsupport::ScratchDirectory album("tavix-album");
    // The album points at a scratch directory before registering, so the hook writes there.
    tavix::PhotoAlbum::setDirectory(album.path());
    AppRegistrations::registerAll();
    ASSERT_TRUE(DVLoginLinks::shared().savePhoto);

    oskit::gl::Image picture(3, 2);
    // The 3x2 image has 24 RGBA bytes set to 0, 10, …, 230, all distinct, so a swapped channel or
    // row would fail the comparison.
    for (std::size_t i = 0; i < picture.rgba.size(); ++i) {
        picture.rgba[i] = static_cast<std::uint8_t>(i * 10);
    }
    EXPECT_TRUE(DVLoginLinks::shared().savePhoto(picture));
    const std::string path = album.path() + "/IMG_0001.png";
    ASSERT_TRUE(std::filesystem::exists(path));
    const oskit::gl::Image saved = oskit::readPng(path);
    EXPECT_EQ(saved.width, 3);
    EXPECT_EQ(saved.height, 2);
    EXPECT_EQ(saved.rgba, picture.rgba);
    EXPECT_FALSE(DVLoginLinks::shared().savePhoto(oskit::gl::Image()));

    // Restores the shared links and clears the album directory so later tests start from the
    // defaults.
    DVLoginLinks::shared() = DVLoginLinks::defaults();
    tavix::PhotoAlbum::setDirectory("");
}

}  // namespace
