/*
 * Builds the "温馨提示" notice when its view loads and routes its three taps. Every frame comes from
 * the main screen's size at load time. Only "确定" reaches the delegate, with 1, before the notice
 * dismisses itself. "取消" and the close mark just dismiss it.
 */
#include "overlays/gift_pack/CountDownViewController.h"

#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/GiftCellViews.h"
#include "overlays/gift_pack/WxscDialogViews.h"

using oskit::ui::Rect;

void CountDownViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    addView();
}

void CountDownViewController::addView() {
    const oskit::ui::Size screen = oskit::ui::Screen::main().size();
    const double W = screen.width;
    const double H = screen.height;
    // The plate covers the middle of the screen: on a 390×844 screen it sits at (10, 271) and is
    // 370×342. The close mark is added to the controller's view, not the plate, so its frame is in
    // screen points: its top is at H/4 + 75, 15 points below the plate's top.
    m_rootView = GiftCellViews::plate(Rect(10, H / 4 + 60, W - 20, H / 2 - 80), "gm_store_dialog_common_bg");
    m_rootBackImg = WxscDialogViews::closeMark(Rect(W - 60, H / 4 + 75, 40, 40), "gm_store_close",
                                               [this] { chose_item_Image(); });
    m_title = WxscDialogViews::title(Rect(0, 30, W - 20, 15), "温馨提示");
    m_content = GiftCellViews::label(Rect(25, 80, W - 70, 70), oskit::text::Font::system(17), GiftCellViews::brown(),
                                     oskit::ui::TextAlignment::Center);
    m_content->setText("倒计时5秒之后，点击充值档位，确认是否充值");
    m_content->setNumberOfLines(0);
    m_content->setLineBreakMode(oskit::ui::LineBreak::CharWrap);
    // Button frames are relative to the plate. On an 844-point screen both buttons sit at y 292
    // and are 35 high, so they end 15 points above the plate's 342-point bottom.
    m_determine = WxscDialogViews::button(Rect(45, H / 2 - 130, 100, 35), "确定", [this] { determineBtnOnclick(); });
    m_cancel = WxscDialogViews::button(Rect(W - 170, H / 2 - 130, 100, 35), "取消", [this] { cancelOnclick(); });

    m_rootView->addSubview(m_determine);
    m_rootView->addSubview(m_title);
    m_rootView->addSubview(m_cancel);
    m_rootView->addSubview(m_content);
    view().addSubview(m_rootView);
    view().addSubview(m_rootBackImg);
}

void CountDownViewController::determineBtnOnclick() {
    // The delegate is held weakly; if it is already gone, the tap only dismisses.
    if (auto delegate = m_delegate.lock()) {
        delegate->countdownClick(1);
    }
    dismiss(true);
}

void CountDownViewController::cancelOnclick() {
    dismiss(true);
}

void CountDownViewController::chose_item_Image() {
    dismiss(true);
}
