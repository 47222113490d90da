#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "oskit/ui/Geometry.h"

namespace oskit::ui {

class View;

enum class LayoutAttribute { Left, Right, Top, Bottom, Width, Height, CenterX, CenterY };
enum class LayoutRelation { LessOrEqual, Equal, GreaterOrEqual };

// Priorities as UIKit numbers them: 1000 is required; lower ones give way, stronger first.
namespace LayoutPriority {
constexpr double Required = 1000;
constexpr double High = 750;  // also the default resistance of content to being squeezed
constexpr double Low = 250;   // also the default hugging of content
}  // namespace LayoutPriority

// One attribute of one view, the two ends of a constraint (NSLayoutAnchor).
struct LayoutAnchor {
    View* view = nullptr;
    LayoutAttribute attribute = LayoutAttribute::Left;
};

// first.attribute relation second.attribute × multiplier + constant (NSLayoutConstraint); without
// a second view: first.attribute relation constant. A constraint belongs to its first view (held in
// its list) and is solved with every constraint of the view's tree. Changing the constant or
// priority takes effect at the next layout.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    LayoutConstraint(View& first, LayoutAttribute firstAttribute, LayoutRelation relation, View* second,
                     LayoutAttribute secondAttribute, double multiplier, double constant);

    View* firstView() const { return m_first; }
    LayoutAttribute firstAttribute() const { return m_firstAttribute; }
    // Null when the second view is gone or there is none.
    View* secondView() const;
    bool hasSecondView() const { return m_hasSecond; }
    LayoutAttribute secondAttribute() const { return m_secondAttribute; }
    LayoutRelation relation() const { return m_relation; }
    double multiplier() const { return m_multiplier; }
    double constant() const { return m_constant; }
    void setConstant(double constant);
    double priority() const { return m_priority; }
    void setPriority(double priority);
    // Whether the priority was given (else sizes give way to edges: see LayoutEngine).
    bool hasExplicitPriority() const { return m_explicitPriority; }
    void setMultiplier(double multiplier);
    bool isActive() const { return m_active; }
    // Adds the constraint to its first view's list, or takes it off (the view holds it).
    void setActive(bool active);

private:
    friend class View;
    friend class ConstraintDescription;
    View* m_first;
    LayoutAttribute m_firstAttribute;
    LayoutRelation m_relation;
    std::weak_ptr<View> m_second;
    bool m_hasSecond;
    LayoutAttribute m_secondAttribute;
    double m_multiplier;
    double m_constant;
    double m_priority = LayoutPriority::Required;
    bool m_explicitPriority = false;
    bool m_active = false;
};

using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

// One statement of a ConstraintMaker: the attributes it names, then the relation and target,
// then the modifiers (which change the constraints already made).
class ConstraintDescription {
public:
    ConstraintDescription(View& view, std::vector<LayoutAttribute> attributes);

    // More attributes for the same statement: make.left().top().equalTo(10).
    ConstraintDescription& left() { return also(LayoutAttribute::Left); }
    ConstraintDescription& right() { return also(LayoutAttribute::Right); }
    ConstraintDescription& top() { return also(LayoutAttribute::Top); }
    ConstraintDescription& bottom() { return also(LayoutAttribute::Bottom); }
    ConstraintDescription& width() { return also(LayoutAttribute::Width); }
    ConstraintDescription& height() { return also(LayoutAttribute::Height); }
    ConstraintDescription& centerX() { return also(LayoutAttribute::CenterX); }
    ConstraintDescription& centerY() { return also(LayoutAttribute::CenterY); }

    ConstraintDescription& equalTo(double constant);
    ConstraintDescription& equalTo(Size size);
    ConstraintDescription& equalTo(const LayoutAnchor& anchor);
    // The same attributes of `view`.
    ConstraintDescription& equalTo(View& view);
    ConstraintDescription& lessThanOrEqualTo(double constant);
    ConstraintDescription& lessThanOrEqualTo(const LayoutAnchor& anchor);
    ConstraintDescription& lessThanOrEqualTo(View& view);
    ConstraintDescription& greaterThanOrEqualTo(double constant);
    ConstraintDescription& greaterThanOrEqualTo(const LayoutAnchor& anchor);
    ConstraintDescription& greaterThanOrEqualTo(View& view);

    // Added to the constant of every constraint of the statement.
    ConstraintDescription& offset(double offset);
    // Edges only: left and top move in by the insets, right and bottom in by theirs.
    ConstraintDescription& insets(const EdgeInsets& insets);
    ConstraintDescription& multipliedBy(double multiplier);
    ConstraintDescription& priority(double priority);

    const std::vector<LayoutConstraintPtr>& constraints() const { return m_made; }

private:
    ConstraintDescription& also(LayoutAttribute attribute) {
        m_attributes.push_back(attribute);
        return *this;
    }
    void relate(LayoutRelation relation, View* view, const std::vector<LayoutAttribute>& targets,
                const std::vector<double>& constants);

    View& m_view;
    std::vector<LayoutAttribute> m_attributes;
    std::vector<LayoutConstraintPtr> m_made;
};

// Builds a view's constraints in one block (the way Masonry's makeConstraints reads):
//   view->makeConstraints([&](ConstraintMaker& make) {
//       make.left().equalTo(panel->leftAnchor()).offset(10);
//       make.size().equalTo(Size{120, 60});
//   });
class ConstraintMaker {
public:
    explicit ConstraintMaker(View& view) : m_view(view) {}

    ConstraintDescription& left() { return add({LayoutAttribute::Left}); }
    ConstraintDescription& right() { return add({LayoutAttribute::Right}); }
    ConstraintDescription& top() { return add({LayoutAttribute::Top}); }
    ConstraintDescription& bottom() { return add({LayoutAttribute::Bottom}); }
    ConstraintDescription& width() { return add({LayoutAttribute::Width}); }
    ConstraintDescription& height() { return add({LayoutAttribute::Height}); }
    ConstraintDescription& centerX() { return add({LayoutAttribute::CenterX}); }
    ConstraintDescription& centerY() { return add({LayoutAttribute::CenterY}); }
    ConstraintDescription& leading() { return left(); }
    ConstraintDescription& trailing() { return right(); }
    ConstraintDescription& size() { return add({LayoutAttribute::Width, LayoutAttribute::Height}); }
    ConstraintDescription& center() { return add({LayoutAttribute::CenterX, LayoutAttribute::CenterY}); }
    ConstraintDescription& edges() {
        return add(
            {LayoutAttribute::Top, LayoutAttribute::Left, LayoutAttribute::Bottom, LayoutAttribute::Right});
    }

    std::vector<LayoutConstraintPtr> constraints() const;

private:
    ConstraintDescription& add(std::vector<LayoutAttribute> attributes);

    View& m_view;
    std::vector<std::unique_ptr<ConstraintDescription>> m_descriptions;
};

}  // namespace oskit::ui
