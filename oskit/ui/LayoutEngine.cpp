#include "oskit/ui/LayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "oskit/ui/ConstraintSolver.h"
#include "oskit/ui/View.h"

namespace oskit::ui {

namespace {

using Expression = ConstraintSolver::Expression;

// Weights of the priorities below required: far enough apart that a stronger one wins outright.
double weight(double priority) {
    return std::pow(10.0, std::clamp(priority, 0.0, 999.0) / 100.0);
}

// What size constraints without a priority of their own get: below every edge.
constexpr double kSizePriority = 999;
constexpr double kPlacementPriority = 0;
// UILayoutPriorityFittingSizeLevel: how hard a fitting size pulls the root's height in.
constexpr double kFittingPriority = 50;

bool isSizeAttribute(LayoutAttribute a) {
    return a == LayoutAttribute::Width || a == LayoutAttribute::Height;
}

void collectViews(const View& view, std::vector<const View*>& out) {
    out.push_back(&view);
    for (const ViewPtr& s : view.subviews()) {
        collectViews(*s, out);
    }
}

class Builder {
public:
    // With `heightBefore`, the root's height is the unknown; it was that high before the fitting
    // began (which is what the views around it were laid out for).
    Builder(View& root, std::optional<double> heightBefore) : m_root(root), m_heightBefore(heightBefore) {
        if (heightBefore) {
            m_rootHeight = m_solver.addVariable();
        }
    }
    // The root's height when the solve looks for it (fitting), else absent.
    const std::optional<ConstraintSolver::Variable>& rootHeight() const { return m_rootHeight; }

    // The solver variables of a placed view: its frame in its superview.
    struct Frame {
        ConstraintSolver::Variable left, top, width, height;
    };

    bool placed(const View* v) const { return m_frames.count(v) > 0; }

    void place(const View* v) {
        if (v != &m_root && !placed(v)) {
            m_frames[v] = Frame{m_solver.addVariable(), m_solver.addVariable(), m_solver.addVariable(),
                                m_solver.addVariable()};
        }
    }

    // x or y of `v`'s frame origin in the root's coordinates, added to `e` times `k`.
    void addOrigin(const View* v, bool horizontal, double k, Expression& e) const {
        for (const View* at = v; at && at != &m_root; at = at->superview()) {
            auto f = m_frames.find(at);
            if (f != m_frames.end()) {
                e.terms.push_back({horizontal ? f->second.left : f->second.top, k});
            } else {
                const Rect frame = at->frame();
                e.constant += k * (horizontal ? frame.origin.x : frame.origin.y);
            }
            // Into the coordinates of the superview's superview.
            if (const View* parent = at->superview(); parent && parent != &m_root) {
                e.constant -= k * (horizontal ? parent->bounds().origin.x : parent->bounds().origin.y);
            }
        }
    }

    void addSize(const View* v, bool horizontal, double k, Expression& e) const {
        auto f = m_frames.find(v);
        if (f != m_frames.end()) {
            e.terms.push_back({horizontal ? f->second.width : f->second.height, k});
        } else {
            const Size size = v->bounds().size;
            e.constant += k * (horizontal ? size.width : size.height);
        }
    }

    // k · (v.attribute) added to `e`.
    void addAttribute(const View* v, LayoutAttribute a, double k, Expression& e) const {
        const bool horizontal = a == LayoutAttribute::Left || a == LayoutAttribute::Right ||
                                a == LayoutAttribute::Width || a == LayoutAttribute::CenterX;
        if (v != &m_root && m_root.isDescendantOf(*v)) {
            addEnclosing(v, a, horizontal, k, e);
            return;
        }
        if (v == &m_root) {
            const Rect& b = m_root.bounds();
            const double origin = horizontal ? b.origin.x : b.origin.y;
            double size = horizontal ? b.size.width : b.size.height;
            if (!horizontal && m_rootHeight) {
                // The height is the unknown: the terms that use it name the variable.
                const double share = a == LayoutAttribute::CenterY ? 0.5 : 1.0;
                if (a != LayoutAttribute::Top) {
                    e.terms.push_back({*m_rootHeight, k * share});
                }
                size = 0;
            }
            switch (a) {
                case LayoutAttribute::Left:
                case LayoutAttribute::Top:
                    e.constant += k * origin;
                    break;
                case LayoutAttribute::Right:
                case LayoutAttribute::Bottom:
                    e.constant += k * (origin + size);
                    break;
                case LayoutAttribute::CenterX:
                case LayoutAttribute::CenterY:
                    e.constant += k * (origin + size / 2);
                    break;
                case LayoutAttribute::Width:
                case LayoutAttribute::Height:
                    e.constant += k * size;
                    break;
            }
            return;
        }
        switch (a) {
            case LayoutAttribute::Left:
            case LayoutAttribute::Top:
                addOrigin(v, horizontal, k, e);
                break;
            case LayoutAttribute::Right:
            case LayoutAttribute::Bottom:
                addOrigin(v, horizontal, k, e);
                addSize(v, horizontal, k, e);
                break;
            case LayoutAttribute::CenterX:
            case LayoutAttribute::CenterY:
                addOrigin(v, horizontal, k, e);
                addSize(v, horizontal, k / 2, e);
                break;
            case LayoutAttribute::Width:
            case LayoutAttribute::Height:
                addSize(v, horizontal, k, e);
                break;
        }
    }

