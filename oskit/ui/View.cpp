/*
 * Implements the base view. Geometry is stored as bounds, centre, anchor point and transform, and
 * frame and all coordinate conversions are derived from these. Subviews are held by shared
 * pointers and point back through raw superview pointers. Appearance setters clamp their input and
 * mark the window changed, and layout passes combine layoutSubviews with the constraint solver.
 * Moving a view between trees calls didMoveToSuperview and then notifyMovedToWindow down the
 * subtree. Hit testing, gesture-recognizer ownership and first-responder helpers sit on top of the
 * tree.
 */
#include "oskit/ui/View.h"

#include <algorithm>

#include "oskit/ui/GestureRecognizer.h"
#include "oskit/ui/LayoutEngine.h"
#include "oskit/ui/ViewAnimations.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

// A touch's location is in top-of-tree coordinates, so it converts from null.
Point ViewTouch::locationIn(const View& v) const {
    return v.convertPointFrom(location, nullptr);
}

View::View() = default;

View::View(Rect frame) {
    setFrame(frame);
}

// Subviews and recognizers may outlive this view through other shared pointers, so their back
// pointers are cleared here.
View::~View() {
    for (auto& subview : m_subviews) {
        subview->m_superview = nullptr;
    }
    for (auto& recognizer : m_recognizers) {
        recognizer->m_view = nullptr;
    }
}

// --- geometry

AffineTransform View::layerToSuperview() const {
    // Example: size 100x50, anchor (0.5, 0.5), identity transform and centre (200, 100) map the
    // local (0, 0) to (-50, -25) and then to (150, 75).
    const Size& size = m_bounds.size;
    return AffineTransform::translation(-m_anchor.x * size.width, -m_anchor.y * size.height)
        .then(m_transform)
        .then(AffineTransform::translation(m_center.x, m_center.y));
}

AffineTransform View::toSuperview() const {
    // The bounds origin is subtracted first, so moving it shifts the content inside the view
    // without moving the view.
    return AffineTransform::translation(-m_bounds.origin.x, -m_bounds.origin.y).then(layerToSuperview());
}

// The layer rect is mapped into superview space; with an identity transform this is the centre
// minus anchor times size.
Rect View::frame() const {
    return applyToRect(layerToSuperview(), Rect(0, 0, m_bounds.size.width, m_bounds.size.height));
}

// willChange runs even when nothing changes. The bounds origin is kept. Example: frame (10, 20,
// 100, 50) with anchor (0.5, 0.5) gives centre (60, 45).
void View::setFrame(const Rect& frame) {
    willChange(AnimatedProperty::Bounds);
    willChange(AnimatedProperty::Center);
    const Point center{frame.origin.x + m_anchor.x * frame.size.width,
                       frame.origin.y + m_anchor.y * frame.size.height};
    if (frame.size == m_bounds.size && center == m_center) {
        return;
    }
    // Only a new size lays the subviews out again, as in UIKit.
    if (frame.size != m_bounds.size) {
        setNeedsLayout();
    }
    m_bounds.size = frame.size;
    m_center = center;
    setNeedsDisplay();
}

// Unlike setFrame, this also replaces the bounds origin; only a size change requests layout.
void View::setBounds(const Rect& bounds) {
    willChange(AnimatedProperty::Bounds);
    if (bounds.size != m_bounds.size) {
        setNeedsLayout();
    }
    m_bounds = bounds;
    setNeedsDisplay();
}

void View::setCenter(Point center) {
    willChange(AnimatedProperty::Center);
    m_center = center;
    setNeedsDisplay();
}

// The centre is not moved, so changing the anchor shifts the frame.
void View::setAnchorPoint(Point anchor) {
    m_anchor = anchor;
    setNeedsDisplay();
}

void View::setTransform(const AffineTransform& transform) {
    willChange(AnimatedProperty::Transform);
    m_transform = transform;
    setNeedsDisplay();
}

Point View::convertToSuperview(Point p) const {
    return toSuperview().apply(p);
}
Point View::convertFromSuperview(Point p) const {
    // The transform is rebuilt and inverted on every call.
    return toSuperview().inverted().apply(p);
}

namespace {

// This view's space to the top of its tree.
AffineTransform toTop(const View& view) {
    // The loop stops at the view without a superview, so the result is in the root's own
    // coordinates, and a root gets the identity.
    AffineTransform t;
    for (const View* v = &view; v->superview(); v = v->superview()) {
        t = t.then(AffineTransform::translation(-v->bounds().origin.x, -v->bounds().origin.y)
                       .then(AffineTransform::translation(-v->anchorPoint().x * v->bounds().size.width,
                                                          -v->anchorPoint().y * v->bounds().size.height))
                       .then(v->transform())
                       .then(AffineTransform::translation(v->center().x, v->center().y)));
    }
    return t;
}

}  // namespace

