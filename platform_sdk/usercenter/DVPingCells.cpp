/*
 * Defines the two table cells that wrap a DVPingContentView. The review cell frames the content on
 * an inset white card with a shadow; the reply cell fills its row with likes left out. Each cell's
 * static heightFor must match what its layoutSubviews draws, because the table sizes rows from
 * heightFor before any layout.
 */
#include "platform_sdk/usercenter/DVPingCells.h"

#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIViewExtension.h"

using namespace oskit::ui;

DVPingCell::DVPingCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    m_bgView = std::make_shared<View>();
    m_bgView->setBackgroundColor(Color::white());
    m_content = std::make_shared<DVPingContentView>(true);
    contentView().addSubview(m_bgView);
    m_bgView->addSubview(m_content);
}

// The card's insets come off the width before the content is measured and are added back in
// height: at width 375 the content is measured at 351, giving its text height + 118, and the row
// is that + 12.
double DVPingCell::heightFor(const DVPingModel& model, double width) {
    return DVPingContentView::heightFor(model, width - 2 * kInsetX, true) + 2 * kInsetY;
}

void DVPingCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Size size = contentView().bounds().size;
    // The card follows the content view's bounds less 12 on each side and 6 above and below, so it
    // matches the room heightFor reserved.
    m_bgView->setFrame(Rect(kInsetX, kInsetY, size.width - 2 * kInsetX, size.height - 2 * kInsetY));
    // The shadow is set again at each layout, after the card's frame has been set.
    UIViewExtension::setShadowWithRadius(*m_bgView, 10);
    m_content->setFrame(m_bgView->bounds());
}

DVPingTwoCell::DVPingTwoCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::white());
    m_content = std::make_shared<DVPingContentView>(false);
    contentView().addSubview(m_content);
}

double DVPingTwoCell::heightFor(const DVPingModel& model, double width) {
    return DVPingContentView::heightFor(model, width, false);
}

void DVPingTwoCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    m_content->setFrame(contentView().bounds());
}
