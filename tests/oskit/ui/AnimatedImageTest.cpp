/*
 * Checks GIF decoding and playback of animated images. A local writer builds GIF byte streams from
 * solid-colour frames. The first test decodes them and checks pixels, per-frame delays, the
 * mapping from time to frame, and the inputs that must be refused. The other tests play the result
 * in an AnimatedImageView on a virtual clock, where playback should only advance while the view is
 * in a window. The writer's frame() calls append in order and bytes() returns a closed copy, so
 * one writer can be extended and read more than once.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/AnimatedImageView.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/Window.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

// A small GIF writer: a four-colour palette (black, red, green, blue), each frame a rectangle of
// one colour with its delay in hundredths. The codes stay three bits wide: a clear code follows
// every second pixel, so the decoder's table never grows past its first free code.
class GifWriter {
public:
    // The stream before any frame is 25 bytes (6 + 4 + 3 + 12), and width then height land at
    // bytes 6 to 9, low byte first; the refused cases below patch and cut at exactly these
    // offsets.
    GifWriter(int width, int height) {
        const char head[] = "GIF89a";
        m_bytes.assign(head, head + 6);
        word(width);
        word(height);
        m_bytes.insert(m_bytes.end(), {0xF1, 0, 0});  // global table of 4 colours
        m_bytes.insert(m_bytes.end(), {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
        m_width = width;
        m_height = height;
    }
    // Appends one frame covering the whole canvas with every pixel set to palette index colour; on
    // a 3 x 2 canvas the six pixels take 3 clear codes, 6 colour codes and an end code, 30 bits
    // packed into 4 data bytes, so the frame is 25 bytes in all.
    GifWriter& frame(int colour, int delayHundredths) {
        m_bytes.insert(m_bytes.end(), {0x21, 0xF9, 4, 0x08, 0, 0, 0, 0});
        // The delay goes low byte first into two of the zero bytes just appended, four and three
        // from the end; bits above the sixteenth are dropped.
        m_bytes[m_bytes.size() - 4] = static_cast<std::uint8_t>(delayHundredths & 0xFF);
        m_bytes[m_bytes.size() - 3] = static_cast<std::uint8_t>(delayHundredths >> 8);
        m_bytes.push_back(0x2C);
        word(0);
        word(0);
        word(m_width);
        word(m_height);
        m_bytes.push_back(0);
        m_bytes.push_back(2);  // LZW code size
        std::vector<std::uint8_t> data;
        std::uint32_t bits = 0;
        int count = 0;
        // Packs each 3-bit code low bits first and flushes every full byte; only values 0 to 7 fit
        // without overlapping the next code.
        auto code = [&](int c) {
            bits |= static_cast<std::uint32_t>(c) << count;
            count += 3;
            while (count >= 8) {
                data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        const int pixels = m_width * m_height;
        for (int i = 0; i < pixels; ++i) {
            if (i % 2 == 0) {
                code(4);
            }
            code(colour);
        }
        code(5);
        if (count > 0) {
            data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        }
        // Data goes out in sub-blocks of at most 255 bytes, each preceded by its length; a
        // 300-byte stream becomes 255 then 45, and the zero pushed after the loop ends the list.
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - at);
            m_bytes.push_back(static_cast<std::uint8_t>(n));
            m_bytes.insert(m_bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                           data.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        m_bytes.push_back(0);
        return *this;
    }
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out = m_bytes;
        out.push_back(0x3B);
        return out;
    }

private:
    void word(int v) {
        m_bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    std::vector<std::uint8_t> m_bytes;
    int m_width = 0;
    int m_height = 0;
};

// The red, green and blue of a frame's top-left pixel.
std::vector<int> firstPixel(const ImagePtr& image) {
    const gl::Image pixels = imageFromSurface(image->surface());
    return {pixels.rgba[0], pixels.rgba[1], pixels.rgba[2]};
}

}  // namespace

TEST(AnimatedImage, DecodesFramesAndDelaysAndRefusesWhatIsOutOfBounds) {
    // Delays of 10, 0 and 25 hundredths make the frames end at 0.1, 0.2 and 0.45 s, so 0.15 falls
    // in frame 1, 0.3 in frame 2, and 0.46 wraps to 0.01 in frame 0.
    const std::vector<std::uint8_t> gif = GifWriter(3, 2).frame(1, 10).frame(2, 0).frame(3, 25).bytes();
    std::string error;
    AnimatedImagePtr image = AnimatedImage::fromGIF(gif.data(), gif.size(), &error);
    ASSERT_NE(image, nullptr) << error;
    ASSERT_EQ(image->frames().size(), 3u);
    EXPECT_EQ(image->frames()[0]->size(), (Size{3, 2}));
    EXPECT_EQ(firstPixel(image->frames()[0]), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(firstPixel(image->frames()[2]), (std::vector<int>{0, 0, 255}));
    // A frame without a usable delay shows for 100 ms.
    EXPECT_EQ(image->delays(), (std::vector<double>{0.1, 0.1, 0.25}));
    EXPECT_DOUBLE_EQ(image->duration(), 0.45);
    EXPECT_EQ(image->frameAt(0), 0u);
    EXPECT_EQ(image->frameAt(0.15), 1u);
    EXPECT_EQ(image->frameAt(0.3), 2u);
    EXPECT_EQ(image->frameAt(0.46), 0u) << "loops";

    GifWriter many(1, 1);
    // The loop runs kMaxFrames + 1 times, one frame past the limit.
    for (std::size_t i = 0; i <= AnimatedImage::kMaxFrames; ++i) {
        many.frame(1, 5);
    }
    std::vector<std::uint8_t> wide = gif;
    wide[6] = 0x88;  // 5000 pixels wide
    wide[7] = 0x13;
    // Three tiny frames on a 4000 x 4000 canvas: 192 MB once decoded.
    std::vector<std::uint8_t> vast = GifWriter(1, 1).frame(1, 5).frame(2, 5).frame(3, 5).bytes();
    // Each frame still describes a 1 x 1 image, so only the patched canvas makes this input large.
    vast[6] = vast[8] = 0xA0;
    vast[7] = vast[9] = 0x0F;
    const std::vector<std::uint8_t> junk = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x77};
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } refused[] = {{"too many frames", many.bytes()},
                   {"too wide", wide},
                   {"too much to decode", vast},
                   {"unknown block", junk},
                   {"not a GIF", {'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                   {"header only", std::vector<std::uint8_t>(gif.begin(), gif.begin() + 25)},
                   {"empty", {}}};
    // Unlike the cut stream below, none of these may yield a partial image.
    for (const auto& c : refused) {
        EXPECT_EQ(AnimatedImage::fromGIF(c.bytes.data(), c.bytes.size()), nullptr) << c.name;
    }
    // Cut inside the last frame: the whole frames before it still play.
    const std::vector<std::uint8_t> cut(gif.begin(), gif.end() - 4);
    // The full stream is 101 bytes (25 + three 25-byte frames + the closing byte); dropping 4
    // removes the closing byte, the last frame's terminator and its last two data bytes.
    AnimatedImagePtr partial = AnimatedImage::fromGIF(cut.data(), cut.size());
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->frames().size(), 2u);
}

TEST(AnimatedImage, ViewPlaysOnTheWindowsClockOnlyWhileShown) {
    VirtualClock clock;
    RunLoop loop{clock};
    auto window = std::make_shared<Window>(Size{100, 100}, loop);
    TestDriver driver(*window);
    const std::vector<std::uint8_t> gif = GifWriter(2, 2).frame(1, 10).frame(2, 20).frame(3, 10).bytes();
    auto view = std::make_shared<AnimatedImageView>();
    view->setFrame(Rect(0, 0, 50, 50));
    view->setAnimatedImage(AnimatedImage::fromGIF(gif.data(), gif.size()));
    view->startAnimating();
    EXPECT_FALSE(view->isUserInteractionEnabled());
    driver.advance(0.5);
    EXPECT_EQ(view->currentFrame(), 0u) << "not in a window";

    window->addSubview(view);
    const struct {
        double after;
        std::size_t frame;
    } steps[] = {{0.05, 0}, {0.1, 1}, {0.2, 2}, {0.1, 0}, {0.15, 1}};
    // Time counts from when the view joins the window: at 0.05, 0.15, 0.35, 0.45 and 0.6 s into
    // the 0.4 s cycle (delays 0.1, 0.2, 0.1) it shows frames 0, 1, 2, then 0 and 1 again, so the
    // 0.5 s spent outside moved nothing.
    for (const auto& step : steps) {
        driver.advance(step.after);
        EXPECT_EQ(view->currentFrame(), step.frame) << clock.now();
        EXPECT_EQ(view->image(), view->animatedImage()->frames()[step.frame]);
    }
    // Removal comes 0.6 s in, inside frame 1, which ends 0.3 s into the cycle; 0.2 s more of
    // playing would have left it.
    view->removeFromSuperview();
    driver.advance(0.2);
    EXPECT_EQ(view->currentFrame(), 1u) << "stopped outside the window";
    window->addSubview(view);
    view->stopAnimating();
    driver.advance(0.3);
    EXPECT_EQ(view->currentFrame(), 1u);
    view->startAnimating();
    driver.advance(0.21);
    EXPECT_EQ(view->currentFrame(), 2u) << "resumes at the frame it showed";
}

// A playing view kept past its window and the window's loop (its controller still held) stops and
// goes without reaching for the loop.
TEST(AnimatedImage, APlayingViewOutlivesItsWindowsLoop) {
    VirtualClock clock;
    auto loop = std::make_unique<RunLoop>(clock);
    auto window = std::make_shared<Window>(Size{100, 100}, *loop);
    const std::vector<std::uint8_t> gif = GifWriter(2, 2).frame(1, 10).frame(2, 20).bytes();
    auto view = std::make_shared<AnimatedImageView>();
    view->setAnimatedImage(AnimatedImage::fromGIF(gif.data(), gif.size()));
    window->addSubview(view);
    view->startAnimating();
    // Advances the loop directly rather than through a TestDriver; frame 0 lasts 0.1 s, so 0.15 s
    // is in frame 1.
    loop->advance(0.15);
    ASSERT_EQ(view->currentFrame(), 1u);
    // The window goes before its loop, so the calls below reach a view whose window and loop are
    // both destroyed.
    window.reset();
    loop.reset();
    view->stopAnimating();
    view->startAnimating();
    view.reset();
}
