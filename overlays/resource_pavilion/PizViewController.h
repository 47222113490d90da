#pragma once

#include <memory>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/ViewController.h"

// The pop-up that lists a wheel's prizes with their odds under "奖品概率公示". It has no buttons:
// a tap anywhere closes it together with everything presented under it down to the window's root,
// so the game shows again.
class PizViewController : public oskit::ui::ViewController {
public:
    static constexpr const char* kTitle = "奖品概率公示";

    // Set before the view loads: the prize list (goods_name, probability).
    void setPiz_start(std::vector<oskit::Value> prizes) { m_pizStart = std::move(prizes); }
    const std::vector<oskit::Value>& piz_start() const { return m_pizStart; }

    oskit::ui::View& rootView() { return *m_rootView; }
    oskit::ui::ImageView& rootView_bg_img() { return *m_bgImg; }
    oskit::ui::Label& piz_title() { return *m_title; }
    oskit::ui::Label& piz_info() { return *m_info; }

    // One line per prize: the name, seven blanks, the probability as sent, a blank, a line feed.
    static std::string listText(const std::vector<oskit::Value>& prizes);

    // Opens the pop-up with `prizes` over the top-most controller of `from`'s window, dimmed,
    // over the current context. Returns it, or null when `from` is in no window.
    static std::shared_ptr<PizViewController> open(oskit::ui::ViewController& from, std::vector<oskit::Value> prizes);

    // The tap: dismisses the whole presentation chain from its root.
    void tapGesture();

protected:
    void viewDidLoad() override;

private:
    std::vector<oskit::Value> m_pizStart;
    std::shared_ptr<oskit::ui::View> m_rootView;
    std::shared_ptr<oskit::ui::ImageView> m_bgImg;
    std::shared_ptr<oskit::ui::Label> m_title;
    std::shared_ptr<oskit::ui::Label> m_info;
};
