/*
 * Base controller for the SDK's screens. loadView gives a white view that ends editing when
 * touched, and viewDidLoad installs the back item. Each viewWillAppear builds a fresh title label,
 * which setTitle fills and installs. SetBarTitleViewWithTitle is a titled icon view tagged so
 * popAction can strip it from the bar.
 */
#include "platform_sdk/core/DVBaseVC.h"

#include "oskit/ui/Button.h"
#include "oskit/ui/ImageView.h"
#include "oskit/ui/LayoutCallbackView.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/UIImageDVColor.h"

using namespace oskit::ui;

namespace {

// The controller's view: a touch that reaches the background ends editing in it (touchesBegan);
// a screen that lays its content out by its size sets onLayout.
class BaseView : public LayoutCallbackView {
public:
    using LayoutCallbackView::LayoutCallbackView;
    void touchesBegan(const TouchList&) override { endEditing(); }
};

}  // namespace

void DVBaseVC::loadView() {
    Window* w = window();
    // Without a window the view starts at 320 x 480; otherwise it takes the window's bounds.
    auto view = std::make_shared<BaseView>(w ? w->bounds() : Rect(0, 0, 320, 480));
    view->setBackgroundColor(Color::white());
    setView(view);
}

void DVBaseVC::viewDidLoad() {
    ViewController::viewDidLoad();
    createLeftItem();
}

void DVBaseVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // A new label replaces the old one on every appearance. A title view installed earlier still
    // shows the old label until setTitle runs again.
    m_titlelable = std::make_shared<Label>(Rect(0, 0, 95, 30));
    m_titlelable->setTextAlignment(TextAlignment::Center);
    m_titlelable->setFont(Font::boldSystem(20));
    m_titlelable->setTextColor(Color::black());
    view().setNeedsLayout();
}

void DVBaseVC::setTitle(std::string title) {
    if (!m_titlelable) {
        return;
    }
    m_titlelable->setText(std::move(title));
    navigationItem().setTitleView(m_titlelable);
}

void DVBaseVC::hiddenNavBar(bool hidden) {
    if (NavigationController* nav = navigationController()) {
        nav->setNavigationBarHidden(hidden, false);
    }
}

void DVBaseVC::SetBarTitleViewWithTitle(const std::string& title, ImagePtr image) {
    auto container = std::make_shared<View>(Rect(0, 0, 120, 30));
    container->setBackgroundColor(Color::clear());
    container->setTag(kTitleViewTag);
    if (NavigationController* nav = navigationController()) {
        const Size bar = nav->navigationBar().bounds().size;
        container->setCenter({bar.width / 2, bar.height / 2});
    }
    // The label spans x 25 to 120. The icon spans x 0 to 20, centred on the label's y of 15, which
    // leaves a 5-point gap.
    auto label = std::make_shared<Label>(Rect(25, 0, 95, 30));
    label->setText(title);
    label->setFont(Font::boldSystem(20));
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(Color::black());
    container->addSubview(label);
    auto icon = std::make_shared<ImageView>(std::move(image));
    icon->setFrame(Rect(0, 0, 20, 20));
    icon->setCenter({10, label->center().y});
    container->addSubview(icon);
    navigationItem().setTitleView(container);
}

void DVBaseVC::createLeftItem() {
    auto container = std::make_shared<View>(Rect(15, 0, 70, 30));
    container->setBackgroundColor(Color::clear());
    // The back button is 30 x 25 at y 2 in a 70-wide clear container. A tap goes through onBack to
    // the virtual popAction, so subclasses can change what back does.
    auto button = std::make_shared<Button>(Rect(0, 2, 30, 25));
    button->setImage(UIImageDVColor::sdkImageNamed("DV_nav_back"));
    button->addTarget(this, &DVBaseVC::onBack, TouchUpInside);
    container->addSubview(button);
    navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(container));
}

void DVBaseVC::hiddenLeftBtn() {
    // An empty custom view leaves the left slot blank instead of showing the back image.
    navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(std::make_shared<View>()));
}

void DVBaseVC::popAction() {
    hiddenLeftBtn();
    NavigationController* nav = navigationController();
    if (!nav) {
        return;
    }
    if (View* tagged = nav->navigationBar().viewWithTag(kTitleViewTag);
        tagged && tagged != &nav->navigationBar()) {
        tagged->removeFromSuperview();
    }
    if (nav->viewControllers().size() == 1) {
        nav->dismiss(true);
    } else {
        nav->popViewController(true);
    }
}

bool DVBaseVC::shouldChangeCharacters(TextField& field, TextRange, const std::string& replacement) {
    // A lone line feed is the return key: the keyboard goes away and the line feed is not
    // inserted. Any other change is allowed.
    if (replacement == "\n") {
        field.resignFirstResponder();
        return false;
    }
    return true;
}
