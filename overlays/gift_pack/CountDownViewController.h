#pragma once

#include <memory>

#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/ViewController.h"

// Hears the notice's "确定".
class CountDownDelegate {
public:
    virtual ~CountDownDelegate() = default;
    virtual void countdownClick(int sender) = 0;
};

// The notice "温馨提示" shown before the unlimited-recharge tap window: "确定" hands control back to
// the shop, "取消" and the close mark only close it.
class CountDownViewController : public oskit::ui::ViewController {
public:
    void setDelegate(std::weak_ptr<CountDownDelegate> delegate) { m_delegate = std::move(delegate); }

    void determineBtnOnclick();
    void cancelOnclick();
    void chose_item_Image();

    oskit::ui::View& root_view() const { return *m_rootView; }
    oskit::ui::ImageView& root_back_img() const { return *m_rootBackImg; }
    oskit::ui::Label& title_label() const { return *m_title; }
    oskit::ui::Label& content_label() const { return *m_content; }
    oskit::ui::Button& btn_determine() const { return *m_determine; }
    oskit::ui::Button& btn_cancel() const { return *m_cancel; }

protected:
    void viewDidLoad() override;

private:
    void addView();

    std::weak_ptr<CountDownDelegate> m_delegate;
    std::shared_ptr<oskit::ui::View> m_rootView;
    std::shared_ptr<oskit::ui::ImageView> m_rootBackImg;
    std::shared_ptr<oskit::ui::Label> m_title;
    std::shared_ptr<oskit::ui::Label> m_content;
    std::shared_ptr<oskit::ui::Button> m_determine;
    std::shared_ptr<oskit::ui::Button> m_cancel;
};
