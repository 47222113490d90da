#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/Animation.h"
#include "oskit/ui/Color.h"
#include "oskit/ui/Geometry.h"
#include "oskit/ui/Image.h"
#include "oskit/ui/LayoutConstraint.h"

namespace oskit::ui {

class GLContentView;
class GestureRecognizer;
class ViewController;
class Window;
class View;
class ViewAnimations;

// How a block animation runs (UIViewAnimationOptions).
struct AnimationOptions {
    TimingFunction curve = TimingFunction::easeInOut();
    // Touches reach the animated views while they move (otherwise they are not hit-tested).
    bool allowUserInteraction = false;
    bool repeat = false;
    bool autoreverse = false;
};

// One finger on the screen (UITouch), in window points. The view is the one hit-tested when the
// touch began; it keeps getting the touch until it ends.
struct ViewTouch {
    std::int64_t id = 0;
    Point location;       // window coordinates
    Point startLocation;  // where it began, window coordinates
    double timestamp = 0;
    View* view = nullptr;
    Point locationIn(const View& view) const;
};
using TouchList = std::vector<const ViewTouch*>;

// Which corners a corner radius rounds (CACornerMask).
using Corners = unsigned;
namespace Corner {
constexpr Corners TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, All = 15;
}

// How contents and image views fit their image into their bounds.
enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

// A rectangle of the retained view tree (UIView and its CALayer in one). Geometry is kept as
// UIKit keeps it: bounds (own coordinate space), center (the anchor point's place in the
// superview), anchor point (unit coordinates of the bounds) and transform (about the anchor point);
// the frame is derived from them. Views live in shared_ptrs; a superview owns its subviews.
// Everything is on the main thread.
class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(Rect frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // --- geometry
    Rect frame() const;
    // Sets the size and the center as if the transform were the identity (UIKit leaves a frame set
    // under a transform undefined; this keeps it predictable).
    void setFrame(const Rect& frame);
    const Rect& bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds);  // keeps the center
    Point center() const { return m_center; }
    void setCenter(Point center);
    Point anchorPoint() const { return m_anchor; }
    void setAnchorPoint(Point anchor);  // keeps the center (the position), so the frame moves
    const AffineTransform& transform() const { return m_transform; }
    void setTransform(const AffineTransform& transform);

    Point convertToSuperview(Point p) const;
    Point convertFromSuperview(Point p) const;
    // Between this view's space and `other`'s (null: the window, or the top of the tree).
    Point convertPoint(Point p, const View* other) const;
    Point convertPointFrom(Point p, const View* other) const;
    Rect convertRect(const Rect& r, const View* other) const;
    // The frame in window (or top-of-tree) coordinates: the bounding box of the bounds.
    Rect frameInWindow() const { return convertRect(m_bounds, nullptr); }

    // --- tree
    View* superview() const { return m_superview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    // Adds on top; a view that is already a subview is brought to the front; a view in another
    // tree is moved.
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void bringSubviewToFront(View& view);
    void sendSubviewToBack(View& view);
    void removeFromSuperview();
    bool isDescendantOf(const View& ancestor) const;
    // A weak reference that expires when the view goes, and can be taken from its constructor on
    // (before a shared pointer owns it, where weak_from_this is still empty): a constraint a view
    // makes to itself while it is being built.
    std::weak_ptr<View> lifetimeReference() const;
    Window* window() const;
    // This view or the first descendant (depth first) with the tag.
    View* viewWithTag(int tag);

    // --- appearance
    bool isHidden() const { return m_hidden; }
    virtual void setHidden(bool hidden);
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    const Color& backgroundColor() const { return m_background; }
    void setBackgroundColor(const Color& color);
    bool clipsToBounds() const { return m_clips; }
    void setClipsToBounds(bool clips);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    Corners maskedCorners() const { return m_corners; }
    void setMaskedCorners(Corners corners);
    // A layer shadow: the layer's shape (or its contents' bounds), blurred by `radius`, moved by
    // `offset`, drawn under the view at `opacity` (0: none).
    void setShadow(const Color& color, double opacity, double radius, Size offset);
    const Color& shadowColor() const { return m_shadowColor; }
    double shadowOpacity() const { return m_shadowOpacity; }
    double shadowRadius() const { return m_shadowRadius; }
    Size shadowOffset() const { return m_shadowOffset; }
    double borderWidth() const { return m_borderWidth; }
    const Color& borderColor() const { return m_borderColor; }
    void setBorder(double width, const Color& color);
    const ImagePtr& contents() const { return m_contents; }
    void setContents(ImagePtr image);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // A name that finds the view from outside (tests, assistive tools); never shown.
    const std::string& accessibilityIdentifier() const { return m_accessibilityIdentifier; }
    void setAccessibilityIdentifier(std::string identifier) { m_accessibilityIdentifier = std::move(identifier); }

    // UIView's opaque flag (a hint about the view's own drawing; window lookups test it).
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }

