#pragma once

#include <memory>
#include <string>

#include "oskit/ui/ActivityIndicatorView.h"
#include "oskit/ui/Label.h"

namespace oskit::ui {

// A progress HUD over a view: a dark rounded box in the middle with a spinner, a progress ring or
// nothing, and a text and a detail text under it; while shown it covers the whole view and takes
// its touches. Fades in and out (0.2 s) on the view's run loop.
class ProgressHUD : public View {
public:
    enum class Mode { Indeterminate, Determinate, Text };

    // Shows a new HUD over `view` (spinner mode).
    static std::shared_ptr<ProgressHUD> show(View& view, bool animated = true);
    // A text-only HUD that hides itself after `seconds`.
    static std::shared_ptr<ProgressHUD> showText(View& view, const std::string& text, double seconds = 2.0);
    // The front-most HUD over `view`, or null.
    static ProgressHUD* forView(View& view);
    // Hides the front-most HUD over `view`; false when there is none.
    static bool hideFor(View& view, bool animated = true);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    void setText(std::string text);
    void setDetailText(std::string text);
    std::string text() const override { return m_label->text(); }
    // 0..1, shown in the determinate mode.
    double progress() const { return m_progress; }
    void setProgress(double progress);
    // Removes the HUD (after `delay` seconds).
    void hide(bool animated = true, double delay = 0);
    const View& box() const { return *m_box; }

protected:
    void layoutSubviews() override;

private:
    ProgressHUD();
    class Ring;

    Mode m_mode = Mode::Indeterminate;
    double m_progress = 0;
    std::shared_ptr<View> m_box;
    std::shared_ptr<ActivityIndicatorView> m_spinner;
    std::shared_ptr<View> m_ring;
    std::shared_ptr<Label> m_label;
    std::shared_ptr<Label> m_detail;
    bool m_hiding = false;
};

}  // namespace oskit::ui
