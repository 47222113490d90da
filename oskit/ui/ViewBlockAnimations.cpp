// View's animation members: layer animations by key, presentation values and block animations.
#include <algorithm>

#include "oskit/ui/View.h"
#include "oskit/ui/ViewAnimations.h"

namespace oskit::ui {

namespace {

// These keys double as the addAnimation keys, so a new block on a property replaces the animation
// running on it.
const char* keyOf(AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::Bounds:
            return "bounds";
        case AnimatedProperty::Center:
            return "position";
        case AnimatedProperty::Transform:
            return "transform";
        case AnimatedProperty::Alpha:
            return "opacity";
        case AnimatedProperty::BackgroundColor:
            return "backgroundColor";
        case AnimatedProperty::Rotation:
            return "transform.rotation.z";
    }
    return "";
}

AnimationValue modelValue(const View& v, AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::Bounds:
            return AnimationValue::of(v.bounds());
        case AnimatedProperty::Center:
            return AnimationValue::of(v.center());
        case AnimatedProperty::Transform:
            return AnimationValue::of(v.transform());
        case AnimatedProperty::Alpha:
            return AnimationValue::of(v.alpha());
        case AnimatedProperty::BackgroundColor:
            return AnimationValue::of(v.backgroundColor());
        case AnimatedProperty::Rotation:
            // The model has no rotation of its own: an animated angle is composed with the
            // transform in presentationTransform.
            return AnimationValue::of(0.0);
    }
    return {};
}

// Calls a block's completion once every animation the block made has ended.
struct Group {
    // Set to the number of animations made, and counted down by each one's completion.
    int remaining = 0;
    // Stays true only if every animation of the block ended on its own.
    bool finished = true;
    std::function<void(bool)> completion;
};

}  // namespace

// One animation block being run: the values shown before its changes.
struct BlockAnimation {
    double duration = 0;
    double delay = 0;
    AnimationOptions options;
    bool disabled = false;  // performWithoutAnimation
    struct Record {
        std::weak_ptr<View> view;
        // Identifies the view for de-duplication. A view not yet owned by a shared_ptr has an
        // empty weak pointer and gets no animation.
        const View* raw;
        AnimatedProperty property;
        AnimationValue from;
    };
    std::vector<Record> records;

    // Nested blocks push their own entry; changes are recorded by the innermost block.
    static std::vector<BlockAnimation*>& stack() {
        static std::vector<BlockAnimation*> blocks;
        return blocks;
    }

    void run(const std::function<void()>& changes, std::function<void(bool)> completion);
};

void BlockAnimation::run(const std::function<void()>& changes, std::function<void(bool)> completion) {
    stack().push_back(this);
    if (changes) {
        changes();
    }
    stack().pop_back();
    // Shared, because every animation's completion closure updates the same counter.
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    std::vector<std::pair<std::shared_ptr<View>, Animation>> made;
    for (const Record& record : records) {
        auto view = record.view.lock();
        // Views destroyed during the changes are skipped.
        if (!view) {
            continue;
        }
        Animation a;
        a.property = record.property;
        a.from = record.from;
        a.to = modelValue(*view, record.property);
        // A property set to the value it already showed, such as alpha 1 to 1, makes no animation.
        if (a.from == a.to) {
            continue;
        }
        a.duration = duration;
        a.delay = delay;
        a.timing = options.curve;
        a.repeatCount = options.repeat ? Animation::kForever : 1;
        a.autoreverses = options.autoreverse;
        // During the delay the old value stays on screen instead of jumping to the new model
        // value.
        a.fillsBackwards = true;
        // With three animations where one is replaced, the block completion runs once, after the
        // third ends, with false.
        a.completion = [group](bool finished) {
            group->finished = group->finished && finished;
            if (--group->remaining == 0 && group->completion) {
                auto done = std::move(group->completion);
                done(group->finished);
            }
        };
        made.emplace_back(std::move(view), std::move(a));
    }
    // Set only after every animation is built and before any is added, so the count can't reach
    // zero early.
    group->remaining = static_cast<int>(made.size());
    // When nothing changed, the completion is posted, never called at once, on the fallback loop
    // or else the main loop.
    if (made.empty()) {
        if (group->completion) {
            RunLoop* loop = ViewAnimations::fallbackLoop();
            (loop ? *loop : RunLoop::main()).post([group] { group->completion(true); });
        }
        return;
    }
    for (auto& [view, animation] : made) {
        const std::string key = keyOf(animation.property);
        // The animations block touches unless allowUserInteraction is set.
        view->addAnimation(key, std::move(animation), !options.allowUserInteraction);
    }
}