    // --- layout constraints (see LayoutEngine). A view placed by constraints has
    // translatesAutoresizingMaskIntoConstraints off (making constraints for it turns it off);
    // every other view keeps the frame it is given.
    bool translatesAutoresizingMaskIntoConstraints() const { return m_translatesMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
    // The active constraints whose first view this is.
    const std::vector<LayoutConstraintPtr>& layoutConstraints() const { return m_layoutConstraints; }
    void addConstraint(LayoutConstraintPtr constraint);
    void removeConstraint(const LayoutConstraint& constraint);
    // Makes constraints for this view in one block (and turns the autoresizing translation off).
    std::vector<LayoutConstraintPtr> makeConstraints(const std::function<void(ConstraintMaker&)>& block);
    // Removes this view's constraints first.
    std::vector<LayoutConstraintPtr> remakeConstraints(const std::function<void(ConstraintMaker&)>& block);
    // A new constraint that matches an existing one (same attribute, relation and other end) only
    // changes that one's constant; the others are added.
    std::vector<LayoutConstraintPtr> updateConstraints(const std::function<void(ConstraintMaker&)>& block);
    LayoutAnchor leftAnchor() { return {this, LayoutAttribute::Left}; }
    LayoutAnchor rightAnchor() { return {this, LayoutAttribute::Right}; }
    LayoutAnchor topAnchor() { return {this, LayoutAttribute::Top}; }
    LayoutAnchor bottomAnchor() { return {this, LayoutAttribute::Bottom}; }
    LayoutAnchor widthAnchor() { return {this, LayoutAttribute::Width}; }
    LayoutAnchor heightAnchor() { return {this, LayoutAttribute::Height}; }
    LayoutAnchor centerXAnchor() { return {this, LayoutAttribute::CenterX}; }
    LayoutAnchor centerYAnchor() { return {this, LayoutAttribute::CenterY}; }
    // The size the content wants, for constraints; -1 on an axis without one.
    virtual Size intrinsicContentSize() const { return {-1, -1}; }

    // Something about the view's look changed: the screen is drawn again.
    void setNeedsDisplay();
    void setNeedsLayout();
    // Solves the constraints of the tree (when it has any) and runs layoutSubviews here and below
    // where a layout is pending, again while the layouts change what the constraints depend on.
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size size) const { return m_bounds.size; }
    void sizeToFit();

    // --- animations. A layer animation changes what the screen shows, never the view's own values;
    // one per key, a new one replacing the old (whose completion gets finished = false).
    void addAnimation(const std::string& key, Animation animation);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    const Animation* animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const;
    // What the screen shows now: the view's own values unless an animation holds one.
    Rect presentationBounds() const;
    Point presentationCenter() const;
    // The transform with an animated "transform.rotation.z" applied after it.
    AffineTransform presentationTransform() const;
    double presentationAlpha() const;
    Color presentationBackgroundColor() const;
    Rect presentationFrame() const;

