/*
 * Builds the user-centre fixture for strategy-tab tests and the reply bodies those tests queue.
 * openTab must run first: it selects the strategy tab and waits for the article list's first
 * reply. openReviews or swipeLeft then act on the tab it returns. guides, reviewValue and
 * reviewPage build the dictionaries the scripted server sends. Each ReviewRow default gives a
 * review with no likes, level 0, and no VIP or title picture.
 */
#pragma once

#include <string>

#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/usercenter/DVPingVC.h"
#include "platform_sdk/usercenter/DVStrategyVC.h"
#include "platform_sdk/usercenter/DVSuStrategyVC.h"
#include "tests/platform_sdk/usercenter/UserCentreFixture.h"

// The user centre opened on its strategy tab, with replies for its lists.
class StrategyFixture : public UserCentreTest {
protected:
    // Opens the user centre on its strategy tab and waits for the article list's first reply.
    DVSuStrategyVC* openTab() {
        DVSuTabBarVC* centre = openUserCentre();
        // Returns null when the user centre cannot be opened, so callers can stop early.
        if (!centre) {
            return nullptr;
        }
        centre->setSelectedIndex(DVSuTabBarVC::Strategy);
        driver->settle();
        auto* tab = rootOf<DVSuStrategyVC>(*centre, DVSuTabBarVC::Strategy);
        // The article list's footer exists only once its first reply has been handled.
        EXPECT_TRUE(pumpUntil([&] { return strategyPage(*tab).refreshFooter() != nullptr; }));
        settle();
        return tab;
    }
    // Swipes the tab's paged area one page left (to the reviews).
    void swipeLeft(DVSuStrategyVC& tab) {
        const oskit::ui::Rect frame = driver->frameOf(tab.scrollView());
        const double y = frame.origin.y + frame.size.height / 2;
        // The drag runs from 30 points inside the right edge to 30 points inside the left edge,
        // along the vertical middle.
        ASSERT_TRUE(driver->drag({frame.maxX() - 30, y}, {frame.origin.x + 30, y}, 6, 0.15));
        driver->advance(2);
    }
    // The reviews page, shown and with its first reply in.
    DVPingVC* openReviews(DVSuStrategyVC& tab) {
        const std::size_t before = server.count(DVPath::kComments);
        // The title after the first is the reviews', which is child 1 of the tab.
        if (!driver->tap(tab.titleButton(DVSuSegmentedVC::kFirstTitleTag + 1))) {
            return nullptr;
        }
        driver->advance(2);
        auto& page = dynamic_cast<DVPingVC&>(*tab.children().at(1));
        // Requires both a new comments request and the footer, since the footer exists only once
        // that request's reply has been handled.
        EXPECT_TRUE(pumpUntil([&] { return server.count(DVPath::kComments) > before && page.refreshFooter() != nullptr; }));
        settle();
        driver->advance(1);
        return &page;
    }
    static DVStrategyVC& strategyPage(DVSuStrategyVC& tab) {
        return dynamic_cast<DVStrategyVC&>(*tab.children().at(0));
    }
};

// Builds count articles numbered from first. The day digit i % 9 + 1 stays between 1 and 9, so the
// "0" before it always gives two digits.
inline oskit::Value guides(int first, int count, int page, int total) {
    oskit::Value lists = oskit::Value::array({});
    for (int i = first; i < first + count; ++i) {
        lists.append(oskit::Value::dictionary({{"post_title", "攻略" + std::to_string(i)},
                                               {"post_date", "2026-12-0" + std::to_string(i % 9 + 1)},
                                               {"pic1", "not a url"},
                                               {"openurl", "http://127.0.0.1:9/article" + std::to_string(i)}}));
    }
    return oskit::Value::dictionary({{"lists", lists}, {"now_page", page}, {"total_page", total}});
}

// A review as the comment lists send it.
struct ReviewRow {
    int id;
    const char* name;
    const char* content;
    int good = 0;
    int isgood = 0;
    int level = 0;
    bool vip = false;
    bool title = false;
};

// good is sent as text and goldcoin is level * 10. paypic is a dictionary with a picture when
// title is set, otherwise an empty array.
inline oskit::Value reviewValue(const ReviewRow& row) {
    return oskit::Value::dictionary(
        {{"id", row.id},
         {"full_name", row.name},
         {"content", row.content},
         {"createtime", "2026-12-12 20:00"},
         {"plpic", ""},
         {"avatar", ""},
         {"number_reply", 0},
         {"good", std::to_string(row.good)},
         {"isgood", row.isgood},
         {"level", row.level},
         {"goldcoin", row.level * 10},
         {"vippic", row.vip ? "http://127.0.0.1:9/vip.png" : ""},
         {"paypic", row.title ? oskit::Value::dictionary({{"pic", "http://127.0.0.1:9/title.png"}})
                              : oskit::Value::array({})}});
}

// Wraps the rows in status "a", message "b" and body "c". Status 1 sends "ok"; any other status
// sends the refusal text "暂无权限".
inline oskit::Value reviewPage(std::initializer_list<ReviewRow> rows, int page = 1, int total = 1, int status = 1) {
    oskit::Value lists = oskit::Value::array({});
    for (const ReviewRow& row : rows) {
        lists.append(reviewValue(row));
    }
    return oskit::Value::dictionary(
        {{"a", status},
         {"b", status == 1 ? "ok" : "暂无权限"},
         {"c", oskit::Value::dictionary({{"lists", lists}, {"now_page", page}, {"total_page", total}})}});
}
