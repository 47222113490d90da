#pragma once

namespace oskit::ui {

class View;

// Solves the layout constraints of a view tree and places the views they govern (the views whose
// translatesAutoresizingMaskIntoConstraints is off); every other view keeps its frame and is a
// fixed point for them. All attributes are expressed in the tree top's coordinates, through the
// frames and bounds origins of the views between (transforms are not taken into account).
//
// Where constraints compete: required edges and centres win over sizes (a size constraint without
// a priority of its own is held just below required), then content sizes (resisting squeezing at
// 750, hugging at 250), and last, weakest of all, a view nothing places sits at its superview's
// top-left corner with a size of 0. A required constraint that contradicts the ones before it is
// logged and held just below required too. Duplicates are harmless.
class LayoutEngine {
public:
    // Whether any view of the tree under `root` holds an active constraint.
    static bool hasConstraints(const View& root);
    // Solves and sets the frames; returns whether a frame changed.
    static bool solve(View& root);
    // The smallest height the constraints under `root` allow at `width` (systemLayoutSizeFitting
    // with the fitting priority for the height): the root's bottom is free, pulled up more weakly
    // than anything else but the placement of unplaced views. Leaves `root` at width x that height
    // with its subtree laid out. Content that depends on widths (wrapping labels) settles in a few
    // rounds.
    static double fittingHeight(View& root, double width);
};

}  // namespace oskit::ui
