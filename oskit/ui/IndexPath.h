#pragma once

#include <compare>

namespace oskit::ui {

// A row (or item) of a section of a table or collection view (NSIndexPath with two indexes).
struct IndexPath {
    int section = 0;
    int row = 0;
    int item() const { return row; }
    auto operator<=>(const IndexPath&) const = default;
};

}  // namespace oskit::ui
