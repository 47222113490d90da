#pragma once

#include <memory>

#include "oskit/ui/View.h"

// A capsule progress bar: a bordered track over the whole bounds and a fill inset by the border
// width plus one. The value is not capped: above 1 the fill runs past the track.
class HWProgressView : public oskit::ui::View {
public:
    explicit HWProgressView(oskit::ui::Rect frame);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    const oskit::ui::Color& progerssColor() const { return m_progerssColor; }
    void setProgerssColor(const oskit::ui::Color& color);
    const oskit::ui::Color& progerssBackgroundColor() const { return m_progerssBackgroundColor; }
    void setProgerssBackgroundColor(const oskit::ui::Color& color);
    const oskit::ui::Color& progerssStokeBackgroundColor() const { return m_progerssStokeBackgroundColor; }
    void setProgerssStokeBackgroundColor(const oskit::ui::Color& color);
    double progerStokeWidth() const { return m_progerStokeWidth; }
    // Takes effect on the track at once and on the fill at the next setProgress().
    void setProgerStokeWidth(double width);

    // The track and the fill (subviews of the bar).
    oskit::ui::View& borderView() const { return *m_borderView; }
    oskit::ui::View& tView() const { return *m_tView; }

private:
    std::shared_ptr<oskit::ui::View> m_borderView;
    std::shared_ptr<oskit::ui::View> m_tView;
    double m_progress = 0;
    oskit::ui::Color m_progerssColor;
    oskit::ui::Color m_progerssBackgroundColor;
    oskit::ui::Color m_progerssStokeBackgroundColor;
    double m_progerStokeWidth = 0;
};
