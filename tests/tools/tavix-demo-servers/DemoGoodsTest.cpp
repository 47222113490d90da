// The goods pictures the demo hands the overlays, fetched over loopback as the app fetches them.

#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <set>
#include <string>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/ImageLoader.h"
#include "tests/support/operator/FakeOperatorServer.h"
#include "tests/support/platform/FakePlatformServer.h"
#include "tools/tavix-demo-servers/DemoOperator.h"

namespace {

using oskit::Value;
using tavix::test::FakeOperatorServer;

void collectPictures(const Value& value, std::set<std::string>& urls, int depth = 0) {
    ASSERT_LT(depth, 16);
    if (value.isArray()) {
        for (const Value& item : value.array()) {
            collectPictures(item, urls, depth + 1);
        }
    } else if (value.isDictionary()) {
        for (const auto& [key, item] : value.dictionary()) {
            if ((key == "icon" || key == "logo") && item.isString()) {
                urls.insert(item.string());
            } else {
                collectPictures(item, urls, depth + 1);
            }
        }
    }
}

std::uint8_t alphaAt(const oskit::ui::Image& image, int x, int y) {
    cairo_surface_t* surface = image.surface();
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return static_cast<std::uint8_t>(reinterpret_cast<const std::uint32_t*>(row)[x] >> 24);
}

TEST(DemoGoodsTest, EveryGoodsIconOfTheShopPavilionAndWheelsIsADrawnPictureClearAlongItsBottom) {
    FakeOperatorServer server;
    tavix::test::FakePlatformServer pictures;
    ASSERT_TRUE(pictures.start());
    tavix::demo::DemoOperator demo{server, pictures};
    const auto answer = [&](const char* path, Value body) {
        FakeOperatorServer::Received request;
        request.path = path;
        request.bodyJson = std::move(body);
        return server.scripted(path)(request).value;
    };
    std::set<std::string> urls;
    collectPictures(answer(FakeOperatorServer::kSourceActList, Value::dictionary({})), urls);
    collectPictures(answer(FakeOperatorServer::kSourceActInfo, Value::dictionary({{"activity_id", 8101}})), urls);
    collectPictures(answer(FakeOperatorServer::kPrivilegeActList, Value::dictionary({})), urls);
    collectPictures(answer(FakeOperatorServer::kSuperTurntableActInfo, Value::dictionary({})), urls);
    collectPictures(answer(FakeOperatorServer::kTimeActInfo, Value::dictionary({})), urls);
    // Diamond, gold coin, potion, book, stone, key, horseshoe, medal, gift box, scroll.
    EXPECT_GE(urls.size(), 10u);

    oskit::RunLoop loop;  // downloads take real time
    oskit::ui::ImageLoader loader(loop, ::testing::TempDir() + "demo-goods-" + std::to_string(::getpid()));
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        bool done = false;
        oskit::ui::ImagePtr picture;
        loader.load(url, [&](oskit::ui::ImagePtr image) {
            picture = std::move(image);
            done = true;
        });
        for (int i = 0; i < 500 && !done; ++i) {
            loop.runOnce(0.01);
        }
        ASSERT_TRUE(picture);
        // Drawn from the build's goods pictures (the stand-in plate when one is missing is smaller),
        // with a clear bottom band the width of the picture: the count under a tile's picture
        // (right-aligned along its bottom) shows whole however many digits it has.
        ASSERT_EQ(picture->pixelWidth(), 96);
        ASSERT_EQ(picture->pixelHeight(), 96);
        EXPECT_EQ(alphaAt(*picture, 0, 0), 0);
        int covered = 0;
        for (int y = 78; y < 96; ++y) {
            for (int x = 0; x < 96; ++x) {
                covered += alphaAt(*picture, x, y) != 0;
            }
        }
        EXPECT_EQ(covered, 0);
    }
}

}  // namespace
