// Damaged font files a game loads (registered by the font loader, then asked for by a 2D context
// that measures and draws text with them): every mutant of a small real font is refused or
// serves text; never a crash, an over-read, a hang or a leak (the sanitizer build checks those).
#include <hb-subset.h>
#include <hb.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "runtime/render/text/CustomFont.h"
#include "tests/runtime/render/canvas2d/Canvas2dHost.h"
#include "tests/support/Mutations.h"
#include "tests/support/ScratchDirectory.h"

namespace tavix {
namespace {

using canvas2dtest::Canvas2dHost;
using test::Bytes;

// A font file of face `index` of `path` cut down to the characters of `text`: a real font of a few
// kilobytes, so that the mutants' edits reach every table. Without its names, a font's family is
// its file's name, which no installed font has: the text is then drawn with the mutant itself.
Bytes smallFont(const std::string& path, unsigned index, const std::u32string& text, bool names) {
    Bytes bytes;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    hb_face_t* face = blob ? hb_face_create(blob, index) : nullptr;
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (face && input) {
        for (char32_t c : text) {
            hb_set_add(hb_subset_input_unicode_set(input), static_cast<hb_codepoint_t>(c));
        }
        if (!names) {
            hb_set_clear(hb_subset_input_set(input, HB_SUBSET_SETS_NAME_ID));
        }
        if (hb_face_t* subset = hb_subset_or_fail(face, input)) {
            hb_blob_t* out = hb_face_reference_blob(subset);
            unsigned length = 0;
            const char* data = hb_blob_get_data(out, &length);
            bytes.assign(data, data + length);
            hb_blob_destroy(out);
            hb_face_destroy(subset);
        }
    }
    hb_subset_input_destroy(input);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return bytes;
}

TEST(FontFileMutation, DamagedFontFilesAreRefusedOrServeText) {
    Canvas2dHost h("var ctx = canvas2d(40, 20);");
    Canvas2dContext* context = h.native("ctx");
    ASSERT_NE(context, nullptr);
    const std::string fonts = "/usr/share/fonts/truetype/";
    const std::vector<test::Seed> seeds = {
        {"mono subset", smallFont(fonts + "dejavu/DejaVuSansMono.ttf", 0, U"Ab1 g", true)},
        {"serif subset", smallFont(fonts + "dejavu/DejaVuSerif.ttf", 0, U"AVfi Wa", false)},
        {"chinese subset", smallFont(fonts + "wqy/wqy-microhei.ttc", 0, U"中文A", false)},
    };
    testsupport::ScratchDirectory scratch("tavix-font-mutation");
    size_t runs = 0, served = 0;
    setLogLevel(LogAlways);
    // Every registration makes pango clear its font caches, once its font-matching threads are
    // done (oskit::text::FontMapWorkers): hundreds in a row are safe.
    test::checkMutants(seeds, {}, 150, [&](const Bytes& bytes) {
        // A path of its own each time: a font file is registered once a path, for good.
        const std::string path = scratch.path() + "/font" + std::to_string(runs++) + ".ttf";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const std::shared_ptr<CustomFont> font = CustomFont::lookup(path);
        if (!font) {
            return std::string();
        }
        ++served;
        context->setFontPath(font->family());
        context->setFontInfo(runs % 2 == 0, runs % 3 == 0, 14);
        context->fillText("Ab1 中文 fi", 2, 16);
        context->strokeText("gWa", 20, 16);
        // A read draws the text now.
        uint8_t pixel[4];
        context->readPixels(0, 0, 1, 1, pixel, sizeof pixel);
        return std::string();
    });
    setLogLevel(LogWarning);
    EXPECT_GT(served, seeds.size()) << "the seeds and some mutants are fonts";
    CustomFont::clearRegistry();
    h.text("ctx.reset(); ctx.fillStyle = 'lime'; ctx.fillRect(0, 0, 40, 20)");
    EXPECT_EQ(h.pixel("ctx", 5, 5), "0,255,0,255");
}

}  // namespace
}  // namespace tavix
