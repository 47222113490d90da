#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/gl/Pixels.h"
#include "runtime/core/Log.h"
#include "runtime/render/displaylist/BitmapNode.h"
#include "runtime/render/displaylist/ContainerNode.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayListApi.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/NodeFactory.h"
#include "runtime/render/displaylist/renderer/OpenGLRenderer.h"
#include "runtime/render/gl/ScreenMetrics.h"
#include "runtime/render/image/Image.h"
#include "runtime/render/image/ImageDecoder.h"
#include "runtime/render/image/ImageEncoder.h"
#include "tests/runtime/host/HostTestSupport.h"
#include "tests/runtime/render/webgl/ImageComparison.h"

namespace tavix::displaylisttest {

using Pixel = std::array<uint8_t, 4>;

// A running host on llvmpipe (a 64 x 64 window, one canvas unit a pixel) whose display list and
// OpenGL renderer are made by nrInit, as a game's first native-render call makes them. Scenes are
// built from C++ through the node classes; frames are rendered with nrRender and read back from
// the screen.
class RendererGLTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    static void SetUpTestSuite() { setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0); }
    void SetUp() override {
        setConsoleSink([this](int, const char* tag, const char* text) {
            lines.push_back(std::string(tag) + ":" + text);
        });
        host = std::make_unique<hosttest::HostFixture>("", kSize, kSize);
        host->startGame();
        ScreenMetrics::setCanvasWidth(kSize);
        ScreenMetrics::setCanvasHeight(kSize);
        ScreenMetrics::setCanvasStyleWidth(ScreenMetrics::getWindowInnerWidth());
        ScreenMetrics::setCanvasStyleHeight(ScreenMetrics::getWindowInnerHeight());
        ScreenMetrics::setCanvasStyleLeft(0);
        ScreenMetrics::setCanvasStyleTop(0);
        ScreenMetrics::update();
        TavixNative::nrInit();
        TavixNative::nrResize(kSize, kSize);
        list = TavixNative::displayList();
        renderer = dynamic_cast<OpenGLRenderer*>(TavixNative::renderer());
        ASSERT_NE(renderer, nullptr);
        ASSERT_NE(renderer->glContext(), nullptr);
        stage = make<ContainerNode>(NodeTypeStage);
    }
    void TearDown() override {
        // The renderer's GL calls are all valid ones.
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("WebGL."), std::string::npos) << line;
        }
        // Nodes hold textures: they go while the GL context is there.
        DisplayTables::deleteAll();
        images.clear();
        holders.clear();
        host.reset();
        setConsoleSink(nullptr);
    }

    template <class T = DisplayNode>
    T* make(int32_t type) {
        return static_cast<T*>(createDisplayNode(type));
    }

    // Bitmap data over an image of `width` x `height` straight-alpha pixels from `colour(x, y)`.
    int32_t imageData(int width, int height, const std::function<Pixel(int, int)>& colour) {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Pixel p = colour(x, y);
                std::copy(p.begin(), p.end(), pixels.begin() + (static_cast<size_t>(y) * width + x) * 4);
            }
        }
        ByteBuffer png = encodePngToMemory(false, pixels.data(), width, height);
        auto image = ObjectRef<Image>::adopt(new Image());
        EXPECT_TRUE(image->loadInfoFromMemory(png.data(), png.size()));
        image->retainScriptRef();  // what a load takes and its report drops
        image->notifyLoaded(true);
        ObjectRef<BitmapDataHolder> holder = list->newBitmapData();
        holder->entry()->setSource(BitmapSourceImage, static_cast<int32_t>(image->imageId()));
        images.push_back(image);
        holders.push_back(holder);
        return holder->entry()->id();
    }
    int32_t solidImage(int width, int height, Pixel colour) {
        return imageData(width, height, [colour](int, int) { return colour; });
    }

    // A bitmap node showing all of bitmap data `data` (`width` x `height`), added to `parent`.
    BitmapNode* bitmap(ContainerNode& parent, int32_t data, float width, float height) {
        auto* node = make<BitmapNode>(NodeTypeBitmap);
        node->setTexture(list->bitmapData(data)->holder());
        node->setRegion(TextureRegion{0, 0, width, height, 0, 0, width, height, width, height, 0});
        parent.addChildAt(*node, -1);
        return node;
    }
    ContainerNode* container(ContainerNode& parent) {
        auto* node = make<ContainerNode>(NodeTypeContainer);
        parent.addChildAt(*node, -1);
        return node;
    }

    // One frame of the stage, as nrRender draws it.
    void render() { TavixNative::customRender(); }
    // The screen, top row first.
    oskit::gl::Image screen() {
        oskit::gl::Image image(kSize, kSize);
        TavixNative::nrGetPixels(0, 0, kSize, kSize, image.rgba.data(), image.rgba.size());
        oskit::gl::flipRows(image.rgba.data(), kSize, kSize);
        return image;
    }
    Pixel pixel(int x, int y) { return screen().pixel(x, y); }

    // Compares the screen with the committed picture goldens/`name`.png: at most `fraction` of the
    // pixels may differ by more than `tolerance`. The screen is kept in the build folder for people
    // to look at; TAVIX_UPDATE_GOLDENS=1 writes the committed picture instead.
    void expectGolden(const std::string& name, int tolerance = 3, double fraction = 0.0) {
        const oskit::gl::Image actual = screen();
        const std::filesystem::path golden =
            std::filesystem::path(TAVIX_SOURCE_DIR) / "tests/runtime/render/displaylist/renderer/goldens" /
            (name + ".png");
        writePng(std::filesystem::current_path() / ("displaylist-" + name + ".png"), actual);
        const char* update = std::getenv("TAVIX_UPDATE_GOLDENS");
        if (update && std::string(update) == "1") {
            std::filesystem::create_directories(golden.parent_path());
            writePng(golden, actual);
            return;
        }
        const oskit::gl::Image expected = readPng(golden);
        ASSERT_FALSE(expected.empty()) << "no golden picture " << golden;
        const webgltest::ImageDifference difference = webgltest::compareImages(expected, actual, tolerance);
        EXPECT_TRUE(difference.within(fraction)) << name << ": " << difference.describe(tolerance);
        EXPECT_GT(webgltest::distinctColours(actual), 1u) << name << " drew nothing";
    }
    static void writePng(const std::filesystem::path& path, const oskit::gl::Image& image) {
        ByteBuffer png = encodePngToMemory(false, image.rgba.data(), image.width, image.height);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                    static_cast<std::streamsize>(png.size()));
    }
    static oskit::gl::Image readPng(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        int width = 0;
        int height = 0;
        PixelBlock pixels =
            decodeImageMemory(bytes.data(), bytes.size(), &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
        oskit::gl::Image image;
        if (!pixels) {
            return image;
        }
        image = oskit::gl::Image(width, height);
        std::copy(pixels.get(), pixels.get() + image.rgba.size(), image.rgba.begin());
        return image;
    }
    bool logged(const std::string& text) const {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<hosttest::HostFixture> host;
    DisplayList* list = nullptr;
    OpenGLRenderer* renderer = nullptr;
    ContainerNode* stage = nullptr;
    std::vector<ObjectRef<Image>> images;
    std::vector<ObjectRef<BitmapDataHolder>> holders;
    std::vector<std::string> lines;
};

// Channels within `tolerance` of each other.
inline bool near(const Pixel& a, const Pixel& b, int tolerance = 2) {
    for (size_t i = 0; i < 4; ++i) {
        if (std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])) > tolerance) {
            return false;
        }
    }
    return true;
}

inline std::string text(const Pixel& p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
           std::to_string(p[3]);
}

}  // namespace tavix::displaylisttest
