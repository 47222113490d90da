/*
 * Implements the pull-to-refresh header and the self-firing load-more footer. Each is a view added
 * to a scroll view and driven by that scroll view's observer events. install builds the control,
 * adds it as a subview and registers an observer that holds only a weak pointer; uninstall removes
 * that observer, clears the raw scroll view pointer and takes the view off. Every state change
 * goes through setState, which sets the label text and starts or stops the spinner. The header
 * borrows top inset only while refreshing; the footer adds bottom inset for as long as it is
 * installed.
 */
#include "oskit/ui/RefreshControl.h"

namespace oskit::ui {

namespace {

// Both controls use this label for their state text; it is built not to take touches.
std::shared_ptr<Label> makeStateLabel() {
    auto label = std::make_shared<Label>();
    label->setFont(Font::boldSystem(14));
    label->setTextColor(Color::gray(0.35));
    label->setTextAlignment(TextAlignment::Center);
    label->setUserInteractionEnabled(false);
    return label;
}

}  // namespace

// --- header

RefreshHeader::RefreshHeader()
    : m_label(makeStateLabel()), m_spinner(std::make_shared<ActivityIndicatorView>()) {
    addSubview(m_label);
    addSubview(m_spinner);
    // Runs after the subviews are added, so the control starts with its idle text and a stopped
    // spinner.
    setState(State::Idle);
}

std::shared_ptr<RefreshHeader> RefreshHeader::install(ScrollView& scrollView, std::function<void()> action) {
    // The constructor is private, so std::make_shared cannot call it; the shared_ptr is built from
    // new instead.
    std::shared_ptr<RefreshHeader> header(new RefreshHeader());
    header->m_scrollView = &scrollView;
    header->m_action = std::move(action);
    // The resting top inset, without any refresh added; onScroll measures the pull from it.
    header->m_baseInsetTop = scrollView.contentInset().top;
    const double width = scrollView.bounds().size.width;
    // The header sits in the space that a pull opens above the content origin, kHeight tall.
    header->setFrame(Rect(0, -kHeight, width, kHeight));
    header->m_label->setFrame(Rect(0, 0, width, kHeight));
    // Spinner is 20×20 and vertically centred: with kHeight 54 its y is 17; its x is 80 points
    // left of the middle.
    header->m_spinner->setFrame(Rect(width / 2 - 80, (kHeight - 20) / 2, 20, 20));
    scrollView.addSubview(header);
    // The scroll view's observer list holds only a weak pointer, so it never keeps the header
    // alive; once the header is gone, lock fails and the event is dropped.
    std::weak_ptr<RefreshHeader> weak = header;
    header->m_observer = scrollView.addScrollObserver([weak](ScrollEvent e) {
        if (auto h = weak.lock()) {
            h->onScroll(e);
        }
    });
    return header;
}

RefreshHeader::~RefreshHeader() = default;

// A second call finds m_scrollView null and only repeats removeFromSuperview.
void RefreshHeader::uninstall() {
    if (m_scrollView) {
        m_scrollView->removeScrollObserver(m_observer);
        m_scrollView = nullptr;
    }
    removeFromSuperview();
}

void RefreshHeader::setStateTextHidden(bool hidden) {
    m_label->setHidden(hidden);
}

void RefreshHeader::setState(State state) {
    m_state = state;
    switch (state) {
        case State::Idle:
            m_label->setText("下拉可以刷新");
            m_spinner->stopAnimating();
            break;
        // The spinner is left as it is: Pulling is only entered from Idle or Pulling, where it is
        // already stopped.
        case State::Pulling:
            m_label->setText("松开立即刷新");
            break;
        case State::Refreshing:
            m_label->setText("正在刷新数据中...");
            m_spinner->startAnimating();
            break;
    }
}

void RefreshHeader::onScroll(ScrollEvent event) {
    // While refreshing, scrolling cannot change the state; only endRefreshing leaves it.
    if (!m_scrollView || m_state == State::Refreshing) {
        return;
    }
    // How far the content is pulled below its resting top: inset top 64 and offset -130 give 66,
    // past kHeight 54, so Pulling.
    const double pulled = -m_scrollView->contentOffset().y - m_baseInsetTop;
    // Only events during a finger drag switch between Idle and Pulling; a release in Idle does
    // nothing, a release in Pulling starts the refresh.
    if (event == ScrollEvent::Scrolled && m_scrollView->isDragging()) {
        setState(pulled > kHeight ? State::Pulling : State::Idle);
    } else if (event == ScrollEvent::DragEnded && m_state == State::Pulling) {
        beginRefreshing();
    }
}

void RefreshHeader::beginRefreshing() {
    if (!m_scrollView || m_state == State::Refreshing) {
        return;
    }
    setState(State::Refreshing);
    EdgeInsets inset = m_scrollView->contentInset();
    // Read again here, so endRefreshing restores the inset as it was just before this refresh.
    m_baseInsetTop = inset.top;
    // The extra kHeight holds the header on screen: inset 64 becomes 118 and the content animates
    // to offset -118.
    inset.top += kHeight;
    m_scrollView->setContentInset(inset);
    m_scrollView->setContentOffset({m_scrollView->contentOffset().x, -inset.top}, true);
    // The action runs after state and inset are set, so it may call endRefreshing at once.
    if (m_action) {
        m_action();
    }
}

void RefreshHeader::endRefreshing() {
    if (!m_scrollView || m_state != State::Refreshing) {
        return;
    }
    setState(State::Idle);
    EdgeInsets inset = m_scrollView->contentInset();
    inset.top = m_baseInsetTop;
    m_scrollView->setContentInset(inset);
    // Scrolls back only when the content rests above its restored place; content already scrolled
    // down is left where it is.
    if (m_scrollView->contentOffset().y < -inset.top) {
        m_scrollView->setContentOffset({m_scrollView->contentOffset().x, -inset.top}, true);
    }
}

// --- footer

RefreshFooter::RefreshFooter()
    : m_label(makeStateLabel()), m_spinner(std::make_shared<ActivityIndicatorView>()) {
    addSubview(m_label);
    addSubview(m_spinner);
    setState(State::Idle);
}

std::shared_ptr<RefreshFooter> RefreshFooter::install(ScrollView& scrollView, std::function<void()> action) {
    std::shared_ptr<RefreshFooter> footer(new RefreshFooter());
    footer->m_scrollView = &scrollView;
    footer->m_action = std::move(action);
    EdgeInsets inset = scrollView.contentInset();
    // The extra bottom inset makes room to scroll the footer into view; uninstall subtracts the
    // same kHeight.
    inset.bottom += kHeight;
    scrollView.setContentInset(inset);
    scrollView.addSubview(footer);
    // place needs m_scrollView and the superview, both set just above.
    footer->place();
    std::weak_ptr<RefreshFooter> weak = footer;
    footer->m_observer = scrollView.addScrollObserver([weak](ScrollEvent e) {
        if (auto f = weak.lock()) {
            f->onScroll(e);
        }
    });
    return footer;
}

RefreshFooter::~RefreshFooter() = default;

void RefreshFooter::uninstall() {
    if (m_scrollView) {
        m_scrollView->removeScrollObserver(m_observer);
        EdgeInsets inset = m_scrollView->contentInset();
        inset.bottom -= kHeight;
        m_scrollView->setContentInset(inset);
        m_scrollView = nullptr;
    }
    removeFromSuperview();
}

void RefreshFooter::setNoMoreDataText(std::string text) {
    // Takes effect at once only in NoMoreData; otherwise it is shown the next time that state is
    // entered.
    m_noMoreDataText = std::move(text);
    if (m_state == State::NoMoreData) {
        m_label->setText(m_noMoreDataText);
    }
}

// Puts the footer right under the content, at y = contentSize.height; onScroll repeats this on
// every ContentSizeChanged, which setContentInset also sends.
void RefreshFooter::place() {
    if (!m_scrollView) {
        return;
    }
    const double width = m_scrollView->bounds().size.width;
    setFrame(Rect(0, m_scrollView->contentSize().height, width, kHeight));
    m_label->setFrame(Rect(0, 0, width, kHeight));
    // Spinner 100 points left of the middle, vertically centred (y 12 with kHeight 44).
    m_spinner->setFrame(Rect(width / 2 - 100, (kHeight - 20) / 2, 20, 20));
    // Above the rows that the content adds later.
    if (superview()) {
        superview()->bringSubviewToFront(*this);
    }
}

void RefreshFooter::setState(State state) {
    m_state = state;
    switch (state) {
        case State::Idle:
            m_label->setText("上拉加载更多");
            m_spinner->stopAnimating();
            break;
        case State::Refreshing:
            m_label->setText("正在加载更多的数据...");
            m_spinner->startAnimating();
            break;
        case State::NoMoreData:
            m_label->setText(m_noMoreDataText);
            m_spinner->stopAnimating();
            break;
    }
}

void RefreshFooter::onScroll(ScrollEvent event) {
    if (!m_scrollView) {
        return;
    }
    // Size and inset changes only move the footer and never fire it.
    if (event == ScrollEvent::ContentSizeChanged) {
        place();
        return;
    }
    const ScrollView& s = *m_scrollView;
    // Gesture tracking: DragEnded marks the drag over; the first dragging event after that is a
    // new gesture and clears the fired flag; a flick still moving after release keeps it.
    if (event == ScrollEvent::DragEnded) {
        m_dragOver = true;
    } else if (s.isDragging()) {
        if (m_dragOver) {
            m_firedThisGesture = false;
        }
        m_dragOver = false;
    } else if (!s.isMoving()) {
        // Moved by code or the wheel: no gesture of the player's.
        m_firedThisGesture = false;
    }
    // Fires only from Idle, at most once per gesture.
    if (m_state != State::Idle || m_firedThisGesture) {
        return;
    }
    const double insetTop = s.contentInset().top;
    const double contentHeight = s.contentSize().height;
    const double viewHeight = s.bounds().size.height;
    const double offset = s.contentOffset().y;
    // Example of the long case: content 1000, bottom inset 44, view 600 fires once offset ≥ 444,
    // when all 44 footer points are visible. In the short case, a release with the content above
    // its resting top fires.
    const bool fires = insetTop + contentHeight > viewHeight
                           // Longer than the view: fires once the footer is fully on screen.
                           ? event == ScrollEvent::Scrolled && contentHeight > 0 &&
                                 offset + viewHeight >= contentHeight + s.contentInset().bottom
                           // Shorter than the view: fires when pulled up and let go.
                           : event == ScrollEvent::DragEnded && offset > -insetTop;
    if (fires) {
        // With no drag, no motion and no DragEnded (a scroll by code), the flag stays false, so
        // the next such scroll can fire again.
        m_firedThisGesture = s.isDragging() || s.isMoving() || event == ScrollEvent::DragEnded;
        beginRefreshing();
    }
}

void RefreshFooter::beginRefreshing() {
    // Unlike the header's, this needs no scroll view and also starts from NoMoreData; only
    // Refreshing returns early.
    if (m_state == State::Refreshing) {
        return;
    }
    setState(State::Refreshing);
    if (m_action) {
        m_action();
    }
}

void RefreshFooter::endRefreshing() {
    // Does not leave NoMoreData; resetNoMoreData does that.
    if (m_state == State::Refreshing) {
        setState(State::Idle);
    }
}

void RefreshFooter::endRefreshingWithNoMoreData() {
    // Set from any state; onScroll then never fires until resetNoMoreData.
    setState(State::NoMoreData);
}

void RefreshFooter::resetNoMoreData() {
    if (m_state == State::NoMoreData) {
        setState(State::Idle);
    }
}

}  // namespace oskit::ui
