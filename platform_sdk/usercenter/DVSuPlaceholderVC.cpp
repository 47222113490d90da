/*
 * Stands in for a tab page that has no content yet. The constructor sets the title and a back bar
 * button before the view loads. viewDidLoad adds a centred note. The back button hands this
 * controller to DVUserCentreExit::closeFrom.
 */
#include "platform_sdk/usercenter/DVSuPlaceholderVC.h"

#include "oskit/ui/Label.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/usercenter/DVSuTabBarVC.h"
#include "platform_sdk/usercenter/DVUserCentreExit.h"

using namespace oskit::ui;

// The bar button is made in the initializer list, so it exists before the body sets its image and
// target.
DVSuPlaceholderVC::DVSuPlaceholderVC(std::string name) : m_backBtn(std::make_shared<Button>(Rect(0, 0, 25, 25))) {
    setTitle(std::move(name));
    m_backBtn->setImage(UIImageDVColor::sdkImageNamed("DV_nav_back.png"));
    m_backBtn->addTarget(this, &DVSuPlaceholderVC::onBack, TouchUpInside);
    navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(m_backBtn));
}

void DVSuPlaceholderVC::viewDidLoad() {
    ViewController::viewDidLoad();
    view().setBackgroundColor(Color::white());
    // The note spans the view's width as it is at load time, 160 from the top.
    auto note = std::make_shared<Label>(Rect(0, 160, view().bounds().size.width, 24));
    note->setText("敬请期待");
    note->setTextAlignment(TextAlignment::Center);
    note->setTextColor(UIColorDVHex::colorWithHexString("#999999"));
    view().addSubview(note);
}

void DVSuPlaceholderVC::onBack(Control&) {
    // The back button closes the user centre through DVUserCentreExit rather than popping one
    // page.
    DVUserCentreExit::closeFrom(*this);
}
