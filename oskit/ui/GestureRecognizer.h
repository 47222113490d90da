#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "oskit/ui/View.h"

namespace oskit::ui {

// Watches the touches of its view (and of the view's descendants) before the view gets them
// (UIGestureRecognizer). When it recognises its gesture it calls its actions; with
// cancelsTouchesInView the view then gets touchesCancelled instead of the rest of the touch.
class GestureRecognizer {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    void addAction(Action action) { m_actions.push_back(std::move(action)); }
    View* view() const { return m_view; }
    State state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool cancelsTouchesInView() const { return m_cancelsTouches; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouches = cancels; }
    // Where the last touch it saw is, in `view`'s coordinates (null: window).
    Point locationIn(const View* view) const;

    virtual void touchesBegan(const TouchList& touches) {}
    virtual void touchesMoved(const TouchList& touches) {}
    virtual void touchesEnded(const TouchList& touches) {}
    virtual void touchesCancelled(const TouchList& touches) { setState(State::Cancelled); }
    // Back to Possible once a touch sequence is over.
    virtual void reset();

protected:
    // Ended (recognised), Began, Changed and Cancelled call the actions.
    void setState(State state);
    void noteLocation(const TouchList& touches);

private:
    friend class View;
    View* m_view = nullptr;
    std::vector<Action> m_actions;
    State m_state = State::Possible;
    bool m_enabled = true;
    bool m_cancelsTouches = true;
    Point m_location;
};

// A tap: the touches go down and come up within a short distance, `numberOfTapsRequired` times
// with short pauses (UITapGestureRecognizer).
class TapGestureRecognizer final : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int taps) { m_tapsRequired = taps < 1 ? 1 : taps; }

    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void reset() override;

private:
    int m_tapsRequired = 1;
    int m_taps = 0;
    double m_lastUp = 0;
};

// A drag (UIPanGestureRecognizer): it begins once the finger has moved a little, reports each move
// (Changed) and ends when the finger lifts; a touch that lifts before moving is no pan.
class PanGestureRecognizer final : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    // How far the finger moved since the gesture began (or since setTranslation), in `view`'s
    // coordinates (null: the window's).
    Point translationIn(const View* view) const;
    // Makes the current translation `translation` (usually zero, after applying it).
    void setTranslation(Point translation, const View* view);
    // Points per second over the last moves (the last tenth of a second), window coordinates.
    Point velocity() const;
    // Asked once the finger has moved far enough: false makes the pan fail instead of beginning
    // (gestureRecognizerShouldBegin), for scroll views that cannot move in the drag's direction.
    void setShouldBegin(std::function<bool(PanGestureRecognizer&)> shouldBegin) {
        m_shouldBegin = std::move(shouldBegin);
    }

    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;

private:
    struct Sample {
        double time;
        Point location;
    };
    void addSample(const TouchList& touches);

    Point m_origin;  // window coordinates where the translation is zero
    std::vector<Sample> m_samples;
    std::function<bool(PanGestureRecognizer&)> m_shouldBegin;
};

}  // namespace oskit::ui
