#pragma once

#include <memory>
#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/ViewController.h"

// The result of an unlimited-recharge tap window: reports the taps once, as soon as its view is
// built, and shows the amount the server answers in 元. It stays until the player closes it.
class GetPropsViewController : public oskit::ui::ViewController {
public:
    // The activity id as the server sent it (it goes back unchanged).
    void setActivity_id(oskit::Value activityId) { m_activityId = std::move(activityId); }
    void setClick_id(std::string clickId) { m_clickId = std::move(clickId); }
    void setClick_num(std::string clickNum) { m_clickNum = std::move(clickNum); }

    // The tap report.
    void getData();
    void chose_item_Image();

    oskit::ui::View& root_view() const { return *m_rootView; }
    oskit::ui::ImageView& root_back_img() const { return *m_rootBackImg; }
    oskit::ui::Label& display_goods_num() const { return *m_amount; }

protected:
    void viewDidLoad() override;

private:
    oskit::Value m_activityId;
    std::string m_clickId;
    std::string m_clickNum;
    std::shared_ptr<oskit::ui::View> m_rootView;
    std::shared_ptr<oskit::ui::ImageView> m_rootBackImg;
    std::shared_ptr<oskit::ui::Label> m_amount;
};
