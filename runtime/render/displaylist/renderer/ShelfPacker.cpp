/*
 * Places rectangles in shelves and takes them back. `place` tries existing shelves of a close
 * height, then opens a new shelf at `m_bottom`, and only then accepts any taller shelf. `release`
 * turns a rectangle into a gap in its shelf, merges neighbouring gaps, and hands trailing space
 * back to the shelf and then to the square. `m_placed` counts live rectangles; at zero, all
 * shelves are dropped.
 */
#include "runtime/render/displaylist/renderer/ShelfPacker.h"

#include <algorithm>

namespace tavix {

std::optional<PackedRect> ShelfPacker::placeOnShelves(int width, int height, bool anyHeight) {
    // Shelves are tried in order, and the first fit wins. With `anyHeight` false, a height of 10
    // accepts shelves of 10 to 17 (10 + 5 + 2).
    for (Shelf& shelf : m_shelves) {
        // A shelf much taller than the rectangle would waste its height; such shelves are taken
        // only when nothing else is left.
        if (shelf.height < height || (!anyHeight && shelf.height > height + height / 2 + 2)) {
            continue;
        }
        for (auto gap = shelf.gaps.begin(); gap != shelf.gaps.end(); ++gap) {
            if (gap->width >= width) {
                const PackedRect rect{gap->x, shelf.y, width, height};
                gap->x += width;
                gap->width -= width;
                if (gap->width == 0) {
                    // The method returns at once, so the erased iterator is never advanced.
                    shelf.gaps.erase(gap);
                }
                return rect;
            }
        }
        if (shelf.end + width <= m_size) {
            const PackedRect rect{shelf.end, shelf.y, width, height};
            shelf.end += width;
            return rect;
        }
    }
    return std::nullopt;
}

std::optional<PackedRect> ShelfPacker::place(int width, int height) {
    // Sizes of zero or less, or larger than the square, never touch the shelves.
    if (width <= 0 || height <= 0 || width > m_size || height > m_size) {
        return std::nullopt;
    }
    std::optional<PackedRect> rect = placeOnShelves(width, height, false);
    if (!rect && m_bottom + height <= m_size) {
        // A new shelf takes the rectangle's height, with its first rectangle at x 0, so `end`
        // starts at `width`.
        m_shelves.push_back(Shelf{m_bottom, height, width, {}});
        rect = PackedRect{0, m_bottom, width, height};
        m_bottom += height;
    }
    if (!rect) {
        rect = placeOnShelves(width, height, true);
    }
    if (rect) {
        ++m_placed;
    }
    return rect;
}

void ShelfPacker::release(const PackedRect& rect) {
    // A shelf is found by its y alone.
    auto shelf = std::find_if(m_shelves.begin(), m_shelves.end(), [&](const Shelf& s) { return s.y == rect.y; });
    if (shelf == m_shelves.end() || m_placed == 0) {
        return;
    }
    if (--m_placed == 0) {
        m_shelves.clear();
        m_bottom = 0;
        return;
    }
    std::vector<Gap>& gaps = shelf->gaps;
    gaps.push_back(Gap{rect.x, rect.width});
    std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.x < b.x; });
    std::vector<Gap> merged;
    for (const Gap& gap : gaps) {
        // Only gaps that touch are merged: {0, 4} and {4, 6} become {0, 10}.
        if (!merged.empty() && merged.back().x + merged.back().width == gap.x) {
            merged.back().width += gap.width;
        } else {
            merged.push_back(gap);
        }
    }
    // A gap reaching the shelf's unused part joins it.
    if (!merged.empty() && merged.back().x + merged.back().width == shelf->end) {
        shelf->end = merged.back().x;
        merged.pop_back();
    }
    gaps = std::move(merged);
    // Empty shelves at the bottom give their height back.
    while (!m_shelves.empty() && m_shelves.back().end == 0) {
        m_bottom = m_shelves.back().y;
        m_shelves.pop_back();
    }
}

}  // namespace tavix
