/*
 * Runs the comment detail page: a review heads the table, its replies load page by page beneath
 * it, and the comment bar posts replies with the review's id as "pid". The head view and its grey
 * replies band are built once and re-framed, together with the table and bar, in layoutPage on
 * every layout pass and again on appearing. The head's height comes from the head model's cached
 * headH.
 */
#include "platform_sdk/usercenter/DVPingTwoVC.h"

#include "oskit/ui/Label.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/usercenter/DVPingCells.h"
#include "platform_sdk/usercenter/DVPingContentView.h"

using namespace oskit::ui;
using oskit::Value;

namespace {
constexpr int kRepliesBandTag = 701;
constexpr double kRepliesBandHeight = 34;
}  // namespace

void DVPingTwoVC::viewDidLoad() {
    DVPingListVC::viewDidLoad();
    // A page opened without a model gets an empty one, so headH and the parameters have a model to
    // read.
    if (!m_headModel) {
        m_headModel = std::make_shared<DVPingModel>();
    }
    navTitleL()->setText("评论");
    navTitleL()->sizeToFit();
    view().setBackgroundColor(Color::white());
    tableView().registerClass<DVPingTwoCell>(DVPingTwoCell::kIdentifier);
    // No pull-down header: the first page comes at once.
    tableViewDidTriggerHeaderRefresh();
    view().addSubview(inputView().shared_from_this());
}

DVPingContentView& DVPingTwoVC::headView() {
    if (!m_headView) {
        m_headView = std::make_shared<DVPingContentView>(true);
        m_headView->setBackgroundColor(Color::white());
        // On first use the head takes the view's width and the model's headH; layoutPage re-frames
        // it on every pass anyway.
        m_headView->setFrame(Rect(0, 0, view().bounds().size.width, m_headModel ? m_headModel->headH() : 0));
        m_headView->setModel(m_headModel);
        m_headView->setMyVC(weakAs<DVPingTwoVC>());
        // The head ends in a grey band that titles the replies under it.
        auto band = std::make_shared<Label>();
        band->setTag(kRepliesBandTag);
        band->setText("    全部回复");
        band->setFont(Font::boldSystem(14));
        band->setTextColor(Color::gray(0.2));
        band->setBackgroundColor(Color::gray(0.96));
        m_headView->addSubview(band);
    }
    return *m_headView;
}

void DVPingTwoVC::viewWillLayoutSubviews() {
    layoutPage();
}

void DVPingTwoVC::viewDidAppear(bool animated) {
    DVPingListVC::viewDidAppear(animated);
    layoutPage();
}

void DVPingTwoVC::layoutPage() {
    const Size size = view().bounds().size;
    Window* w = view().window();
    // The bar keeps off the home indicator; the table starts under the navigation bar, which
    // the page's view already lies below.
    const double bottom = w ? w->safeAreaInsets().bottom : 0;
    DVInputView& bar = inputView();
    const double h = bar.heightThatFits();
    // While editing, the bar's frame is left alone and the table is sized as though the bar were
    // at rest. For example, with a height of 667, a bottom inset of 34 and a bar 50 high, the bar
    // sits at y 583 and the table is 583 high.
    if (!bar.isEditing()) {
        bar.setBarFrame(Rect(0, size.height - h - bottom, size.width, h));
    }
    const double barY = bar.isEditing() ? size.height - h - bottom : bar.frame().origin.y;
    tableView().setFrame(Rect(0, 0, size.width, std::max(0.0, barY)));
    const double headH = m_headModel->headH();
    headView().setFrame(Rect(0, 0, size.width, headH));
    if (View* band = headView().viewWithTag(kRepliesBandTag)) {
        // The band fills the head's bottom 34 points under the review, down to its full height.
        band->setFrame(Rect(0, headH - kRepliesBandHeight, size.width, kRepliesBandHeight));
    }
    // Setting the header again on each layout lets the table pick up the head's current height.
    tableView().setTableHeaderView(headView().shared_from_this());
}

const char* DVPingTwoVC::listPath() const {
    return DVPath::kCommentReplies;
}

Value DVPingTwoVC::listParameters() const {
    ShareVale& share = *ShareVale::sharedInstance();
    return Value::dictionary({{"appid", share.appID()},
                              {"gid", share.gameID()},
                              {"username", share.userName()},
                              {"cpsId", share.chanelid()},
                              {"comments_id", m_headModel ? m_headModel->Id : 0}});
}

Value DVPingTwoVC::commitParameters() const {
    ShareVale& share = *ShareVale::sharedInstance();
    return Value::dictionary({{"gid", share.gameID()},
                              {"username", share.userName()},
                              {"appid", share.appID()},
                              {"pid", m_headModel ? m_headModel->Id : 0},
                              {"cpsId", share.chanelid()}});
}

TableViewCellPtr DVPingTwoVC::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell = std::static_pointer_cast<DVPingTwoCell>(table.dequeueReusableCell(DVPingTwoCell::kIdentifier, indexPath));
    // A row with no model gets a null model, which leaves the reused cell's old content showing.
    cell->setModel(modelAt(indexPath.row));
    cell->setMyVC(weakAs<DVPingTwoVC>());
    return cell;
}

std::optional<double> DVPingTwoVC::heightForRow(TableView& table, IndexPath indexPath) {
    const auto model = modelAt(indexPath.row);
    // A row with no model is 0 high.
    return model ? DVPingTwoCell::heightFor(*model, table.bounds().size.width) : 0.0;
}