    // Block animations (UIView animateWithDuration:...): the changes are made at once; each animatable
    // property they change (frame, bounds, center, transform, alpha, background colour) animates on
    // screen from what was shown to the new value, under the key of its property. The completion
    // runs once all of them ended (finished = false if one was removed or replaced), or on the next
    // turn of the run loop when nothing changed.
    static void animate(double duration, std::function<void()> changes,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, double delay, const AnimationOptions& options,
                        std::function<void()> changes, std::function<void(bool finished)> completion = {});
    static void animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
                                  const AnimationOptions& options, std::function<void()> changes,
                                  std::function<void(bool finished)> completion = {});
    // Makes the changes without animating them, even inside an animation block.
    static void performWithoutAnimation(const std::function<void()>& changes);

    // --- input
    bool isUserInteractionEnabled() const { return m_interaction; }
    void setUserInteractionEnabled(bool enabled) { m_interaction = enabled; }
    // The deepest visible, interactive view under `p` (this view's coordinates), or null.
    virtual View* hitTest(Point p);
    virtual bool pointInside(Point p) const { return m_bounds.contains(p); }
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(GestureRecognizer& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return m_recognizers;
    }

    virtual void touchesBegan(const TouchList& touches) {}
    virtual void touchesMoved(const TouchList& touches) {}
    virtual void touchesEnded(const TouchList& touches) {}
    virtual void touchesCancelled(const TouchList& touches) {}
    // The mouse wheel over `location` (this view's coordinates), in notches, positive towards the
    // end of the content. Returns whether the view scrolled; if not, its superview is asked.
    virtual bool wheelScrolled(Point location, double deltaX, double deltaY) {
        return (void)location, (void)deltaX, (void)deltaY, false;
    }

    virtual bool canBecomeFirstResponder() const { return false; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // Ends editing of the first responder in this view's subtree.
    bool endEditing();

    // The controller whose view this is (not owned), or null.
    ViewController* viewController() const { return m_controller; }

    // --- drawing: the view's own content in its bounds coordinates, over the background and
    // contents and under the subviews and the border.
    virtual void draw(cairo_t* cairo) {}
    // Whether draw() paints anything (views that override draw() say so).
    virtual bool drawsContent() const { return false; }
    // The text the view shows, for tests and accessibility ("" when none).
    virtual std::string text() const { return {}; }
    virtual Window* asWindow() { return nullptr; }
    virtual GLContentView* asGLContent() { return nullptr; }

protected:
    virtual void layoutSubviews() {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    // First-responder hooks: return false to refuse.
    virtual bool willBecomeFirstResponder() { return true; }
    virtual bool willResignFirstResponder() { return true; }
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}

private:
    friend class ViewController;
    friend class Window;
    friend class ViewAnimations;
    friend struct BlockAnimation;
    // Inside an animation block: notes the shown value of `property` before it changes.
    void willChange(AnimatedProperty property);
    void addAnimation(const std::string& key, Animation animation, bool blocksInteraction);
    void layoutSubtree();
    void detachFromSuperview();
    void notifyMovedToWindow(Window* before);
    // layer space (top-left of the bounds rectangle at 0,0) to the superview's space
    AffineTransform layerToSuperview() const;
    AffineTransform toSuperview() const;

    Rect m_bounds;
    Point m_center;
    Point m_anchor{0.5, 0.5};
    AffineTransform m_transform;

    View* m_superview = nullptr;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;
    ViewController* m_controller = nullptr;

    bool m_hidden = false;
    double m_alpha = 1;
    Color m_background = Color::clear();
    bool m_clips = false;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    Color m_borderColor = Color::black();
    ImagePtr m_contents;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    int m_tag = 0;
    std::string m_accessibilityIdentifier;
    // Made on first use; what lifetimeReference's pointers share.
    mutable std::shared_ptr<const bool> m_lifetime;
    bool m_interaction = true;
    bool m_needsLayout = true;
    std::unique_ptr<ViewAnimations> m_animations;
    bool m_opaque = true;
    Corners m_corners = Corner::All;
    Color m_shadowColor = Color::black();
    double m_shadowOpacity = 0;
    double m_shadowRadius = 3;
    Size m_shadowOffset{0, -3};
    bool m_translatesMask = true;
    std::vector<LayoutConstraintPtr> m_layoutConstraints;
};

using ViewPtr = std::shared_ptr<View>;

}  // namespace oskit::ui
