#pragma once

#include <functional>
#include <memory>
#include <string>

#include "oskit/ui/ActivityIndicatorView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/ScrollView.h"

namespace oskit::ui {

// Pull-to-refresh header: lies above the content of its scroll view; pulled down past its height
// and let go, it starts refreshing (spinner, the inset holds it on screen) and calls its action;
// endRefreshing puts it away again.
class RefreshHeader : public View {
public:
    enum class State { Idle, Pulling, Refreshing };
    static constexpr double kHeight = 54;

    // Makes a header and puts it on `scrollView` (the scroll view keeps it).
    static std::shared_ptr<RefreshHeader> install(ScrollView& scrollView, std::function<void()> action);
    ~RefreshHeader() override;
    // Takes the header off its scroll view.
    void uninstall();

    State state() const { return m_state; }
    bool isRefreshing() const { return m_state == State::Refreshing; }
    void beginRefreshing();
    void endRefreshing();
    void setStateTextHidden(bool hidden);
    const Label& stateLabel() const { return *m_label; }

private:
    RefreshHeader();
    void onScroll(ScrollEvent event);
    void setState(State state);

    ScrollView* m_scrollView = nullptr;
    ScrollView::ObserverId m_observer = 0;
    std::function<void()> m_action;
    State m_state = State::Idle;
    std::shared_ptr<Label> m_label;
    std::shared_ptr<ActivityIndicatorView> m_spinner;
    double m_baseInsetTop = 0;
};

// Load-more footer that fires by itself: lies under the content; when the content has been scrolled
// to its end (or pulled up, when it is shorter than the view) it starts refreshing and calls its
// action. It fires once per gesture: a flick that goes on past the rows its load added reaches the
// new end without asking again; the next drag (or a scroll by code) can. In the no-more-data state
// it shows its text and fires no more until reset.
class RefreshFooter : public View {
public:
    enum class State { Idle, Refreshing, NoMoreData };
    static constexpr double kHeight = 44;

    static std::shared_ptr<RefreshFooter> install(ScrollView& scrollView, std::function<void()> action);
    ~RefreshFooter() override;
    void uninstall();

    State state() const { return m_state; }
    bool isRefreshing() const { return m_state == State::Refreshing; }
    void beginRefreshing();
    void endRefreshing();
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();
    void setNoMoreDataText(std::string text);
    const Label& stateLabel() const { return *m_label; }

private:
    RefreshFooter();
    void onScroll(ScrollEvent event);
    void setState(State state);
    void place();

    ScrollView* m_scrollView = nullptr;
    ScrollView::ObserverId m_observer = 0;
    std::function<void()> m_action;
    State m_state = State::Idle;
    std::shared_ptr<Label> m_label;
    std::shared_ptr<ActivityIndicatorView> m_spinner;
    std::string m_noMoreDataText = "已经全部加载完毕";
    // It fired during the current gesture (a drag and the motion after it).
    bool m_firedThisGesture = false;
    // No drag is going on since the last one ended (a drag seen now is a new gesture).
    bool m_dragOver = true;
};

}  // namespace oskit::ui
