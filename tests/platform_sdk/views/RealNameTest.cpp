/*
 * Drives the real-name verification form on the fixture's white login card and checks what it
 * shows, what it sends and where it leads. Each test calls show to build a fresh form from its
 * nib, give it a new login reply and two counting callbacks, and put it on the card. fill then
 * types into the two fields before the commit button is tapped. The fake server's replies, whether
 * immediate, held back or broken, decide how a verification ends, and the shared store and the
 * login reply are read back afterwards.
 */
#include <gtest/gtest.h>

#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/UIViewExtension.h"
#include "platform_sdk/views/DVLoginRzView.h"
#include "tests/platform_sdk/views/StepViewsFixture.h"

using oskit::Value;

// The real-name form on the login card.
class RealNameTest : public StepViewsTest {
protected:
    void show(bool mandatory) {
        // Each showing gets a new login reply with status "0", so a test sees it turn into "2"
        // only when a verification lands.
        loginData = std::make_shared<LoginResult>();
        loginData->isMustRZ = mandatory;
        loginData->rzStatus = Value("0");
        // ViewFromXib hands back a base view, so the nib's root is cast to the form type. The
        // assertion stops the helper when the nib gives nothing.
        form = std::static_pointer_cast<DVLoginRzView>(UIViewExtension::ViewFromXib(DVLoginRzView::kNibName));
        ASSERT_TRUE(form);
        form->setLoginData(loginData);
        // The callbacks only count, so tests can assert how many times the form led on or opened
        // details.
        form->setRzBlock([this] { ++rzCalls; });
        form->setGoToDetail([this] { ++detailCalls; });
        card->addSubview(form);
        // Settling lays the form out, so frame and visibility checks see final values.
        driver->settle();
    }
    void fill(const std::string& name, const std::string& number) {
        form->nameF().setText(name);
        form->codeF().setText(number);
    }
    // Leaving the card shows up as a null or different superview.
    bool onCard() const { return form->superview() == card.get(); }

    std::shared_ptr<LoginResult> loginData;
    std::shared_ptr<DVLoginRzView> form;
    int rzCalls = 0;
    int detailCalls = 0;
};

TEST_F(RealNameTest, MandatoryFormHasNoCloseAndItsCommitSpansTheForm) {
    struct Case {
        bool mandatory;
        bool closeHidden;
        double commitLeft;
    };
    // The card is 300 wide, so a commit button from 15 to 285 keeps 15-point margins. The optional
    // form starts it at 157.5, just past the middle at 150, with the same right edge.
    for (const Case& c : {Case{true, true, 15}, Case{false, false, 157.5}}) {
        SCOPED_TRACE(c.mandatory);
        show(c.mandatory);
        EXPECT_EQ(form->closeBtn().isHidden(), c.closeHidden);
        EXPECT_EQ(form->rzBtnLeft(), c.commitLeft);
        EXPECT_EQ(form->commitBtn().frame().origin.x, c.commitLeft);
        EXPECT_EQ(form->commitBtn().frame().maxX(), 285);
        // With the close button gone the only way out is a verification.
        EXPECT_EQ(shows("稍后认证"), !c.mandatory);
        // Removing each form before the next case keeps its texts out of the next case's searches.
        form->removeFromSuperview();
    }
    EXPECT_EQ(rzCalls, 0);
}

TEST_F(RealNameTest, FieldChecksStopAtTheFirstEmptyFieldAndSendNothing) {
    show(true);
    struct Case {
        const char* name;
        const char* number;
        const char* toast;
    };
    // The first two cases expect the same toast, so the name check comes first whatever the number
    // field holds.
    for (const Case& c : {Case{"", "", "请输入姓名"}, Case{"", "110101199003077777", "请输入姓名"},
                          Case{"张三", "", "请输入身份证号"}}) {
        SCOPED_TRACE(c.toast);
        fill(c.name, c.number);
        driver->tap(form->commitBtn());
        EXPECT_TRUE(shows(c.toast)) << tree();
        // Three seconds lets the toast go, so the next case cannot pass on the previous one's
        // toast.
        driver->advance(3);
        EXPECT_FALSE(shows(c.toast));
    }
    // A short run gives any stray request time to reach the server before the count of zero is
    // checked.
    loop.runOnce(0.1);
    EXPECT_EQ(server.count(DVPath::kRealNameCheck), 0u);
    EXPECT_TRUE(onCard());
}

TEST_F(RealNameTest, AVerificationUpdatesTheStoreAndTheLoginReplyAndLeaves) {
    server.reply(DVPath::kRealNameCheck,
                 Value::dictionary({{"z", 1}, {"b", "认证成功"}, {"frz", 0}, {"nrz", "2"}, {"lmit", "5400"}}));
    show(true);
    fill("张三", "110101199003077777");
    driver->tap(form->commitBtn());
    answered(DVPath::kRealNameCheck);

    // The user and game sent beside the typed values come from the logged-in session the fixture
    // sets up.
    EXPECT_EQ(sent(DVPath::kRealNameCheck),
              Value::dictionary({{"id", "110101199003077777"}, {"r", "张三"}, {"i", "alice"}, {"g", "g7"}}));
    // The status from the reply reaches both the shared store and the login reply and clears the
    // mandatory flag, and the form leads on exactly once.
    EXPECT_EQ(ShareVale::sharedInstance()->isRz(), Value("2"));
    EXPECT_FALSE(loginData->isMustRZ);
    EXPECT_EQ(loginData->rzStatus, Value("2"));
    EXPECT_EQ(loginData->lmitTime, Value("5400"));
    EXPECT_EQ(rzCalls, 1);
    EXPECT_FALSE(onCard());
    // The fields are emptied on leaving, so a later showing starts blank.
    EXPECT_EQ(form->nameF().text(), "");
    EXPECT_EQ(form->codeF().text(), "");
}