    // An attribute of a view that holds the root (a cell around the content view being measured):
    // fixed where the root is, except that its bottom keeps its distance from the root's bottom
    // when the root's height is the unknown, as a cell grows with its content.
    void addEnclosing(const View* v, LayoutAttribute a, bool horizontal, double k, Expression& e) const {
        // v's bounds in the root's coordinates.
        Rect r = v->bounds();
        for (const View* at = &m_root; at && at != v; at = at->superview()) {
            const Rect frame = at->frame();
            const Rect inner = at->bounds();
            r.origin.x += inner.origin.x - frame.origin.x;
            r.origin.y += inner.origin.y - frame.origin.y;
        }
        if (horizontal || !m_rootHeight) {
            const double start = horizontal ? r.origin.x : r.origin.y;
            const double size = horizontal ? r.size.width : r.size.height;
            const double at = a == LayoutAttribute::Left || a == LayoutAttribute::Top          ? start
                              : a == LayoutAttribute::Right || a == LayoutAttribute::Bottom    ? start + size
                              : a == LayoutAttribute::CenterX || a == LayoutAttribute::CenterY ? start + size / 2
                                                                                               : size;
            e.constant += k * at;
            return;
        }
        const Rect& root = m_root.bounds();
        // bottom = the root's bottom (origin + H) + the gap below it before the fitting began.
        const double below = r.maxY() - (root.origin.y + m_heightBefore.value_or(root.size.height));
        const double share = a == LayoutAttribute::Top ? 0.0 : a == LayoutAttribute::CenterY ? 0.5 : 1.0;
        const double fixed = a == LayoutAttribute::Height ? -r.origin.y : a == LayoutAttribute::Top ? r.origin.y
                             : a == LayoutAttribute::CenterY ? r.origin.y / 2 : 0.0;
        if (share > 0) {
            e.terms.push_back({*m_rootHeight, k * share});
            e.constant += k * share * (root.origin.y + below);
        }
        e.constant += k * fixed;
    }

    void add(const Expression& e, LayoutRelation relation, double priority, const LayoutConstraint* source) {
        const auto r = relation == LayoutRelation::Equal         ? ConstraintSolver::Relation::Equal
                       : relation == LayoutRelation::LessOrEqual ? ConstraintSolver::Relation::LessOrEqual
                                                                 : ConstraintSolver::Relation::GreaterOrEqual;
        const double strength =
            priority >= LayoutPriority::Required ? ConstraintSolver::kRequired : weight(priority);
        if (m_solver.addConstraint(e, r, strength)) {
            return;
        }
        if (source) {
            std::fprintf(
                stderr,
                "oskit::ui::LayoutEngine: a required constraint contradicts the others and gives way "
                "(attribute %d of a %s view)\n",
                static_cast<int>(source->firstAttribute()), typeid(*source->firstView()).name());
        }
        m_solver.addConstraint(e, r, weight(kSizePriority));
    }

