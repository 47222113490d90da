#include "tools/tavix-demo-servers/DemoGoods.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/tavix-demo-servers/DemoPictures.h"

namespace tavix::demo::DemoGoods {

namespace {

struct Kind {
    const char* picture;
    // Parts of a goods name that make it this kind, tried in the table's order ("钻石" is a diamond
    // before it is a stone, "宝箱钥匙" a key before it is a chest).
    const char* words[2];
    // When the build left no picture: a plate of this colour with the glyph.
    const char* glyph;
    double r, g, b;
};

constexpr Kind kKinds[] = {
    {"diamond", {"钻", nullptr}, "钻", 0.20, 0.55, 0.95}, {"key", {"钥", nullptr}, "钥", 0.88, 0.36, 0.30},
    {"coin", {"金", nullptr}, "金", 0.93, 0.70, 0.13},    {"potion", {"体", "药"}, "体", 0.30, 0.72, 0.35},
    {"book", {"经", "书"}, "经", 0.58, 0.33, 0.85},       {"scroll", {"卷", nullptr}, "卷", 0.88, 0.36, 0.30},
    {"medal", {"称", nullptr}, "称", 0.85, 0.25, 0.55},   {"horseshoe", {"骑", nullptr}, "骑", 0.15, 0.60, 0.60},
    {"stone", {"石", nullptr}, "石", 0.45, 0.50, 0.58},   {"giftbox", {"礼", "盒"}, "礼", 0.86, 0.24, 0.30},
};
constexpr const Kind& kFallback = kKinds[std::size(kKinds) - 1];

// Our own build's output, but still read with a bound.
constexpr std::uintmax_t kLargestPicture = 1 << 20;

std::string path(const Kind& kind) {
    return std::string("/demo/goods/") + kind.picture + ".png";
}

std::string picture(const Kind& kind) {
    const std::filesystem::path file = std::filesystem::path(TAVIX_DEMO_GOODS_DIR) / (std::string(kind.picture) + ".png");
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && size > 0 && size <= kLargestPicture) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes(static_cast<std::size_t>(size), '\0');
        if (in.read(bytes.data(), static_cast<std::streamsize>(size))) {
            return bytes;
        }
    }
    return DemoPictures::goodsIcon(42, 9, kind.glyph, 18, kind.r, kind.g, kind.b);
}

const Kind& kindOf(const std::string& name) {
    for (const Kind& kind : kKinds) {
        for (const char* word : kind.words) {
            if (word && name.find(word) != std::string::npos) {
                return kind;
            }
        }
    }
    return kFallback;
}

}  // namespace

void serve(test::FakePlatformServer& pictures) {
    for (const Kind& kind : kKinds) {
        pictures.resource(path(kind), picture(kind), "image/png");
    }
}

std::string iconUrl(const test::FakePlatformServer& pictures, const std::string& name) {
    return pictures.origin() + path(kindOf(name));
}

}  // namespace tavix::demo::DemoGoods
