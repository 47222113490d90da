#pragma once

#include <optional>
#include <vector>

namespace tavix {

// A rectangle of a packer's square.
struct PackedRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Places rectangles in a square in shelves (rows of a fixed height, filled left to right) and
// takes them back: a released rectangle leaves a gap in its shelf that later ones of the shelf's
// height reuse, the last shelf goes when it empties, and the whole square starts afresh when the
// last rectangle goes. Rectangles that change often and keep their size (a score, a timer)
// so keep reusing the same places.
class ShelfPacker {
public:
    explicit ShelfPacker(int size) : m_size(size) {}

    // Where a rectangle of the size goes; none when the square has no room for it.
    std::optional<PackedRect> place(int width, int height);
    // Gives back a rectangle `place` returned.
    void release(const PackedRect& rect);
    bool empty() const { return m_placed == 0; }
    int size() const { return m_size; }

private:
    struct Gap {
        int x;
        int width;
    };
    struct Shelf {
        int y;
        int height;
        // Where the shelf's unused right part starts.
        int end;
        std::vector<Gap> gaps;
    };

    std::optional<PackedRect> placeOnShelves(int width, int height, bool anyHeight);

    int m_size;
    int m_bottom = 0;
    size_t m_placed = 0;
    std::vector<Shelf> m_shelves;
};

}  // namespace tavix
