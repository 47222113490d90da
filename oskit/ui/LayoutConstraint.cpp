/*
 * Builds and edits the constraints that lay a view out. A ConstraintMaker opens one
 * ConstraintDescription per statement. That description's relation call makes one LayoutConstraint
 * per named attribute, adds each to the view at once and keeps it, so the later modifiers (offset,
 * insets, multipliedBy, priority) change constraints already in the view's list. Each setter on an
 * active constraint asks its first view to lay out again.
 */
#include "oskit/ui/LayoutConstraint.h"

#include <algorithm>

#include "oskit/ui/View.h"

namespace oskit::ui {

LayoutConstraint::LayoutConstraint(View& first, LayoutAttribute firstAttribute, LayoutRelation relation,
                                   View* second, LayoutAttribute secondAttribute, double multiplier,
                                   double constant)
    : m_first(&first),
      m_firstAttribute(firstAttribute),
      m_relation(relation),
      m_hasSecond(second != nullptr),
      m_secondAttribute(secondAttribute),
      m_multiplier(multiplier),
      m_constant(constant) {
    // Only a weak reference to the second view is kept, so the constraint does not keep that view
    // alive; m_hasSecond still records that one was given.
    if (second) {
        m_second = second->lifetimeReference();
    }
}

View* LayoutConstraint::secondView() const {
    // Once the second view is gone this gives null, while hasSecondView stays true.
    return m_second.lock().get();
}

void LayoutConstraint::setConstant(double constant) {
    m_constant = constant;
    // Only an active constraint makes its first view lay out again; an inactive one just keeps the
    // new value.
    if (m_active) {
        m_first->setNeedsLayout();
    }
}

void LayoutConstraint::setPriority(double priority) {
    // Clamped to 1…1000: a priority of 0 becomes 1, and 1200 becomes 1000.
    m_priority = std::clamp(priority, 1.0, LayoutPriority::Required);
    // Marked as given, so the engine uses this value instead of the default it picks by attribute.
    m_explicitPriority = true;
    if (m_active) {
        m_first->setNeedsLayout();
    }
}

void LayoutConstraint::setMultiplier(double multiplier) {
    m_multiplier = multiplier;
    if (m_active) {
        m_first->setNeedsLayout();
    }
}

void LayoutConstraint::setActive(bool active) {
    if (active == m_active) {
        return;
    }
    if (active) {
        // shared_from_this needs the constraint to be owned by a shared_ptr already; otherwise it
        // throws std::bad_weak_ptr.
        m_first->addConstraint(shared_from_this());
    } else {
        m_first->removeConstraint(*this);
    }
}

namespace {
bool isSize(LayoutAttribute a) {
    return a == LayoutAttribute::Width || a == LayoutAttribute::Height;
}
}  // namespace

// --- the maker

ConstraintDescription::ConstraintDescription(View& view, std::vector<LayoutAttribute> attributes)
    : m_view(view), m_attributes(std::move(attributes)) {}

void ConstraintDescription::relate(LayoutRelation relation, View* view,
                                   const std::vector<LayoutAttribute>& targets,
                                   const std::vector<double>& constants) {
    for (std::size_t i = 0; i < m_attributes.size(); ++i) {
        View* second = view;
        // No targets means each attribute pairs with the same attribute; a single target (an
        // anchor) serves every attribute, as a shorter list repeats its last entry.
        LayoutAttribute target = targets.empty() ? m_attributes[i] : targets[std::min(i, targets.size() - 1)];
        // A size equal to a number has no second view; an edge equal to a number is an offset from
        // the superview's same edge.
        if (!second && !isSize(m_attributes[i])) {
            // Without a superview the second view stays null and the edge is pinned to the bare
            // number.
            second = m_view.superview();
            target = m_attributes[i];
        }
        // Constants repeat their last entry too: edges().equalTo(10) gives all four edges 10,
        // while size().equalTo(Size{120, 60}) gives width 120 and height 60.
        const double constant = constants.empty() ? 0 : constants[std::min(i, constants.size() - 1)];
        auto c = std::make_shared<LayoutConstraint>(m_view, m_attributes[i], relation, second, target, 1.0,
                                                    constant);
        // Added to the view right away and also kept, so the modifiers below edit constraints that
        // are already in force.
        m_view.addConstraint(c);
        m_made.push_back(std::move(c));
    }
}

ConstraintDescription& ConstraintDescription::equalTo(double constant) {
    relate(LayoutRelation::Equal, nullptr, {}, {constant});
    return *this;
}

ConstraintDescription& ConstraintDescription::equalTo(Size size) {
    relate(LayoutRelation::Equal, nullptr, {}, {size.width, size.height});
    return *this;
}

ConstraintDescription& ConstraintDescription::equalTo(const LayoutAnchor& anchor) {
    relate(LayoutRelation::Equal, anchor.view, {anchor.attribute}, {});
    return *this;
}

ConstraintDescription& ConstraintDescription::equalTo(View& view) {
    relate(LayoutRelation::Equal, &view, m_attributes, {});
    return *this;
}

ConstraintDescription& ConstraintDescription::lessThanOrEqualTo(double constant) {
    relate(LayoutRelation::LessOrEqual, nullptr, {}, {constant});
    return *this;
}

ConstraintDescription& ConstraintDescription::lessThanOrEqualTo(const LayoutAnchor& anchor) {
    relate(LayoutRelation::LessOrEqual, anchor.view, {anchor.attribute}, {});
    return *this;
}

ConstraintDescription& ConstraintDescription::lessThanOrEqualTo(View& view) {
    relate(LayoutRelation::LessOrEqual, &view, m_attributes, {});
    return *this;
}

ConstraintDescription& ConstraintDescription::greaterThanOrEqualTo(double constant) {
    relate(LayoutRelation::GreaterOrEqual, nullptr, {}, {constant});
    return *this;
}

ConstraintDescription& ConstraintDescription::greaterThanOrEqualTo(const LayoutAnchor& anchor) {
    relate(LayoutRelation::GreaterOrEqual, anchor.view, {anchor.attribute}, {});
    return *this;
}

ConstraintDescription& ConstraintDescription::greaterThanOrEqualTo(View& view) {
    relate(LayoutRelation::GreaterOrEqual, &view, m_attributes, {});
    return *this;
}

ConstraintDescription& ConstraintDescription::offset(double offset) {
    // Sizes are changed too: width().equalTo(100).offset(20) ends at 120.
    for (const auto& c : m_made) {
        c->setConstant(c->constant() + offset);
    }
    return *this;
}

ConstraintDescription& ConstraintDescription::insets(const EdgeInsets& insets) {
    for (const auto& c : m_made) {
        switch (c->firstAttribute()) {
            case LayoutAttribute::Left:
                c->setConstant(c->constant() + insets.left);
                break;
            case LayoutAttribute::Top:
                c->setConstant(c->constant() + insets.top);
                break;
            // A right or bottom constraint reads first.right = second.right + constant, so an
            // insets.right of 8 takes 8 off the constant to pull the edge in.
            case LayoutAttribute::Right:
                c->setConstant(c->constant() - insets.right);
                break;
            case LayoutAttribute::Bottom:
                c->setConstant(c->constant() - insets.bottom);
                break;
            default:
                break;
        }
    }
    return *this;
}

ConstraintDescription& ConstraintDescription::multipliedBy(double multiplier) {
    for (const auto& c : m_made) {
        // Constraints with only a constant keep multiplier 1. An edge that fell back to the
        // superview counts as having a second view.
        if (c->hasSecondView()) {
            c->setMultiplier(multiplier);
        }
    }
    return *this;
}

ConstraintDescription& ConstraintDescription::priority(double priority) {
    for (const auto& c : m_made) {
        // Each value goes through setPriority's clamp.
        c->setPriority(priority);
    }
    return *this;
}

ConstraintDescription& ConstraintMaker::add(std::vector<LayoutAttribute> attributes) {
    // Held through unique_ptr so the returned reference stays valid when the vector grows and
    // moves its elements.
    m_descriptions.push_back(std::make_unique<ConstraintDescription>(m_view, std::move(attributes)));
    return *m_descriptions.back();
}

std::vector<LayoutConstraintPtr> ConstraintMaker::constraints() const {
    // The constraints come out in statement order, and within each statement in attribute order.
    std::vector<LayoutConstraintPtr> out;
    for (const auto& d : m_descriptions) {
        out.insert(out.end(), d->constraints().begin(), d->constraints().end());
    }
    return out;
}

}  // namespace oskit::ui
