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

void decodeEveryWay(const Bytes& bytes) {
    ImageLoader::decode(bytes.data(), bytes.size());
    std::string error;
    AnimatedImage::fromGIF(bytes.data(), bytes.size(), &error);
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

    for (const char* name :
         {"image.gif", "photo.jpg", "rgba.png", "palette.png", "interlaced.png", "image.bmp"}) {
        const Bytes seed = tavix::test::readBytes(folder + name);
        ASSERT_FALSE(seed.empty()) << name;
        ASSERT_TRUE(ImageLoader::decode(seed.data(), seed.size())) << name;
        size_t cases = 0;
        tavix::test::forEachMutant(name, seed, 300, [&](const Bytes& bytes, const std::string&) {
            decodeEveryWay(bytes);
            ++cases;
            return true;
        });
        EXPECT_EQ(cases, tavix::test::mutationCount(300)) << name;
    }
}

}  // namespace
}  // namespace oskit::ui
