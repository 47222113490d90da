// Every screen of both overlays at the phone sizes people play on, portrait and landscape: what it
// draws lies inside the window and inside the views that clip it, and no text, control or list lies
// over another beside it; the landscape shop's lists end inside its panel's drawn border. A picture
// of each screen goes to test-artifacts.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "oskit/ui/Control.h"
#include "oskit/ui/ImageView.h"
#include "tests/overlays/OverlayScreens.h"

namespace {

using oskit::ui::Rect;
using oskit::ui::Size;
using oskit::ui::View;
using overlayscreens::Seen;

// Frames are solved to fractions of a point; a hairline is no fault.
constexpr double kSlack = 0.5;

bool inside(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() - kSlack && inner.minY() >= outer.minY() - kSlack &&
           inner.maxX() <= outer.maxX() + kSlack && inner.maxY() <= outer.maxY() + kSlack;
}

bool overlap(const Rect& a, const Rect& b) {
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > kSlack && height > kSlack;
}

bool showsText(const View& view) {
    return !view.text().empty();
}

// Texts, controls and lists: what must not lie over one another. A picture under a text (a count on
// its goods icon, a badge on a tab) is how the overlays are drawn.
bool isForeground(const View& view) {
    return showsText(view) || dynamic_cast<const oskit::ui::Control*>(&view) ||
           dynamic_cast<const oskit::ui::ScrollView*>(&view);
}

// Texts, controls and pictures; a plain colour cut by the view that clips it is how a progress bar
// or a rounded corner is drawn, and a list cuts its own rows.
bool isFigure(const View& view) {
    if (dynamic_cast<const oskit::ui::ScrollView*>(&view)) {
        return false;
    }
    const auto* picture = dynamic_cast<const oskit::ui::ImageView*>(&view);
    return showsText(view) || dynamic_cast<const oskit::ui::Control*>(&view) || view.contents() ||
           (picture && picture->image());
}

// Whether the view draws anything itself (a container only holds what draws).
bool draws(const View& view) {
    return isForeground(view) || isFigure(view) || view.backgroundColor().a > 0 || view.borderWidth() > 0;
}

std::string describe(const Seen& seen) {
    std::ostringstream out;
    out << typeid(*seen.view).name();
    if (showsText(*seen.view)) {
        out << " \"" << seen.view->text() << "\"";
    }
    const Rect& r = seen.shown;
    out << " at (" << r.minX() << ", " << r.minY() << ", " << r.size.width << ", " << r.size.height << ")";
    return out.str();
}

// The faults of what `root` shows in a window of `size`: what draws off the window or cut by a
// clipping ancestor, and texts, controls and lists over one another among siblings.
std::vector<std::string> layoutFaults(View& root, Size size) {
    std::vector<std::string> faults;
    const Rect window(0, 0, size.width, size.height);
    std::vector<Seen> seen;
    overlayscreens::walkVisible(root, [&](const Seen& s) {
        if (!s.shown.isEmpty() && draws(*s.view)) {
            seen.push_back(s);
        }
    });
    for (const Seen& s : seen) {
        // A list's rows may lie below its fold; the list itself lies in the window.
        if (!s.inList && !inside(s.shown, window)) {
            faults.push_back("off the window: " + describe(s));
        }
        if (!isFigure(*s.view)) {
            continue;
        }
        for (const Rect& clip : s.clips) {
            if (!inside(s.shown, clip)) {
                faults.push_back("cut by its clipping ancestor: " + describe(s));
                break;
            }
        }
    }
    // Turned views (a wheel's prizes) are the wheel's own drawing and are not compared.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        for (std::size_t j = i + 1; j < seen.size(); ++j) {
            const Seen& a = seen[i];
            const Seen& b = seen[j];
            if (a.turned || b.turned || a.view->superview() != b.view->superview() ||
                !isForeground(*a.view) || !isForeground(*b.view)) {
                continue;
            }
            if (overlap(a.shown, b.shown)) {
                faults.push_back("overlap: " + describe(a) + " and " + describe(b));
            }
        }
    }
    return faults;
}

// The faults of the landscape shop's list on tab `tab` (1-based): it lies on the background's
// parchment, inside the border its picture draws 14 of its 667 x 375 units in from each edge.
std::vector<std::string> panelFaults(const oskit::ui::ViewController& overlay, int tab) {
    const auto* shop = dynamic_cast<const DiscountGiftLayout*>(&overlay);
    if (!shop) {
        return {};
    }
    const DiscountGiftLayoutViews& views = shop->views();
    const Rect art = views.rootViewImg().frameInWindow();
    const double dx = art.size.width * 14 / 667;
    const double dy = art.size.height * 14 / 375;
    const Rect parchment(art.minX() + dx, art.minY() + dy, art.size.width - 2 * dx, art.size.height - 2 * dy);
    const struct {
        const char* name;
        const View& list;
    } lists[] = {{"time-limited", views.xslbTableView()},
                 {"sponsorship", views.ZzzlbCollectionView()},
                 {"purchase-limited", views.XglbTableView()}};
    if (tab < 1 || tab > 3) {
        return {"no landscape shop tab " + std::to_string(tab)};
    }
    const auto& entry = lists[tab - 1];
    const Rect frame = entry.list.frameInWindow();
    if (!frame.isEmpty() && inside(frame, parchment)) {
        return {};
    }
    std::ostringstream out;
    out << "the " << entry.name << " list at (" << frame.minX() << ", " << frame.minY() << ", "
        << frame.size.width << ", " << frame.size.height << ") leaves the panel's border ("
        << parchment.minX() << ", " << parchment.minY() << ", " << parchment.size.width << ", "
        << parchment.size.height << ")";
    return {out.str()};
}

class OverlayLayoutTest : public overlayscreens::OverlayScreenTest,
                          public ::testing::WithParamInterface<Size> {};

TEST_P(OverlayLayoutTest, EveryScreenStaysOnTheWindowWithNothingOverlapping) {
    const Size size = GetParam();
    for (const overlayscreens::Screen& screen : overlayscreens::screensFor(size)) {
        SCOPED_TRACE(screen.name);
        ASSERT_TRUE(open(size, screen)) << "the screen's data did not come";
        for (const std::string& fault : layoutFaults(*window, size)) {
            ADD_FAILURE() << fault;
        }
        for (const std::string& fault : panelFaults(*overlay, screen.tab)) {
            ADD_FAILURE() << fault;
        }
        EXPECT_TRUE(driver->writePng(testsupport::artifactPath(pngName(size, screen, "layout"))));
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, OverlayLayoutTest, ::testing::ValuesIn(overlayscreens::kPhoneSizes),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return overlayscreens::sizeName(info.param);
                         });

}  // namespace