Point View::convertPoint(Point p, const View* other) const {
    const Point top = toTop(*this).apply(p);
    // A null other means the root's coordinates.
    return other ? toTop(*other).inverted().apply(top) : top;
}

Point View::convertPointFrom(Point p, const View* other) const {
    const Point top = other ? toTop(*other).apply(p) : p;
    return toTop(*this).inverted().apply(top);
}

Rect View::convertRect(const Rect& r, const View* other) const {
    AffineTransform t = toTop(*this);
    if (other) {
        t = t.then(toTop(*other).inverted());
    }
    return applyToRect(t, r);
}

// --- tree

void View::addSubview(std::shared_ptr<View> view) {
    // Appending is inserting at the end.
    insertSubview(std::move(view), m_subviews.size());
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
    // A null view, the view itself or one of its ancestors is refused, which keeps the tree free
    // of cycles.
    if (!view || view.get() == this || isDescendantOf(*view)) {
        return;
    }
    // The window is captured before detaching, so notifyMovedToWindow can tell whether it changed.
    Window* before = view->window();
    // An existing child is only reordered, with no move notifications, and the index counts
    // positions after its removal: [a, b, c] with a at 3 erases to [b, c], clamps to 2 and gives
    // [b, c, a].
    if (view->m_superview == this) {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        m_subviews.erase(it);
        m_subviews.insert(m_subviews.begin() + std::min(index, m_subviews.size()), view);
        setNeedsDisplay();
        return;
    }
    if (view->m_superview) {
        view->detachFromSuperview();
    }
    // An out-of-range index is clamped, so a new child lands at the end.
    m_subviews.insert(m_subviews.begin() + std::min(index, m_subviews.size()), view);
    view->m_superview = this;
    view->didMoveToSuperview();
    view->notifyMovedToWindow(before);
    setNeedsDisplay();
}

void View::bringSubviewToFront(View& view) {
    if (view.m_superview == this) {
        insertSubview(view.shared_from_this(), m_subviews.size());
    }
}

void View::sendSubviewToBack(View& view) {
    if (view.m_superview == this) {
        insertSubview(view.shared_from_this(), 0);
    }
}

// Requires a superview. Both callers hold a reference to this view, since erasing the parent's
// entry may drop the last one.
void View::detachFromSuperview() {
    View* parent = m_superview;
    auto it = std::find_if(parent->m_subviews.begin(), parent->m_subviews.end(),
                           [this](const ViewPtr& v) { return v.get() == this; });
    m_superview = nullptr;
    parent->setNeedsDisplay();
    if (it != parent->m_subviews.end()) {
        parent->m_subviews.erase(it);
    }
}

void View::removeFromSuperview() {
    if (!m_superview) {
        return;
    }
    const ViewPtr keep = shared_from_this();  // the superview may hold the last reference
    Window* before = window();
    // A first responder inside the leaving subtree resigns while it is still in the window.
    if (before && before->firstResponder() && before->firstResponder()->isDescendantOf(*this)) {
        before->firstResponder()->resignFirstResponder();
        // The responder's end-of-editing handlers may have removed this view already.
        if (!m_superview) {
            return;
        }
    }
    detachFromSuperview();
    didMoveToSuperview();
    notifyMovedToWindow(before);
}

void View::notifyMovedToWindow(Window* before) {
    // Each view in the subtree compares its window with the same previous window, and only a real
    // change is reported. Subviews are copied because the callbacks may change them.
    if (window() == before) {
        return;
    }
    didMoveToWindow();
    for (const ViewPtr& subview : std::vector<ViewPtr>(m_subviews)) {
        subview->notifyMovedToWindow(before);
    }
}

bool View::isDescendantOf(const View& ancestor) const {
    // The loop starts at the view itself, so a view counts as its own descendant.
    for (const View* v = this; v; v = v->m_superview) {
        if (v == &ancestor) {
            return true;
        }
    }
    return false;
}

std::weak_ptr<View> View::lifetimeReference() const {
    if (!m_lifetime) {
        m_lifetime = std::make_shared<const bool>(true);
    }
    // The aliasing pointer shares ownership only with the bool member, so the weak reference
    // expires when the view is destroyed. A locked pointer keeps the bool alive but not the view.
    return std::shared_ptr<View>(m_lifetime, const_cast<View*>(this));
}

