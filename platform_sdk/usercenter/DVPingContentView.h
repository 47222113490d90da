#pragma once

#include <memory>

#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/ViewController.h"
#include "platform_sdk/usercenter/DVPingModel.h"

// What a review row, the detail page's head and a reply row show of a review: avatar, name with
// its VIP and title badges, time and text; reviews also a like button with its count and, when
// rewarded, a corner badge with the coins. The title badge opens the title explanation page.
class DVPingContentView : public oskit::ui::View {
public:
    static constexpr double kPadding = 16;
    static constexpr double kTextTop = 68;
    static constexpr double kTextFont = 13;
    // The title badge's offset from the name: beside it, or past the VIP badge.
    static constexpr double kPayPicLeftAlone = 5;
    static constexpr double kPayPicLeftAfterVip = 60;
    static constexpr const char* kLevelOneColour = "#6137E7";
    static constexpr const char* kOtherLevelColour = "#e6a04d";

    // `withLikes`: the like button and the reward badge (reviews); replies have neither.
    explicit DVPingContentView(bool withLikes);

    // The height the view needs at `width` for `model`'s text.
    static double heightFor(const DVPingModel& model, double width, bool withLikes);

    const std::shared_ptr<DVPingModel>& model() const { return m_model; }
    void setModel(std::shared_ptr<DVPingModel> model);
    // The page that pushes the pages this view opens.
    void setMyVC(std::weak_ptr<oskit::ui::ViewController> page) { m_myVC = std::move(page); }

    // Likes the review (once): the count and icon change in the shared model on success.
    void doGoodBtnClick();
    void goToWebVc();

    oskit::ui::ImageView& iconView() const { return *m_iconView; }
    oskit::ui::Label& nameL() const { return *m_nameL; }
    oskit::ui::Label& timeL() const { return *m_timeL; }
    oskit::ui::Label& showL() const { return *m_showL; }
    oskit::ui::ImageView& vipPic() const { return *m_vipPic; }
    oskit::ui::ImageView& payPic() const { return *m_payPic; }
    double payPicLeft() const { return m_payPicLeft; }
    // Reviews only (null for replies).
    oskit::ui::Button* goodBtn() const { return m_goodBtn.get(); }
    oskit::ui::Label* goodL() const { return m_goodL.get(); }
    oskit::ui::ImageView* goodPic() const { return m_goodPic.get(); }
    oskit::ui::View* goldView() const { return m_goldView.get(); }
    oskit::ui::Label* goldL() const { return m_goldL.get(); }
    oskit::ui::ImageView* goldPic() const { return m_goldPic.get(); }

protected:
    void layoutSubviews() override;

private:
    void showLike();
    void onGood(oskit::ui::Control&) { doGoodBtnClick(); }

    std::shared_ptr<DVPingModel> m_model;
    std::weak_ptr<oskit::ui::ViewController> m_myVC;
    std::shared_ptr<oskit::ui::ImageView> m_iconView;
    std::shared_ptr<oskit::ui::Label> m_nameL;
    std::shared_ptr<oskit::ui::Label> m_timeL;
    std::shared_ptr<oskit::ui::Label> m_showL;
    std::shared_ptr<oskit::ui::ImageView> m_vipPic;
    std::shared_ptr<oskit::ui::ImageView> m_payPic;
    double m_payPicLeft = kPayPicLeftAlone;
    std::shared_ptr<oskit::ui::Button> m_goodBtn;
    std::shared_ptr<oskit::ui::Label> m_goodL;
    std::shared_ptr<oskit::ui::ImageView> m_goodPic;
    std::shared_ptr<oskit::ui::View> m_goldView;
    std::shared_ptr<oskit::ui::Label> m_goldL;
    std::shared_ptr<oskit::ui::ImageView> m_goldPic;
};
