#pragma once

#include <memory>
#include <vector>

#include "oskit/ui/View.h"

namespace oskit::ui {

// A row or column that places its arranged subviews itself (UIStackView). Only arranged subviews
// are placed: a view added with addSubview keeps the frame it is given, as UIKit does. Hidden
// arranged subviews take no room.
class StackView : public View {
public:
    enum class Axis { Horizontal, Vertical };
    // FillEqually: every arranged view gets the same length along the axis. Fill: views with an
    // intrinsic length along the axis keep it and the others share what is left equally.
    enum class Distribution { Fill, FillEqually };
    // Across the axis: Fill stretches to the stack's breadth; the others keep each view's breadth
    // (its intrinsic one when it has one) and place it at the start, the middle or the end.
    enum class Alignment { Fill, Leading, Center, Trailing };

    using View::View;

    Axis axis() const { return m_axis; }
    void setAxis(Axis axis);
    Distribution distribution() const { return m_distribution; }
    void setDistribution(Distribution distribution);
    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment alignment);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);

    // Adds the view as a subview (on top) and as the last arranged subview.
    void addArrangedSubview(std::shared_ptr<View> view);
    void insertArrangedSubview(std::shared_ptr<View> view, std::size_t index);
    // Stops placing the view; it stays a subview (as UIKit has it).
    void removeArrangedSubview(View& view);
    // The arranged subviews still in this stack, in order (one removed from the stack by
    // removeFromSuperview is dropped).
    std::vector<std::shared_ptr<View>> arrangedSubviews() const;

protected:
    void layoutSubviews() override;

private:
    void prune();

    std::vector<std::weak_ptr<View>> m_arranged;
    Axis m_axis = Axis::Horizontal;
    Distribution m_distribution = Distribution::Fill;
    Alignment m_alignment = Alignment::Fill;
    double m_spacing = 0;
};

using StackViewPtr = std::shared_ptr<StackView>;

}  // namespace oskit::ui