Window* View::window() const {
    const View* top = this;
    while (top->m_superview) {
        top = top->m_superview;
    }
    // The result is null when the root is not a window.
    return const_cast<View*>(top)->asWindow();
}

View* View::viewWithTag(int tag) {
    // The search is depth-first with this view first and earlier subviews before later ones; the
    // first match wins.
    if (m_tag == tag) {
        return this;
    }
    for (const ViewPtr& subview : m_subviews) {
        if (View* found = subview->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

// --- appearance

void View::setHidden(bool hidden) {
    m_hidden = hidden;
    setNeedsDisplay();
}

void View::setAlpha(double alpha) {
    willChange(AnimatedProperty::Alpha);
    // Out-of-range values are clamped, so 1.5 becomes 1 and -0.2 becomes 0.
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    setNeedsDisplay();
}

void View::setBackgroundColor(const Color& color) {
    willChange(AnimatedProperty::BackgroundColor);
    m_background = color;
    setNeedsDisplay();
}

void View::setClipsToBounds(bool clips) {
    m_clips = clips;
    setNeedsDisplay();
}

void View::setCornerRadius(double radius) {
    m_cornerRadius = std::max(0.0, radius);
    setNeedsDisplay();
}

void View::setMaskedCorners(Corners corners) {
    // Only bits that are part of Corner::All are kept.
    m_corners = corners & Corner::All;
    setNeedsDisplay();
}

void View::setShadow(const Color& color, double opacity, double radius, Size offset) {
    m_shadowColor = color;
    m_shadowOpacity = std::clamp(opacity, 0.0, 1.0);
    m_shadowRadius = std::max(0.0, radius);
    m_shadowOffset = offset;
    setNeedsDisplay();
}

void View::setBorder(double width, const Color& color) {
    m_borderWidth = std::max(0.0, width);
    m_borderColor = color;
    setNeedsDisplay();
}

void View::setContents(ImagePtr image) {
    m_contents = std::move(image);
    setNeedsDisplay();
}

void View::setContentMode(ContentMode mode) {
    m_contentMode = mode;
    setNeedsDisplay();
}

void View::setNeedsDisplay() {
    // Outside a window this does nothing; only the flag set by setNeedsLayout persists.
    if (Window* w = window()) {
        w->markChanged();
    }
}

void View::setNeedsLayout() {
    m_needsLayout = true;
    setNeedsDisplay();
}

void View::layoutSubtree() {
    // The flag is cleared before layoutSubviews, so a layout request made during it stays set for
    // the next pass instead of rerunning now. Subviews are copied because layouts may add or
    // remove them.
    if (m_needsLayout) {
        m_needsLayout = false;
        layoutSubviews();
    }
    for (const ViewPtr& subview : std::vector<ViewPtr>(m_subviews)) {
        subview->layoutSubtree();
    }
}

void View::layoutIfNeeded() {
    // Only the outermost call solves: layouts that ask for a layout inside it are part of its pass.
    static int depth = 0;
    if (depth > 0) {
        layoutSubtree();
        return;
    }
    ++depth;
    View* top = this;
    while (top->m_superview) {
        top = top->m_superview;
    }
    // Constraints are searched and solved from the root, even when the call starts lower in the
    // tree.
    if (LayoutEngine::hasConstraints(*top)) {
        LayoutEngine::solve(*top);
    }
    layoutSubtree();
    // The layouts may have placed or sized the views the constraints refer to (a table's cells),
    // and content sizes may depend on the widths just given; settles in a few rounds.
    for (int round = 0; round < 3 && LayoutEngine::hasConstraints(*top); ++round) {
        // At most three extra solve-and-layout rounds run, and the rounds end as soon as solve
        // returns false.
        if (!LayoutEngine::solve(*top)) {
            break;
        }
        layoutSubtree();
    }
    --depth;
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
    m_translatesMask = translates;
    setNeedsLayout();
}

void View::addConstraint(LayoutConstraintPtr constraint) {
    // Only a constraint whose first view is this one and that is not active yet is taken, so
    // adding the same one twice does nothing.
    if (!constraint || constraint->m_first != this || constraint->m_active) {
        return;
    }
    constraint->m_active = true;
    m_layoutConstraints.push_back(std::move(constraint));
    setNeedsLayout();
}

void View::removeConstraint(const LayoutConstraint& constraint) {
    auto it = std::find_if(m_layoutConstraints.begin(), m_layoutConstraints.end(),
                           [&](const LayoutConstraintPtr& c) { return c.get() == &constraint; });
    if (it != m_layoutConstraints.end()) {
        (*it)->m_active = false;
        m_layoutConstraints.erase(it);
        setNeedsLayout();
    }
}

std::vector<LayoutConstraintPtr> View::makeConstraints(const std::function<void(ConstraintMaker&)>& block) {
    // Mask translation is turned off first, so the constraints the block makes are not mixed with
    // autoresizing.
    setTranslatesAutoresizingMaskIntoConstraints(false);
    ConstraintMaker maker(*this);
    block(maker);
    return maker.constraints();
}

std::vector<LayoutConstraintPtr> View::remakeConstraints(const std::function<void(ConstraintMaker&)>& block) {
    // Everything this view held is deactivated before the block runs again.
    for (const LayoutConstraintPtr& c : m_layoutConstraints) {
        c->m_active = false;
    }
    m_layoutConstraints.clear();
    return makeConstraints(block);
}

std::vector<LayoutConstraintPtr> View::updateConstraints(const std::function<void(ConstraintMaker&)>& block) {
    // Only constraints that existed before the block are candidates. For a match on attributes,
    // relation and second view, the old constraint takes the new constant and is returned, and the
    // newly made one is removed. Unmatched new constraints are returned as they are.
    const std::size_t before = m_layoutConstraints.size();
    std::vector<LayoutConstraintPtr> made = makeConstraints(block);
    std::vector<LayoutConstraintPtr> result;
    for (const LayoutConstraintPtr& c : made) {
        auto match = std::find_if(
            m_layoutConstraints.begin(), m_layoutConstraints.begin() + static_cast<std::ptrdiff_t>(before),
            [&](const LayoutConstraintPtr& old) {
                return old->firstAttribute() == c->firstAttribute() && old->relation() == c->relation() &&
                       old->secondView() == c->secondView() && old->secondAttribute() == c->secondAttribute();
            });
        if (match == m_layoutConstraints.begin() + static_cast<std::ptrdiff_t>(before)) {
            result.push_back(c);
            continue;
        }
        (*match)->setConstant(c->constant());
        result.push_back(*match);
        removeConstraint(*c);
    }
    return result;
}

void View::sizeToFit() {
    // The frame origin is kept while setFrame recomputes the centre from the fitted size and the
    // anchor.
    const Size fitted = sizeThatFits(m_bounds.size);
    const Rect f = frame();
    setFrame(Rect(f.origin, fitted));
}

// --- input

View* View::hitTest(Point p) {
    // Hidden, non-interactive or nearly transparent views (alpha below 0.01), points outside the
    // view and views whose animations block interaction all hide the whole subtree. p is in this
    // view's bounds coordinates.
    if (m_hidden || !m_interaction || m_alpha < 0.01 || !pointInside(p) ||
        (m_animations && m_animations->blocksInteraction())) {
        return nullptr;
    }
    // Subviews are tried last to first, so the front-most one gets the point, and each converts p
    // into its own space.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        const ViewPtr& subview = *it;
        if (View* hit = subview->hitTest(subview->convertFromSuperview(p))) {
            return hit;
        }
    }
    return this;
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) {
        return;
    }
    // A recognizer moves from its old view instead of being shared.
    if (recognizer->m_view) {
        recognizer->m_view->removeGestureRecognizer(*recognizer);
    }
    recognizer->m_view = this;
    m_recognizers.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(GestureRecognizer& recognizer) {
    auto it = std::find_if(m_recognizers.begin(), m_recognizers.end(),
                           [&](const auto& r) { return r.get() == &recognizer; });
    if (it != m_recognizers.end()) {
        (*it)->m_view = nullptr;
        m_recognizers.erase(it);
    }
}

bool View::becomeFirstResponder() {
    Window* w = window();
    // A view outside a window can never become first responder.
    if (!w || !canBecomeFirstResponder()) {
        return false;
    }
    return w->makeFirstResponder(this);
}

bool View::resignFirstResponder() {
    Window* w = window();
    // Resigning counts as success when this view is not the first responder.
    if (!w || w->firstResponder() != this) {
        return true;
    }
    return w->makeFirstResponder(nullptr);
}

bool View::isFirstResponder() const {
    Window* w = window();
    return w && w->firstResponder() == this;
}

bool View::endEditing() {
    Window* w = window();
    // This reports true when no first responder lies in this subtree; otherwise it returns the
    // result of that responder's resignation.
    if (!w || !w->firstResponder() || !w->firstResponder()->isDescendantOf(*this)) {
        return true;
    }
    return w->firstResponder()->resignFirstResponder();
}

}  // namespace oskit::ui