    ConstraintSolver& solver() { return m_solver; }
    const std::map<const View*, Frame>& frames() const { return m_frames; }

private:
    View& m_root;
    std::optional<double> m_heightBefore;
    std::optional<ConstraintSolver::Variable> m_rootHeight;
    ConstraintSolver m_solver;
    std::map<const View*, Frame> m_frames;
};

}  // namespace

bool LayoutEngine::hasConstraints(const View& root) {
    if (!root.layoutConstraints().empty()) {
        return true;
    }
    for (const ViewPtr& s : root.subviews()) {
        if (hasConstraints(*s)) {
            return true;
        }
    }
    return false;
}

namespace {

// Solves the tree under `root`; with `height`, the root's height is solved for too and stored there
// (`heightBefore`: the root's height before the fitting changed it).
bool solveTree(View& root, double* height, double heightBefore = 0) {
    std::vector<const View*> views;
    collectViews(root, views);
    std::vector<const LayoutConstraint*> constraints;
    Builder builder(root, height ? std::optional<double>(heightBefore) : std::nullopt);
    // A subtree measured on its own (a cell's content view) still hangs from the views around it.
    auto reaches = [&root](const View* other) {
        return other && (other->isDescendantOf(root) || root.isDescendantOf(*other));
    };
    for (const View* v : views) {
        if (!v->translatesAutoresizingMaskIntoConstraints()) {
            builder.place(v);
        }
        for (const LayoutConstraintPtr& c : v->layoutConstraints()) {
            if (c->hasSecondView() && !reaches(c->secondView())) {
                continue;  // the other view is gone or in another tree
            }
            constraints.push_back(c.get());
        }
    }
    for (const View* above = root.superview(); above; above = above->superview()) {
        for (const LayoutConstraintPtr& c : above->layoutConstraints()) {
            const View* second = c->secondView();
            if (second && second != &root && second->isDescendantOf(root)) {
                constraints.push_back(c.get());
            }
        }
    }
    if (builder.frames().empty()) {
        if (height) {
            *height = 0;
        }
        return false;
    }
    auto priorityOf = [](const LayoutConstraint* c) {
        if (c->hasExplicitPriority()) {
            return c->priority();
        }
        return isSizeAttribute(c->firstAttribute()) ? kSizePriority : LayoutPriority::Required;
    };
    std::stable_sort(
        constraints.begin(), constraints.end(),
        [&](const LayoutConstraint* a, const LayoutConstraint* b) { return priorityOf(a) > priorityOf(b); });
    for (const LayoutConstraint* c : constraints) {
        Expression e;
        builder.addAttribute(c->firstView(), c->firstAttribute(), 1.0, e);
        if (const View* second = c->secondView()) {
            builder.addAttribute(second, c->secondAttribute(), -c->multiplier(), e);
        }
        e.constant -= c->constant();
        builder.add(e, c->relation(), priorityOf(c), c);
    }
    // Content sizes, then where nothing else places a view.
    for (const auto& [view, frame] : builder.frames()) {
        const Size intrinsic = view->intrinsicContentSize();
        const ConstraintSolver::Variable sizes[] = {frame.width, frame.height};
        const double values[] = {intrinsic.width, intrinsic.height};
        for (int i = 0; i < 2; ++i) {
            if (values[i] < 0) {
                continue;
            }
            Expression e{{{sizes[i], 1.0}}, -values[i]};
            builder.add(e, LayoutRelation::GreaterOrEqual, LayoutPriority::High, nullptr);
            builder.add(e, LayoutRelation::LessOrEqual, LayoutPriority::Low, nullptr);
        }
    }
    for (const auto& [view, frame] : builder.frames()) {
        // Only an axis that none of the view's own constraints places falls to the corner: a
        // placement wish on a placed axis would pull the views it hangs from.
        bool placesX = false, placesY = false;
        for (const LayoutConstraintPtr& c : view->layoutConstraints()) {
            const LayoutAttribute a = c->firstAttribute();
            placesX = placesX || a == LayoutAttribute::Left || a == LayoutAttribute::Right ||
                      a == LayoutAttribute::CenterX;
            placesY = placesY || a == LayoutAttribute::Top || a == LayoutAttribute::Bottom ||
                      a == LayoutAttribute::CenterY;
        }
        std::vector<ConstraintSolver::Variable> rest{frame.width, frame.height};
        if (!placesX) {
            rest.push_back(frame.left);
        }
        if (!placesY) {
            rest.push_back(frame.top);
        }
        for (ConstraintSolver::Variable v : rest) {
            builder.add(Expression{{{v, 1.0}}, 0}, LayoutRelation::Equal, kPlacementPriority, nullptr);
        }
    }
    if (const auto& rootHeight = builder.rootHeight()) {
        // Fitting: as small as the rest allows, weaker than any content size.
        builder.add(Expression{{{*rootHeight, 1.0}}, 0}, LayoutRelation::Equal, kFittingPriority, nullptr);
        builder.add(Expression{{{*rootHeight, 1.0}}, 0}, LayoutRelation::GreaterOrEqual,
                    LayoutPriority::Required, nullptr);
    }
    // Away from the last bits of floating-point noise, so that equal layouts give equal frames.
    auto clean = [](double x) { return std::round(x * 1024.0) / 1024.0; };
    if (const auto& rootHeight = builder.rootHeight()) {
        *height = clean(builder.solver().value(*rootHeight));
    }
    bool changed = false;
    for (const auto& [view, frame] : builder.frames()) {
        ConstraintSolver& s = builder.solver();
        const Rect r(clean(s.value(frame.left)), clean(s.value(frame.top)),
                     std::max(0.0, clean(s.value(frame.width))), std::max(0.0, clean(s.value(frame.height))));
        View* target = const_cast<View*>(view);
        if (target->frame() != r) {
            target->setFrame(r);
            changed = true;
        }
    }
    return changed;
}

}  // namespace

bool LayoutEngine::solve(View& root) {
    return solveTree(root, nullptr);
}

double LayoutEngine::fittingHeight(View& root, double width) {
    const Rect frame = root.frame();
    root.setFrame(Rect(frame.origin, {width, frame.size.height}));
    double height = 0;
    for (int round = 0; round < 3; ++round) {
        const double before = root.frame().size.height;
        const bool moved = solveTree(root, &height, frame.size.height);
        root.setFrame(Rect(frame.origin, {width, height}));
        root.layoutIfNeeded();
        if (!moved && height == before) {
            break;
        }
    }
    return height;
}

}  // namespace oskit::ui
