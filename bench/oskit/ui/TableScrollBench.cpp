// Scrolls a table of 10,000 rows (a picture, a title and a detail line each) for 600 frames,
// laying the window out and drawing it with cairo each frame as the window host does, and prints
// frames per second and the time per frame. The goal: a steady 60 frames a second.
//   bench_table_scroll [--size WxH] [--scale S] [--frames N] [--rounds R]
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/Rounds.h"
#include "oskit/ui/TableView.h"
#include "oskit/ui/ViewRenderer.h"
#include "oskit/ui/Window.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

// A data source of 10,000 rows that cycles through eight pictures. Each row gets a bilingual title
// and a detail line.
class Rows : public TableViewDataSource {
public:
    std::vector<ImagePtr> pictures;
    // Incremented by the cell factory that main registers, so it counts the cells the table
    // actually built, not the rows it showed.
    int made = 0;

    Rows() {
        for (int i = 0; i < 8; ++i) {
            // Each colour channel comes from the index. For i = 3, (3*37) % 100 = 11 gives red
            // 0.11 and (3*61) % 100 = 83 gives green 0.83.
            pictures.push_back(
                Image::filled({44, 44}, (i * 37 % 100) / 100.0, (i * 61 % 100) / 100.0, 0.6, 1));
        }
    }
    int numberOfRows(TableView&, int) override { return 10000; }
    TableViewCellPtr cellForRow(TableView& table, IndexPath ip) override {
        TableViewCellPtr cell = table.dequeueReusableCell("row", ip);
        // Rows pick a picture by row mod 8, so row 10 shows picture 2.
        cell->imageView().setImage(pictures[static_cast<std::size_t>(ip.row) % pictures.size()]);
        cell->imageView().setCornerRadius(8);
        cell->imageView().setClipsToBounds(true);
        cell->textLabel().setText("礼包 Gift pack " + std::to_string(ip.row + 1));
        // The number shown is row*7 mod 1000. For row 150 it is 1050 % 1000 = 50.
        cell->detailTextLabel().setText("每日登录领取 Log in daily to claim · " +
                                        std::to_string(ip.row * 7 % 1000) + " 钻石");
        cell->setAccessory(TableViewCell::Accessory::DisclosureIndicator);
        return cell;
    }
};

// strtod leaves end at the first character it did not use. A value counts only if the whole text
// parsed and is above zero, so "12abc", "0" and "-3" all return the fallback.
double parseNumber(const char* text, double fallback) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end && *end == '\0' && value > 0 ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    double width = 540, height = 960, scale = 1;
    int frames = 600, rounds = 3;
    // Options are read in name/value pairs. An unknown name is skipped with its value, and a final
    // option with no value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--size") {
            // When the text does not match WxH, any size sscanf failed to read keeps its default.
            std::sscanf(argv[i + 1], "%lfx%lf", &width, &height);
        } else if (name == "--scale") {
            scale = parseNumber(argv[i + 1], scale);
        } else if (name == "--frames") {
            frames = static_cast<int>(parseNumber(argv[i + 1], frames));
        } else if (name == "--rounds") {
            rounds = static_cast<int>(parseNumber(argv[i + 1], rounds));
        }
    }
    VirtualClock clock;
    RunLoop loop(clock);
    std::vector<double> fps, medians, worst;
    int made = 0;
    for (int round = 0; round < rounds; ++round) {
        // The window, table and data source are made anew each round, so each round starts at the
        // top with no cells built.
        auto window = std::make_shared<Window>(Size{width, height}, loop);
        window->setBackgroundColor(Color::white());
        auto table = std::make_shared<TableView>(Rect(0, 64, width, height - 64));
        table->setRowHeight(64);
        Rows rows;
        table->registerCell("row", [&rows] {
            ++rows.made;
            return std::make_shared<TableViewCell>("row");
        });
        table->setDataSource(&rows);
        window->addSubview(table);
        // This is the surface size in pixels. For example, 540x960 points at scale 2 give
        // 1080x1920.
        const int pw = static_cast<int>(width * scale), ph = static_cast<int>(height * scale);
        CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph));
        std::vector<double> times;
        times.reserve(static_cast<std::size_t>(frames));
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f) {
            const auto t0 = std::chrono::steady_clock::now();
            // A brisk scroll: 25 points a frame, 1,500 points a second, back to the top at the end.
            double y = table->contentOffset().y + 25;
            if (y > table->maximumOffset().y) {
                y = 0;
            }
            table->setContentOffset({0, y});
            window->layoutIfNeeded();
            CairoPtr cairo(cairo_create(surface.get()));
            // The CLEAR operator makes the whole surface transparent. The operator then goes back
            // to OVER so the views blend as they draw, and the scale maps points to pixels.
            cairo_set_operator(cairo.get(), CAIRO_OPERATOR_CLEAR);
            cairo_paint(cairo.get());
            cairo_set_operator(cairo.get(), CAIRO_OPERATOR_OVER);
            cairo_scale(cairo.get(), scale, scale);
            ViewRenderer::render(*window, cairo.get());
            // The flush finishes the drawing on the surface before the frame's time is taken.
            cairo_surface_flush(surface.get());
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        // Frames per second come from the whole round's time. For example, 600 frames in 8 s give
        // 75.
        const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const tavix::bench::Spread spread = tavix::bench::spreadOf(times);
        fps.push_back(frames / total);
        medians.push_back(spread.median);
        worst.push_back(spread.max);
        // Only the last round's cell count is kept for the printout.
        made = rows.made;
    }
    std::printf(
        "bench_table_scroll: 10,000 rows, %d frames a round, %gx%g points at scale %g (%dx%d pixels), "
        "%d cells made\n",
        frames, width, height, scale, static_cast<int>(width * scale), static_cast<int>(height * scale),
        made);
    tavix::bench::printSpread("frames per second", fps, 1, "at least 60");
    tavix::bench::printSpread("median ms per frame", medians, 2, "under 16.7");
    tavix::bench::printSpread("slowest ms per frame", worst, 2);
    return 0;
}
