/*
 * Lays out a row or column of arranged subviews, which it holds as weak references. Each setter
 * stores a setting and asks for layout; insert and remove edit the arranged list. layoutSubviews
 * sizes each shown view along the axis by the distribution and across it by the alignment. An
 * arranged view that is destroyed or leaves the stack is dropped by prune before insertion and
 * layout, and arrangedSubviews skips it.
 */
#include "oskit/ui/StackView.h"

#include <algorithm>

namespace oskit::ui {

void StackView::setAxis(Axis axis) {
    m_axis = axis;
    setNeedsLayout();
}

void StackView::setDistribution(Distribution distribution) {
    m_distribution = distribution;
    setNeedsLayout();
}

void StackView::setAlignment(Alignment alignment) {
    m_alignment = alignment;
    setNeedsLayout();
}

void StackView::setSpacing(double spacing) {
    m_spacing = spacing;
    setNeedsLayout();
}

void StackView::addArrangedSubview(std::shared_ptr<View> view) {
    insertArrangedSubview(std::move(view), m_arranged.size());
}

void StackView::insertArrangedSubview(std::shared_ptr<View> view, std::size_t index) {
    // A null view, or the stack itself, is ignored.
    if (!view || view.get() == this) {
        return;
    }
    prune();
    // Dropping any earlier entry first turns a repeat insert into a move, so a view is arranged at
    // most once; the index then counts the list without it.
    std::erase_if(m_arranged, [&](const std::weak_ptr<View>& w) { return w.lock() == view; });
    // A view that is already a subview keeps its place in the subview order.
    if (view->superview() != this) {
        addSubview(view);
    }
    // An index past the end appends.
    m_arranged.insert(m_arranged.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_arranged.size())),
                      view);
    setNeedsLayout();
}

void StackView::removeArrangedSubview(View& view) {
    // Only the arranged entry goes. The view stays a subview, but layout no longer sets its frame.
    std::erase_if(m_arranged, [&](const std::weak_ptr<View>& w) { return w.lock().get() == &view; });
    setNeedsLayout();
}

std::vector<std::shared_ptr<View>> StackView::arrangedSubviews() const {
    std::vector<std::shared_ptr<View>> out;
    for (const auto& weak : m_arranged) {
        auto view = weak.lock();
        // A view moved to another superview is left out even before prune drops it.
        if (view && view->superview() == this) {
            out.push_back(std::move(view));
        }
    }
    return out;
}

void StackView::prune() {
    std::erase_if(m_arranged, [&](const std::weak_ptr<View>& w) {
        auto view = w.lock();
        return !view || view->superview() != this;
    });
}

void StackView::layoutSubviews() {
    prune();
    std::vector<View*> shown;
    for (const auto& weak : m_arranged) {
        auto view = weak.lock();
        if (view && !view->isHidden()) {
            shown.push_back(view.get());
        }
    }
    if (shown.empty()) {
        return;
    }
    const bool horizontal = m_axis == Axis::Horizontal;
    const double length = horizontal ? bounds().size.width : bounds().size.height;
    const double breadth = horizontal ? bounds().size.height : bounds().size.width;
    // n shown views have n-1 gaps between them.
    const double gaps = m_spacing * static_cast<double>(shown.size() - 1);
    auto intrinsicAlong = [&](const View& v) {
        const Size s = v.intrinsicContentSize();
        return horizontal ? s.width : s.height;
    };

    // Lengths along the axis.
    std::vector<double> lengths(shown.size(), 0);
    if (m_distribution == Distribution::FillEqually) {
        std::fill(lengths.begin(), lengths.end(),
                  std::max(0.0, (length - gaps) / static_cast<double>(shown.size())));
    } else {
        double fixed = 0;
        std::size_t flexible = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const double own = intrinsicAlong(*shown[i]);
            // A negative intrinsic length marks a view with none; such views share the rest
            // equally.
            if (own >= 0) {
                lengths[i] = own;
                fixed += own;
            } else {
                lengths[i] = -1;
                ++flexible;
            }
        }
        // When fixed lengths exceed the room, flexible views get 0 and the views run past the
        // stack's end.
        const double rest = std::max(0.0, length - gaps - fixed);
        for (double& l : lengths) {
            if (l < 0) {
                l = rest / static_cast<double>(flexible);
            }
        }
        // With no flexible view, the last one takes up (or gives back) what remains, as Fill does.
        if (flexible == 0) {
            // For example, with room 300, gaps 10 and fixed 200, the last view grows by 90. With
            // fixed 350 it would shrink by 60, but never below 0.
            lengths.back() = std::max(0.0, lengths.back() + length - gaps - fixed);
        }
    }

    // Frames are in the stack's bounds coordinates, so a shifted bounds origin moves every view.
    double along = horizontal ? bounds().origin.x : bounds().origin.y;
    const double across0 = horizontal ? bounds().origin.y : bounds().origin.x;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        View& v = *shown[i];
        double size = breadth;
        double offset = 0;
        if (m_alignment != Alignment::Fill) {
            const Size own = v.intrinsicContentSize();
            const double ownAcross = horizontal ? own.height : own.width;
            // Without an intrinsic breadth, the view keeps its current breadth.
            size = ownAcross >= 0 ? ownAcross : (horizontal ? v.bounds().size.height : v.bounds().size.width);
            if (m_alignment == Alignment::Center) {
                // A view broader than the stack gets a negative offset and overhangs both sides
                // equally.
                offset = (breadth - size) / 2;
            } else if (m_alignment == Alignment::Trailing) {
                offset = breadth - size;
            }
        }
        if (horizontal) {
            v.setFrame(Rect(along, across0 + offset, lengths[i], size));
        } else {
            v.setFrame(Rect(across0 + offset, along, size, lengths[i]));
        }
        // Spacing follows every view, but the value after the last one is never used.
        along += lengths[i] + m_spacing;
    }
}

}  // namespace oskit::ui
