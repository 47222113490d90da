/*
 * Shows a wheel's prizes and their odds in a pop-up. `open` finds the top-most controller
 * presented in the caller's window and presents a dimmed pop-up over the current context, with the
 * prize list set before its view loads. `viewDidLoad` builds a fixed 350 by 400 picture centred on
 * the screen, with a title and a wrapped label of `listText`'s lines. A tap anywhere runs
 * `tapGesture`, which dismisses the presentation chain from its root.
 */
#include "overlays/resource_pavilion/PizViewController.h"

#include "oskit/foundation/Log.h"
#include "oskit/ui/GestureRecognizer.h"
#include "oskit/ui/LayoutConstraint.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/UIColorAddition.h"

using oskit::ui::ConstraintMaker;

// An empty list gives an empty string. Each prize adds its `goods_name` and `probability`, as
// their descriptions give them, each line with the same spacing.
std::string PizViewController::listText(const std::vector<oskit::Value>& prizes) {
    std::string text;
    for (const oskit::Value& prize : prizes) {
        text += prize["goods_name"].description() + "       " + prize["probability"].description() + " \n";
    }
    return text;
}

std::shared_ptr<PizViewController> PizViewController::open(oskit::ui::ViewController& from,
                                                            std::vector<oskit::Value> prizes) {
    oskit::ui::Window* window = from.window();
    // Without a window, or a root controller in it, nothing is presented and the result is null.
    if (!window || !window->rootViewController()) {
        return nullptr;
    }
    oskit::ui::ViewController* top = window->rootViewController();
    // The walk follows `presentedViewController` to the end of the chain, so the pop-up goes over
    // whatever is already presented.
    while (top->presentedViewController()) {
        top = top->presentedViewController();
    }
    auto pop = std::make_shared<PizViewController>();
    // The list must be set before the view loads, because `viewDidLoad` reads `m_pizStart` to
    // build the text.
    pop->setPiz_start(std::move(prizes));
    pop->view().setBackgroundColor(oskit::ui::Color::black().withAlpha(0.5));
    pop->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
    // If the present fails, the caller gets null rather than a pop-up that is not on screen.
    if (!top->present(pop, true)) {
        return nullptr;
    }
    return pop;
}

void PizViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const oskit::ui::Size screen = oskit::ui::Screen::main().size();
    const oskit::ui::Color brown = UIColorAddition::colorWithRed(132, 53, 21);

    // The root is sized to the main screen, not to this controller's view bounds.
    m_rootView = std::make_shared<oskit::ui::View>(oskit::ui::Rect(0, 0, screen.width, screen.height));
    view().addSubview(m_rootView);

    m_bgImg = std::make_shared<oskit::ui::ImageView>(GiftBundle::picture("gm_resource_item_bg"));
    m_bgImg->setContentMode(oskit::ui::ContentMode::ScaleToFill);
    m_bgImg->setUserInteractionEnabled(true);
    m_rootView->addSubview(m_bgImg);
    // The picture's size is fixed and it is centred on the root, so the pop-up looks the same on
    // every screen size.
    m_bgImg->makeConstraints([&](ConstraintMaker& make) {
        make.width().equalTo(350);
        make.height().equalTo(400);
        make.center().equalTo(*m_rootView);
    });

    m_title = std::make_shared<oskit::ui::Label>();
    m_title->setFont(oskit::ui::Font::named("Helvetica-Bold", 18));
    m_title->setTextColor(brown);
    m_title->setTextAlignment(oskit::ui::TextAlignment::Center);
    m_title->setText(kTitle);
    m_bgImg->addSubview(m_title);
    // No horizontal constraint: as wide as the picture, on its left edge.
    m_title->makeConstraints([&](ConstraintMaker& make) {
        make.top().equalTo(m_bgImg->topAnchor()).offset(70);
        make.width().equalTo(350);
        make.height().equalTo(18);
    });

    m_info = std::make_shared<oskit::ui::Label>();
    m_info->setFont(oskit::ui::Font::named("Helvetica-Bold", 14));
    m_info->setTextColor(brown);
    m_info->setTextAlignment(oskit::ui::TextAlignment::Center);
    m_info->setLineBreakMode(oskit::ui::LineBreak::WordWrap);
    m_info->setNumberOfLines(0);
    m_bgImg->addSubview(m_info);
    m_info->makeConstraints([&](ConstraintMaker& make) {
        // The info label's top is 20 below the title's top, which leaves 2 points under the
        // 18-point title. Its 200-point height limits how many lines of prizes can show.
        make.top().equalTo(m_title->topAnchor()).offset(20);
        make.width().equalTo(350);
        make.height().equalTo(200);
    });

    // The text is built once here, so changing the prizes after the view has loaded does not
    // update the label.
    const std::string text = listText(m_pizStart);
    oskit::nsLogDebug("---*---%s", text.c_str());
    m_info->setText(text);

    // The recogniser is on the controller's whole view, so a tap on the picture closes the pop-up
    // too.
    view().addGestureRecognizer(std::make_shared<oskit::ui::TapGestureRecognizer>(
        [this](oskit::ui::GestureRecognizer&) { tapGesture(); }));
}

void PizViewController::tapGesture() {
    oskit::ui::ViewController* root = this;
    // Bounded by the chain's length: each step goes one presenter down.
    while (root->presentingViewController()) {
        root = root->presentingViewController();
    }
    // Dismissing the chain's root takes down everything presented above it, including this pop-up.
    root->dismiss(true);
}
