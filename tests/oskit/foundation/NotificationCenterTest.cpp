/*
 * Tests the notification center's matching by name and sender, its delivery order, how observer
 * changes made during a post take effect, and the Observation handle that ends an observation when
 * it is destroyed.
 */
#include "oskit/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oskit {
namespace {

// A null sender hears any sender, a pointer hears only that sender, and an empty name hears every
// name.
TEST(NotificationCenter, DeliversSynchronouslyInRegistrationOrderByNameAndSender) {
    NotificationCenter center;
    std::vector<std::string> heard;
    int sender = 0;
    int otherSender = 0;
    center.addObserver("login", nullptr, [&](const Notification& n) { heard.push_back("first:" + n.userInfo["uid"].string()); });
    center.addObserver("login", &sender, [&](const Notification&) { heard.push_back("from sender"); });
    center.addObserver("", nullptr, [&](const Notification& n) { heard.push_back("all:" + n.name); });
    center.addObserver("logout", nullptr, [&](const Notification&) { heard.push_back("logout"); });

    center.post("login", &sender, Value::dictionary({{"uid", "u1"}}));
    EXPECT_EQ(heard, (std::vector<std::string>{"first:u1", "from sender", "all:login"}));
    heard.clear();
    // From another sender the sender-bound observer stays silent; with no user info the uid reads
    // as an empty string.
    center.post("login", &otherSender);
    EXPECT_EQ(heard, (std::vector<std::string>{"first:", "all:login"}));
}

// A removal during a post takes effect at once, so second is skipped; an observer added during a
// post hears only later posts.
TEST(NotificationCenter, ChangesDuringADeliveryApplyAsDescribed) {
    NotificationCenter center;
    std::vector<std::string> heard;
    // It is declared first so that the first observer's lambda, which captures by reference,
    // removes the id assigned below.
    NotificationCenter::ObserverId second = 0;
    center.addObserver("n", nullptr, [&](const Notification&) {
        heard.push_back("first");
        center.removeObserver(second);
        center.addObserver("n", nullptr, [&](const Notification&) { heard.push_back("added"); });
    });
    second = center.addObserver("n", nullptr, [&](const Notification&) { heard.push_back("second"); });
    center.post("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
    heard.clear();
    center.post("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "added"}));
}

TEST(NotificationCenter, AnObservationEndsWithItsOwner) {
    NotificationCenter center;
    int calls = 0;
    {
        NotificationCenter::Observation observation = center.observe("n", nullptr, [&](const Notification&) { ++calls; });
        center.post("n");
        // Moving keeps the observation alive, so this post counts. The observation ends when moved
        // leaves scope, so the last post is not heard.
        NotificationCenter::Observation moved = std::move(observation);
        center.post("n");
    }
    center.post("n");
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace oskit