void View::willChange(AnimatedProperty property) {
    auto& stack = BlockAnimation::stack();
    // An innermost performWithoutAnimation block suppresses recording, even inside an outer
    // animate block.
    if (stack.empty() || stack.back()->disabled) {
        return;
    }
    BlockAnimation& block = *stack.back();
    // Only the first change of a property in a block is recorded, so the from value is what showed
    // before the block.
    for (const auto& r : block.records) {
        if (r.raw == this && r.property == property) {
            return;
        }
    }
    AnimationValue shown = modelValue(*this, property);
    if (m_animations) {
        // A property still animating starts from what the screen shows: alpha halfway through 0 to
        // 1 shows 0.5, so a new block to 0 starts at 0.5.
        shown = m_animations->value(property).value_or(shown);
    }
    block.records.push_back({weak_from_this(), this, property, shown});
}

void View::addAnimation(const std::string& key, Animation animation) {
    addAnimation(key, std::move(animation), false);
}

void View::addAnimation(const std::string& key, Animation animation, bool blocksInteraction) {
    // Created on first use; views that never animate carry none.
    if (!m_animations) {
        m_animations = std::make_unique<ViewAnimations>(*this);
    }
    m_animations->add(key, std::move(animation), blocksInteraction);
}

void View::removeAnimation(const std::string& key) {
    if (m_animations) {
        m_animations->remove(key, false);
    }
}

void View::removeAllAnimations() {
    if (m_animations) {
        m_animations->removeAll();
    }
}

const Animation* View::animationForKey(const std::string& key) const {
    return m_animations ? m_animations->find(key) : nullptr;
}

std::vector<std::string> View::animationKeys() const {
    return m_animations ? m_animations->keys() : std::vector<std::string>{};
}

bool View::hasAnimations() const {
    return m_animations && !m_animations->empty();
}

Rect View::presentationBounds() const {
    if (m_animations) {
        if (auto v = m_animations->value(AnimatedProperty::Bounds)) {
            return v->rect();
        }
    }
    return m_bounds;
}

Point View::presentationCenter() const {
    if (m_animations) {
        if (auto v = m_animations->value(AnimatedProperty::Center)) {
            return v->point();
        }
    }
    return m_center;
}

AffineTransform View::presentationTransform() const {
    if (!m_animations) {
        return m_transform;
    }
    AffineTransform t = m_transform;
    if (auto v = m_animations->value(AnimatedProperty::Transform)) {
        t = v->transform();
    }
    if (auto angle = m_animations->value(AnimatedProperty::Rotation)) {
        t = AffineTransform::rotation(angle->scalar()).then(t);
    }
    return t;
}

double View::presentationAlpha() const {
    if (m_animations) {
        if (auto v = m_animations->value(AnimatedProperty::Alpha)) {
            return v->scalar();
        }
    }
    return m_alpha;
}

Color View::presentationBackgroundColor() const {
    if (m_animations) {
        if (auto v = m_animations->value(AnimatedProperty::BackgroundColor)) {
            return v->color();
        }
    }
    return m_background;
}

// Moves the bounds so the anchor sits at the origin, applies the transform, then moves to the
// center. Bounds 100×50, anchor (0.5, 0.5), center (200, 100) and an identity transform give the
// rect (150, 75, 100, 50).
Rect View::presentationFrame() const {
    const Rect b = presentationBounds();
    const Point c = presentationCenter();
    const AffineTransform t =
        AffineTransform::translation(-m_anchor.x * b.size.width, -m_anchor.y * b.size.height)
            .then(presentationTransform())
            .then(AffineTransform::translation(c.x, c.y));
    return applyToRect(t, Rect(0, 0, b.size.width, b.size.height));
}

void View::animate(double duration, std::function<void()> changes, std::function<void(bool)> completion) {
    animate(duration, 0, AnimationOptions{}, std::move(changes), std::move(completion));
}

void View::animate(double duration, double delay, const AnimationOptions& options,
                   std::function<void()> changes, std::function<void(bool)> completion) {
    // The block lives on this stack frame, since run records, adds and returns synchronously.
    BlockAnimation block;
    block.duration = duration;
    block.delay = delay;
    block.options = options;
    block.run(changes, std::move(completion));
}

void View::animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
                             const AnimationOptions& options, std::function<void()> changes,
                             std::function<void(bool)> completion) {
    BlockAnimation block;
    block.duration = duration;
    block.delay = delay;
    block.options = options;
    // The spring curve replaces whatever curve the options carried.
    block.options.curve = TimingFunction::spring(dampingRatio, initialVelocity);
    block.run(changes, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
    // Changes made here apply at once, and animations already running are left alone. No
    // completion is taken.
    BlockAnimation block;
    block.disabled = true;
    BlockAnimation::stack().push_back(&block);
    if (changes) {
        changes();
    }
    BlockAnimation::stack().pop_back();
}

}  // namespace oskit::ui
