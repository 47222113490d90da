/*
 * Exercises the reviews list on the user centre's strategy tab and its reply detail page against a
 * scripted server. Each test queues a reply with server.reply before the action that sends the
 * request. It then pumps the driver until a request count or model state changes, and checks
 * request parameters, frames and cell contents. The tests cover the sort menu, refused pages,
 * likes shared by list and detail through one model object, posting and replying, replies with
 * members of the wrong type, and the detail head's height and bar placement.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "oskit/ui/NavigationBar.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/TableViewCell.h"
#include "platform_sdk/core/DVNavigationController.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/URLEncode.h"
#include "platform_sdk/usercenter/DVPingCells.h"
#include "platform_sdk/usercenter/DVPingTwoVC.h"
#include "platform_sdk/usercenter/DVSuWebVC.h"
#include "tests/platform_sdk/usercenter/StrategyFixture.h"
#include "tests/support/ValueEdit.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

class ReviewsTest : public StrategyFixture {
protected:
    // Queues a one-article guides page and the given comments page before navigating, because
    // openTab waits for the article list's first reply and openReviews waits for a new comments
    // request. Returns null if the tab or the reviews title cannot be opened.
    DVPingVC* open(const Value& reply) {
        server.reply(DVPath::kGuides, guides(1, 1, 1, 1));
        server.reply(DVPath::kComments, reply);
        DVSuStrategyVC* tab = openTab();
        return tab ? openReviews(*tab) : nullptr;
    }
    // dynamic_pointer_cast yields null when the row's cell is not a DVPingCell, which callers
    // catch with ASSERT_NE.
    std::shared_ptr<DVPingCell> cell(DVPingVC& page, int row) {
        return std::dynamic_pointer_cast<DVPingCell>(page.tableView().cellForRow({0, row}));
    }
    // Waits for the toast `text`, then lets it go.
    bool toasted(const std::string& text) {
        const bool shown = pumpUntil([&] { return driver->findText(text) != nullptr; });
        // Advancing three seconds lets the toast leave, so a later toasted call for the same words
        // cannot match this one.
        driver->advance(3);
        return shown;
    }
};

TEST_F(ReviewsTest, RowsShowLikesRewardsAndBadgesAndTheMenuSortsByTime) {
    // Rows are id, name, content, good, isgood, level, vip, title. The reward shown is goldcoin =
    // level * 10, so level 2 gives "奖励20金币", level 1 gives "奖励10金币" and level 0 hides the reward.
    DVPingVC* page = open(reviewPage({{1, "星河旅人", "画面精致，剧情用心。", 128, 1, 2, true, true},
                                      {2, "小狐狸", "组队很有意思。", 56, 0, 1, false, true},
                                      {3, "夜行者", "每日任务有点多。", 7, 0, 0, true, false}}));
    ASSERT_NE(page, nullptr);
    // px "1" is the hot sort that the menu's first title "按热度" names, and pagecode "1" is the
    // first page. The other values are the fixture's account.
    EXPECT_EQ(server.received(DVPath::kComments).back().parameters, Value::dictionary({{"appid", "a9"},
                                                                                       {"gid", "g7"},
                                                                                       {"username", "alice"},
                                                                                       {"cpsId", "ch3"},
                                                                                       {"px", "1"},
                                                                                       {"pagecode", "1"}}));
    // The layout stacks a 44-high banner at the top, a 30-high bar at y 54 and the table from y 84
    // down to the 44-high input bar. For example, a height of 600 leaves the table 600 - 44 - 84 =
    // 472.
    const Size room = page->view().bounds().size;
    EXPECT_EQ(page->inputView().frame(), Rect(0, room.height - 44, room.width, 44));
    EXPECT_EQ(page->picView().frame(), Rect(0, 0, room.width, 44));
    EXPECT_EQ(page->topView().frame(), Rect(0, 54, room.width, 30));
    EXPECT_EQ(page->tableView().frame(), Rect(0, 84, room.width, room.height - 44 - 84));
    EXPECT_NE(page->refreshHeader(), nullptr);
    EXPECT_EQ(page->menu().currentTitle(), "按热度");

    // Expected state per row. The title picture's gap after the name is 60 when the VIP picture is
    // shown, as in row 0, and 5 when it is hidden, as in row 1.
    const struct {
        bool liked;
        bool goldHidden;
        const char* goldText;
        const char* goldColour;
        bool vipHidden;
        bool payHidden;
        double payLeft;
    } rows[] = {{true, false, "奖励20金币", "#e6a04d", false, false, 60},
                {false, false, "奖励10金币", "#6137E7", true, false, 5},
                {false, true, nullptr, nullptr, false, true, 0}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const auto& expected = rows[row];
        auto shown = cell(*page, row);
        ASSERT_NE(shown, nullptr);
        DVPingContentView& content = shown->content();
        // A review already liked (isgood 1) has its like button disabled.
        EXPECT_EQ(content.goodBtn()->isEnabled(), !expected.liked);
        EXPECT_EQ(content.goldView()->isHidden(), expected.goldHidden);
        if (expected.goldText) {
            EXPECT_EQ(content.goldL()->text(), expected.goldText);
            EXPECT_EQ(content.goldL()->textColor(), UIColorDVHex::colorWithHexString(expected.goldColour));
        }
        EXPECT_EQ(content.vipPic().isHidden(), expected.vipHidden);
        EXPECT_EQ(content.payPic().isHidden(), expected.payHidden);
        if (!expected.payHidden) {
            EXPECT_EQ(content.payPicLeft(), expected.payLeft);
            // The title picture starts payLeft past the name's right edge, so row 1 puts it at
            // nameL's maxX + 5.
            EXPECT_EQ(content.payPic().frame().origin.x, content.nameL().frame().maxX() + expected.payLeft);
        }
    }
    // The reward text and picture slant up to the right.
    const AffineTransform slant = AffineTransform::rotation(-M_PI / 4);
    EXPECT_EQ(cell(*page, 0)->content().goldL()->transform(), slant);
    EXPECT_EQ(cell(*page, 0)->content().goldPic()->transform(), slant);
    // reviewValue sends good as text, so 128 arrives as "128" and is shown unchanged.
    EXPECT_EQ(cell(*page, 0)->content().goodL()->text(), "128");
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-reviews.png")));

    // "按时间" asks for the first page again, by time.
    server.reply(DVPath::kComments, reviewPage({{3, "夜行者", "每日任务有点多。"}}));
    ASSERT_TRUE(driver->tap(page->menu()));
    driver->advance(1);
    // The options: centred, dark grey on light grey, no check mark on the chosen one.
    for (const char* title : {"按时间", "按热度"}) {
        // The front-most text is the option's, over the menu's own title.
        auto* label = dynamic_cast<Label*>(driver->findText(title));
        ASSERT_NE(label, nullptr) << title;
        // The label sits in the cell's content view, so the row is two superviews up.
        auto* row = dynamic_cast<TableViewCell*>(label->superview()->superview());
        ASSERT_NE(row, nullptr) << title;
        EXPECT_EQ(label->textAlignment(), TextAlignment::Center) << title;
        // A grey of 1/3 is about 85 of 255.
        EXPECT_EQ(label->textColor(), Color::gray(1.0 / 3)) << title;
        EXPECT_EQ(row->backgroundColor(), Color::gray(240.0 / 255)) << title;
        EXPECT_EQ(row->accessory(), TableViewCell::Accessory::None) << title;
    }
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-reviews-menu.png")));
    ASSERT_TRUE(driver->tapText("按时间"));
    ASSERT_TRUE(pumpUntil([&] { return page->models().size() == 1; }));
    const Value& parameters = server.received(DVPath::kComments).back().parameters;
    // Choosing "按时间" sends px "0", restarts at pagecode "1" and sets the page's flag to 0.
    EXPECT_EQ(parameters["px"], Value("0"));
    EXPECT_EQ(parameters["pagecode"], Value("1"));
    EXPECT_EQ(page->flag(), 0);

    // A refusal of a first page: its words, the rows stay, the spinner stops.
    server.reply(DVPath::kComments, reviewPage({}, 1, 1, 0));
    // The refresh handler is called directly instead of pulling the table.
    page->tableViewDidTriggerHeaderRefresh();
    EXPECT_TRUE(toasted("暂无权限"));
    EXPECT_EQ(page->models().size(), 1u);
    EXPECT_FALSE(page->refreshHeader()->isRefreshing());

    // The banner opens the rules.
    ASSERT_TRUE(driver->tap(page->picView()));
    driver->advance(1);
    auto* rules = dynamic_cast<DVSuWebVC*>(page->navigationController()->topViewController());
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->name(), "评论规则");
    // The banner pushes a web page titled "评论规则" at the endpoint base plus "Agreement/yz".
    EXPECT_EQ(rules->url(), DVEndpoints::baseURL() + "Agreement/yz");
}

TEST_F(ReviewsTest, ALikeCountsOnceInTheSharedModelSeenByTheListAndTheDetail) {
    // Review 5 starts with 7 likes, not liked, at level 1. Review 6 starts with 3 likes.
    DVPingVC* page = open(reviewPage({{5, "小狐狸", "组队很有意思。", 7, 0, 1}, {6, "团子", "", 3}}));
    ASSERT_NE(page, nullptr);
    // A refused like changes nothing.
    server.reply(DVPath::kLikeComment, Value::dictionary({{"a", 0}, {"b", "您已经点过赞了"}}));
    ASSERT_TRUE(driver->tap(*cell(*page, 1)->content().goodBtn()));
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kLikeComment) == 1; }));
    // Settling after the request lets the refusal be handled before checking that count and button
    // are unchanged.
    settle();
    EXPECT_EQ(cell(*page, 1)->content().goodL()->text(), "3");
    EXPECT_TRUE(cell(*page, 1)->content().goodBtn()->isEnabled());

    server.reply(DVPath::kLikeComment, Value::dictionary({{"a", 1}, {"b", "点赞成功"}}));
    ASSERT_TRUE(driver->tap(*cell(*page, 0)->content().goodBtn()));
    // A success raises the shared model's good from 7 to 8 and disables the button.
    ASSERT_TRUE(pumpUntil([&] { return page->models()[0]->good == 8; }));
    settle();
    EXPECT_EQ(server.received(DVPath::kLikeComment).back().parameters,
              Value::dictionary({{"username", "alice"}, {"appid", "a9"}, {"comments_id", "5"}}));
    EXPECT_EQ(cell(*page, 0)->content().goodL()->text(), "8");
    EXPECT_FALSE(cell(*page, 0)->content().goodBtn()->isEnabled());

    // The detail's head is the same review.
    server.reply(DVPath::kCommentReplies, reviewPage({{9, "夜行者", "同意。"}, {10, "阿青", "+1"}}, 1, 2));
    // Selecting row 0 pushes the detail, which fetches page 1 of 2 of that review's replies.
    page->didSelectRow(page->tableView(), {0, 0});
    driver->advance(1);
    auto* detail = dynamic_cast<DVPingTwoVC*>(page->navigationController()->topViewController());
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return detail->models().size() == 2; }));
    settle();
    // The detail holds the list's own model object, not a copy, so the earlier like shows as 8
    // with a disabled button without another request.
    EXPECT_EQ(detail->headModel(), page->models()[0]);
    EXPECT_EQ(detail->headView().goodL()->text(), "8");
    EXPECT_FALSE(detail->headView().goodBtn()->isEnabled());
    // The head view is sized by the model's headH, which the last test breaks down.
    EXPECT_EQ(detail->headView().frame().size.height, page->models()[0]->headH());
    EXPECT_EQ(detail->navTitleL()->text(), "评论");
    EXPECT_EQ(server.received(DVPath::kCommentReplies).back().parameters,
              Value::dictionary({{"appid", "a9"},
                                 {"gid", "g7"},
                                 {"username", "alice"},
                                 {"cpsId", "ch3"},
                                 {"comments_id", "5"},
                                 {"pagecode", "1"}}));
    // The detail has no pull-to-refresh header; it pages only through its footer.
    EXPECT_EQ(detail->refreshHeader(), nullptr);
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-review-detail.png")));

    // The next page of replies is appended.
    server.reply(DVPath::kCommentReplies, reviewPage({{11, "路过的风", "赞"}}, 2, 2));
    detail->tableViewDidTriggerFooterRefresh();
    ASSERT_TRUE(pumpUntil([&] { return detail->models().size() == 3; }));
    EXPECT_EQ(server.received(DVPath::kCommentReplies).back().parameters["pagecode"], Value("2"));
}

TEST_F(ReviewsTest, PostsCarryTheTextUncheckedAndToastWhatTheServerSays) {
    DVPingVC* page = open(reviewPage({{5, "小狐狸", "组队很有意思。", 7}}));
    ASSERT_NE(page, nullptr);
    // An empty bar still posts; a refusal's words show as a success's would.
    server.reply(DVPath::kPostComment, Value::dictionary({{"a", 0}, {"b", "评论内容不能为空"}}));
    ASSERT_TRUE(driver->tap(page->inputView().sendBtn()));
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kPostComment) == 1; }));
    EXPECT_EQ(
        server.received(DVPath::kPostComment).back().parameters,
        Value::dictionary(
            {{"gid", "g7"}, {"username", "alice"}, {"appid", "a9"}, {"cpsId", "ch3"}, {"content", ""}}));
    EXPECT_TRUE(toasted("评论内容不能为空"));
    // A closed connection is reported as "服务器错误".
    server.closeConnection(DVPath::kPostComment);
    page->doCommitWithText("好");
    EXPECT_TRUE(toasted("服务器错误"));

    // A reply names the review it answers, and the replies are not fetched again.
    server.reply(DVPath::kCommentReplies, reviewPage({}));
    page->didSelectRow(page->tableView(), {0, 0});
    driver->advance(1);
    auto* detail = dynamic_cast<DVPingTwoVC*>(page->navigationController()->topViewController());
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kCommentReplies) == 1; }));
    settle();
    server.reply(DVPath::kPostComment, Value::dictionary({{"a", 1}, {"b", "回复成功"}}));
    // Tapping the text view starts editing, which typing needs.
    ASSERT_TRUE(driver->tap(detail->inputView().textView()));
    driver->advance(1);
    ASSERT_TRUE(detail->inputView().isEditing());
    // The emoji checks that text outside the basic plane reaches plainText and the request intact.
    ASSERT_TRUE(driver->keyboard().type("说得对😀"));
    EXPECT_EQ(detail->inputView().plainText(), "说得对😀");
    driver->advance(1);
    // Counting earlier posts first lets the wait detect just this reply's request.
    const std::size_t posted = server.count(DVPath::kPostComment);
    ASSERT_TRUE(driver->tap(detail->inputView().sendBtn()));
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kPostComment) == posted + 1; }));
    const Value& reply = server.received(DVPath::kPostComment).back().parameters;
    // A reply carries the reviewed comment's id as "pid" and sends no string "comments_id".
    EXPECT_EQ(reply["pid"], Value("5"));
    EXPECT_EQ(reply["content"], Value("说得对😀"));
    EXPECT_FALSE(reply["comments_id"].isString());
    EXPECT_TRUE(toasted("回复成功"));
    // A successful reply leaves the replies request count at one: the list is not fetched again.
    EXPECT_EQ(server.count(DVPath::kCommentReplies), 1u);
}

// A like or a post whose reply has a member of the wrong type fails as a lost one does: the like
// changes nothing, the post shows "服务器错误".
TEST_F(ReviewsTest, RepliesWithAMemberOfTheWrongTypeFailAsLostOnes) {
    DVPingVC* page = open(reviewPage({{5, "小狐狸", "组队很有意思。", 7}}));
    ASSERT_NE(page, nullptr);
    using tavix::test::withMember;
    const Value liked = Value::dictionary({{"a", 1}, {"b", "点赞成功"}});
    // The status "a" is replaced by non-numeric text, an array, a fractional number and an object;
    // each is handled as a failed like.
    const Value likes[] = {withMember(liked, {"a"}, Value("1x")), withMember(liked, {"a"}, Value::array({1})),
                           withMember(liked, {"a"}, Value(1.5)),
                           withMember(liked, {"a"}, Value::dictionary({}))};
    for (const Value& like : likes) {
        SCOPED_TRACE(like.description());
        const std::size_t before = server.count(DVPath::kLikeComment);
        server.reply(DVPath::kLikeComment, like);
        ASSERT_TRUE(driver->tap(*cell(*page, 0)->content().goodBtn()));
        ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kLikeComment) == before + 1; }));
        settle();
        // Seven likes and an enabled button show that no state changed.
        EXPECT_EQ(page->models()[0]->good, 7);
        EXPECT_EQ(cell(*page, 0)->content().goodL()->text(), "7");
        EXPECT_TRUE(cell(*page, 0)->content().goodBtn()->isEnabled());
    }
    // The status as the text of a number is a success.
    server.reply(DVPath::kLikeComment, withMember(liked, {"a"}, Value("1")));
    ASSERT_TRUE(driver->tap(*cell(*page, 0)->content().goodBtn()));
    ASSERT_TRUE(pumpUntil([&] { return page->models()[0]->good == 8; }));

    const Value posted = Value::dictionary({{"a", 1}, {"b", "评论成功"}});
    // The message "b" is replaced by an array, an object and a boolean. Each is logged as a
    // refused success and toasted as a lost post.
    const Value posts[] = {withMember(posted, {"b"}, Value::array({"评论成功"})),
                           withMember(posted, {"b"}, Value::dictionary({{"b", "评论成功"}})),
                           withMember(posted, {"b"}, Value(true))};
    for (const Value& post : posts) {
        SCOPED_TRACE(post.description());
        server.reply(DVPath::kPostComment, post);
        page->doCommitWithText("好");
        EXPECT_TRUE(toasted("服务器错误"));
        EXPECT_TRUE(logged("sent a success that is refused"));
    }
}

TEST_F(ReviewsTest, TheDetailHeadIsTheTextHeightPlusItsFixedPartsAndTheBarKeepsOffTheIndicator) {
    // An empty text measures as one line of "无".
    auto empty = DVPingModel::fromValue(reviewValue({1, "团子", ""}));
    auto oneLine = DVPingModel::fromValue(reviewValue({2, "团子", "无"}));
    EXPECT_EQ(empty->headH(), oneLine->headH());
    // The head height is the text's height at width 375 - 32 = 343 and size 13, plus 147.5 for the
    // parts that do not depend on the text.
    EXPECT_EQ(empty->headH(), URLEncode::getHeightWithText("无", 375 - 32, 13) + 147.5);
    EXPECT_GT(empty->headH(), 147.5);

    const struct {
        bool notched;
        double bottom;
    } screens[] = {{false, 0}, {true, 34}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.notched);
        openWindow({375, 812});
        if (screen.notched) {
            window->setSafeAreaInsets({44, 0, 34, 0});
        }
        server.reply(DVPath::kCommentReplies, reviewPage({}));
        // The detail is built directly with its head model set before it is pushed, without going
        // through the list.
        auto detail = std::make_shared<DVPingTwoVC>();
        detail->setHeadModel(DVPingModel::fromValue(reviewValue({3, "夜行者", "剧情第三章有点长。"})));
        auto stack = std::make_shared<DVNavigationController>(std::make_shared<ViewController>());
        window->rootViewController()->present(stack, false);
        stack->pushViewController(detail, false);
        driver->settle();
        // The footer appears once the empty replies page has been handled.
        ASSERT_TRUE(pumpUntil([&] { return detail->refreshFooter() != nullptr; }));
        settle();
        const Rect bar = driver->frameOf(detail->inputView());
        // Without a notch the bar sits at 812 - 44 = 768; with the notch at 812 - 34 - 44 = 734.
        EXPECT_EQ(bar, Rect(0, 812 - screen.bottom - 44, 375, 44));
        // The table runs from under the navigation bar to the comment bar.
        const Rect table = driver->frameOf(detail->tableView());
        EXPECT_EQ(table.origin.y, NavigationBar::kHeight);
        EXPECT_EQ(table.maxY(), bar.origin.y);
        EXPECT_EQ(detail->tableView().tableHeaderView().get(), &detail->headView());
        // Dismissing the stack lets the next screen open a new window without this detail on top.
        stack->dismiss(false);
        driver->settle();
    }
}

}  // namespace