TEST_F(RealNameTest, ARefusalOrNoReplyKeepsTheFormFilled) {
    struct Case {
        Reply reply;
        Value value;
        const char* toast;
    };
    for (const Case& c : {Case{Reply::Value, Value::dictionary({{"z", 0}, {"b", "身份证号格式错误"}}), "身份证号格式错误"},
                          Case{Reply::Broken, Value(), "服务器错误"}}) {
        SCOPED_TRACE(c.toast);
        // The server's count spans all cases, so each case waits for one more request than before
        // it.
        const std::size_t before = server.count(DVPath::kRealNameCheck);
        serve(DVPath::kRealNameCheck, c.reply, c.value);
        show(false);
        // A four-digit number is still sent: the form checks only for empty fields, and the
        // refusal comes from the server.
        fill("张三", "1101");
        driver->tap(form->commitBtn());
        answered(DVPath::kRealNameCheck, before + 1);
        EXPECT_TRUE(pumpUntil([&] { return shows(c.toast); }, 5)) << tree();
        EXPECT_TRUE(onCard());
        EXPECT_EQ(form->nameF().text(), "张三");
        EXPECT_EQ(form->codeF().text(), "1101");
        EXPECT_EQ(rzCalls, 0);
        EXPECT_EQ(loginData->rzStatus, Value("0"));
        // The toast is let go before the form is removed, so the next case's search is not
        // satisfied by it.
        driver->advance(3);
        form->removeFromSuperview();
    }
}

// The form leads on once per showing: a second tap while the verification is on its way sends
// nothing, and a verification that comes after the player closed the form (which led on already)
// only records the status.
TEST_F(RealNameTest, AVerificationLeadsOnOncePerShowing) {
    // The reply is held for half a second, so the second tap lands while the first verification is
    // still out.
    server.stall(DVPath::kRealNameCheck, 0.5,
                 Value::dictionary({{"z", 1}, {"b", "认证成功"}, {"frz", 0}, {"nrz", "2"}, {"lmit", "5400"}}));
    show(false);
    fill("张三", "110101199003077777");
    driver->tap(form->commitBtn());
    driver->tap(form->commitBtn());
    ASSERT_TRUE(pumpUntil([&] { return rzCalls > 0; }));
    answered(DVPath::kRealNameCheck);
    EXPECT_EQ(server.count(DVPath::kRealNameCheck), 1u);
    EXPECT_EQ(rzCalls, 1);
    EXPECT_FALSE(onCard());

    // Resetting the store's status lets the wait below notice this second verification arriving.
    ShareVale::sharedInstance()->setIsRz(Value("0"));
    show(false);
    fill("张三", "110101199003077777");
    driver->tap(form->commitBtn());
    // Closing leads on at once, before the held reply lands.
    driver->tap(form->closeBtn());
    EXPECT_EQ(rzCalls, 2);
    ASSERT_TRUE(pumpUntil([&] { return ShareVale::sharedInstance()->isRz() == Value("2"); }));
    answered(DVPath::kRealNameCheck, 2);
    // The late reply still records "2" in the store and the login reply, but it does not call the
    // callback a third time.
    EXPECT_EQ(rzCalls, 2);
    EXPECT_EQ(loginData->rzStatus, Value("2"));
    EXPECT_FALSE(onCard());
}

TEST_F(RealNameTest, ClosingLeadsOnInTheLoginChainButOnlyRemovesTheCoverElsewhere) {
    show(false);
    fill("张", "11");
    driver->tap(form->closeBtn());
    EXPECT_EQ(rzCalls, 1);
    EXPECT_FALSE(onCard());
    EXPECT_EQ(form->nameF().text(), "");
    EXPECT_EQ(form->codeF().text(), "");

    // The user centre's form sits on a dimming cover that goes with it, and calls nothing.
    auto cover = std::make_shared<oskit::ui::View>(root->view().bounds());
    root->view().addSubview(cover);
    // With the cover flag set, closing removes the form's parent cover as well and skips the
    // callback.
    form->setIsShowCover(true);
    cover->addSubview(form);
    // This point is the middle of the 375 by 667 window.
    form->setCenter({187.5, 333.5});
    driver->settle();
    driver->tap(form->closeBtn());
    EXPECT_EQ(rzCalls, 1);
    EXPECT_EQ(cover->superview(), nullptr);
    EXPECT_EQ(form->superview(), nullptr);
}

TEST_F(RealNameTest, DetailsTheBoxAddressAndTheReturnKey) {
    show(false);
    driver->tap(form->detailBtn());
    EXPECT_EQ(detailCalls, 1);
    // The box-app address of the login reply opens with the system; none, nothing.
    form->doReceive();
    ShareVale::sharedInstance()->iosWapBoxUrl = Value("https://box.example/wap");
    form->doReceive();
    EXPECT_EQ(oskit::UrlOpener::shared().openedURLs(), std::vector<std::string>{"https://box.example/wap"});
    // Return in the name field goes on to the number.
    driver->tap(form->nameF());
    EXPECT_TRUE(form->nameF().isEditing());
    driver->keyboard().pressReturn();
    EXPECT_FALSE(form->nameF().isEditing());
    EXPECT_TRUE(form->codeF().isEditing());
}

// A screen a person can look at: build/test-artifacts/sdk-real-name.png.
TEST_F(RealNameTest, Artifact) {
    show(false);
    fill("张三", "");
    // Committing with the number empty raises the number toast, and a fifth of a second lets it
    // appear in the picture.
    driver->tap(form->commitBtn());
    driver->advance(0.2);
    ASSERT_TRUE(driver->writePng(artifact("sdk-real-name.png"), 2.0));
}
