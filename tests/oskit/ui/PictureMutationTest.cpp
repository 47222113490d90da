// Damaged pictures through the app's own image readers (pictures the platform's pages and servers
// send, animated GIFs): every mutant of a real file gives a whole picture or none; never a crash, a
// hang, an over-read or a leak (the sanitizer build checks those).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oskit/ui/AnimatedImage.h"
#include "oskit/ui/ImageLoader.h"
#include "tests/support/Mutations.h"

namespace oskit::ui {
namespace {

using tavix::test::Bytes;
using tavix::test::Edit;

// Empty: these readers only have to give a whole picture or none, which the sanitizers check.
std::string decodeEveryWay(const Bytes& bytes) {
    ImageLoader::decode(bytes.data(), bytes.size());
    std::string error;
    AnimatedImage::fromGIF(bytes.data(), bytes.size(), &error);
    return {};
}

// A Radiance HDR picture cut right after the start of its first run-length scanline.
Bytes cutHdr() {
    Bytes bytes = tavix::test::bytesOf("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 8\n");
    for (uint8_t b : {0x02, 0x02, 0x00, 0x08}) {
        bytes.push_back(b);
    }
    return bytes;
}

TEST(PictureMutation, DamagedPicturesDecodeWholeOrNotAtAll) {
    const std::string folder = std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/images/";
    // Cases that once hung or crashed, kept so they stay mended: a cut HDR file spun for ever, and
    // a GIF 32770 pixels wide made a surface cairo refused, whose missing pixels were then written.
    const Bytes hdr = cutHdr();
    EXPECT_FALSE(ImageLoader::decode(hdr.data(), hdr.size()));
    const Bytes wide = tavix::test::applyEdits(tavix::test::readBytes(folder + "image.gif"),
                                               {{Edit::Kind::SetByte, 7, 0x80}});
    EXPECT_FALSE(ImageLoader::decode(wide.data(), wide.size()));

    std::vector<tavix::test::Seed> seeds;
    for (const char* name :
         {"image.gif", "photo.jpg", "rgba.png", "palette.png", "interlaced.png", "image.bmp"}) {
        seeds.push_back({name, tavix::test::readBytes(folder + name)});
        ASSERT_TRUE(ImageLoader::decode(seeds.back().bytes.data(), seeds.back().bytes.size())) << name;
    }
    tavix::test::checkMutants(seeds, {}, 300, decodeEveryWay);
}

}  // namespace
}  // namespace oskit::ui
