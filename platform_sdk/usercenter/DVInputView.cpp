/*
 * Builds the comment bar's pieces lazily, each accessor making its view on first use, and places
 * them from the bar's bounds alone: send button at the right, toggle left of it, field and grey
 * back filling the rest. Typing resizes the bar through heightThatFits while its bottom edge stays
 * put. Keyboard notices from the bar's current window move it onto the keyboard and back to rest.
 * m_keeps marks the bar as resting, which pins its height to 44, and m_keyboardType records which
 * input the field shows. While the keyboard is up, a white filler that setBarFrame keeps under the
 * bar covers the screen below it.
 */
#include "platform_sdk/usercenter/DVInputView.h"

#include <cairo.h>

#include <algorithm>

#include "oskit/text/TextLayout.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/usercenter/DVEmojiDeletion.h"
#include "platform_sdk/usercenter/DVStickerDataManager.h"

using namespace oskit::ui;
using oskit::text::Font;

namespace {
constexpr double kSendWidth = 50;
// Both buttons are 24 high and sit 12.5 above the bar's bottom edge, so they stay at the bottom as
// the bar grows.
constexpr double kButtonHeight = 24;
constexpr double kAnimation = 0.25;
// Past four lines the bar stops growing: heightThatFits clamps to heightWithLine(4).
constexpr int kMaxLines = 4;

// A small picture button whose touch area reaches 12 above and below and 20 to each side.
class EnlargedButton : public Button {
public:
    // Negative insets enlarge the area: a 24 × 24 picture takes touches over 64 × 48.
    bool pointInside(Point p) const override { return bounds().insetBy(-20, -12).contains(p); }
};
}  // namespace

// Each accessor builds its view on its first call, so these calls create the children and add them
// in this order, the grey back first.
DVInputView::DVInputView(Rect frame) : View(frame) {
    setBackgroundColor(Color::white());
    addSubview(bgView().shared_from_this());
    addSubview(textView().shared_from_this());
    addSubview(emojiBtn().shared_from_this());
    addSubview(sendBtn().shared_from_this());
}

DVInputView::~DVInputView() = default;

View& DVInputView::bgView() {
    if (!m_bgView) {
        m_bgView = std::make_shared<View>();
        m_bgView->setBackgroundColor(UIColorDVHex::colorWithHexString("#f0f0f0"));
        m_bgView->setCornerRadius(3);
        m_bgView->setClipsToBounds(true);
    }
    return *m_bgView;
}

TextView& DVInputView::textView() {
    if (!m_textView) {
        m_textView = std::make_shared<TextView>(bounds());
        m_textView->setDelegate(this);
        m_textView->setBackgroundColor(Color::clear());
        m_textView->setFont(Font::system(kFontSize));
        m_textView->setReturnKeyType(ReturnKeyType::Send);
        m_textView->setEnablesReturnKeyAutomatically(true);
        m_textView->setPlaceholder(kPlaceholder);
        m_textView->setPlaceholderColor(UIColorDVHex::colorWithHexString("#B4B4B4"));
        m_textView->setTextContainerInset(0);
    }
    return *m_textView;
}

Button& DVInputView::emojiBtn() {
    if (!m_emojiBtn) {
        m_emojiBtn = std::make_shared<EnlargedButton>();
        m_emojiBtn->addTarget(this, &DVInputView::onToggle, TouchUpInside);
        setEmojiIcon("dv_tab_emoji0.png");
    }
    return *m_emojiBtn;
}

Button& DVInputView::sendBtn() {
    if (!m_sendBtn) {
        m_sendBtn = std::make_shared<Button>();
        m_sendBtn->setTitle("发送");
        m_sendBtn->setTitleColor(UIColorDVHex::colorWithHexString("#6137E7"));
        m_sendBtn->setFont(Font::named("PingFangSC-Medium", 17));
        m_sendBtn->addTarget(this, &DVInputView::onSend, TouchUpInside);
    }
    return *m_sendBtn;
}

View& DVInputView::bottomBGView() {
    if (!m_bottomBGView) {
        m_bottomBGView = std::make_shared<View>();
        m_bottomBGView->setBackgroundColor(Color::white());
    }
    return *m_bottomBGView;
}

EmojiKeyboard& DVInputView::stickerKeyboard() {
    if (!m_stickerKeyboard) {
        m_stickerKeyboard = std::make_shared<EmojiKeyboard>(Rect(0, 0, bounds().size.width, EmojiKeyboard::preferredHeight()));
        m_stickerKeyboard->setDelegate(this);
        m_stickerKeyboard->setSendTitle("发送");
        m_stickerKeyboard->sendButton().setBackgroundColor(UIColorDVHex::colorWithHexString("#6137E7"));
        m_stickerKeyboard->setEmojis(DVStickerDataManager::sharedInstance().allEmojis());
    }
    return *m_stickerKeyboard;
}

void DVInputView::setEmojiIcon(const char* name) {
    m_emojiIcon = name;
    emojiBtn().setImage(UIImageDVColor::sdkImageNamed(name));
}

double DVInputView::heightWithLine(int lines) {
    const double line = oskit::text::lineHeight(Font::system(kFontSize));
    // n lines take n line heights plus n − 1 gaps of 5: if a line were 20 high, four lines would
    // be 4 × 20 + 3 × 5 = 95.
    return (lines - 1) * kLineSpacing + lines * line;
}

double DVInputView::heightThatFits() {
    if (m_keeps) {
        return kRestingHeight;
    }
    // Clamped between one and four lines, then 12.5 added above and below: with a 20-high line,
    // one line gives 20 + 25 = 45.
    const double used = std::clamp(textView().usedTextHeight(), heightWithLine(1), heightWithLine(kMaxLines));
    return used + 2 * kFieldMargin;
}

std::string DVInputView::plainText() const {
    return m_textView ? m_textView->text() : std::string();
}

Rect DVInputView::frameSendBtn() const {
    // Worked example for a 375 × 44 bar: send at x 320, y 7.5; toggle at x 291; field at x 10, 271
    // wide and 19 high; grey back 271 wide, from y 5 and 34 high.
    const Size size = bounds().size;
    return Rect(size.width - 5 - kSendWidth, size.height - kFieldMargin - kButtonHeight, kSendWidth, kButtonHeight);
}

Rect DVInputView::frameEmojiBtn() const {
    const Rect send = frameSendBtn();
    return Rect(send.origin.x - 5 - kButtonHeight, send.origin.y, kButtonHeight, kButtonHeight);
}

Rect DVInputView::frameTextView() const {
    const double height = bounds().size.height - 2 * kFieldMargin;
    const double width = std::max(0.0, frameEmojiBtn().origin.x - 20);
    // A bar lower than the two margins gives the field the bar's full height instead of a negative
    // one.
    return height < 0 ? Rect(10, kFieldMargin, width, bounds().size.height) : Rect(10, kFieldMargin, width, height);
}

Rect DVInputView::frameBgView() const {
    return Rect(10, 5, frameTextView().size.width, std::max(0.0, bounds().size.height - 10));
}

void DVInputView::layoutSubviews() {
    View::layoutSubviews();
    sendBtn().setFrame(frameSendBtn());
    emojiBtn().setFrame(frameEmojiBtn());
    textView().setFrame(frameTextView());
    bgView().setFrame(frameBgView());
    refreshTextUI();
}

void DVInputView::refreshTextUI() {
    TextView& field = textView();
    // An empty field has nothing to style, and an input method's marked text is left alone until
    // it is committed.
    if (field.text().empty() || field.hasMarkedText()) {
        return;
    }
    // The field holds plain text; the style is the field's own, so the caret stays where it was.
    field.setFont(Font::system(kFontSize));
    field.setTextColor(UIColorDVHex::colorWithHexString("#3B3B3B"));
    field.setLineSpacing(kLineSpacing);
}

void DVInputView::changeKeyboardTo(unsigned type) {
    // Asking for the keyboard already shown does nothing, so the icon and input view are not
    // reset.
    if (type == m_keyboardType) {
        return;
    }
    TextView& field = textView();
    switch (type) {
        case Emoji:
            setEmojiIcon("dv_tab_emoji1.png");
            field.setInputView(stickerKeyboard().shared_from_this());
            field.reloadInputViews();
            break;
        case System:
            setEmojiIcon("dv_tab_emoji0.png");
            field.setInputView(nullptr);
            field.reloadInputViews();
            break;
        // None only clears the input view, without reloading; resignFirstResponder asks for it
        // just before editing ends.
        case None:
            setEmojiIcon("dv_tab_emoji0.png");
            field.setInputView(nullptr);
            break;
        default:
            break;
    }
    m_keyboardType = type;
}

void DVInputView::toggleKeyboardDidClick() {
    if (!textView().isFirstResponder()) {
        textView().becomeFirstResponder();
    }
    // From System the toggle goes to Emoji; from Emoji or None it goes to System.
    changeKeyboardTo(m_keyboardType == System ? Emoji : System);
}

void DVInputView::doSendBtnClick() {
    if (m_delegate) {
        m_delegate->inputViewDidClickSendButton(*this);
    }
}

void DVInputView::clearText() {
    TextView& field = textView();
    field.setText("");
    field.setFont(Font::system(kFontSize));
    // This is the bar's own resignFirstResponder, so clearing while editing also returns the bar
    // to rest.
    if (field.isFirstResponder()) {
        resignFirstResponder();
    }
}

bool DVInputView::isEditing() {
    return textView().isFirstResponder();
}

bool DVInputView::resignFirstResponder() {
    // m_keeps is set before the layout pass so that heightThatFits gives the resting 44.
    m_keeps = true;
    changeKeyboardTo(None);
    setNeedsLayout();
    return textView().resignFirstResponder();
}

bool DVInputView::textViewShouldBeginEditing(TextView&) {
    m_keeps = false;
    changeKeyboardTo(System);
    return !m_delegate || m_delegate->inputViewShouldBeginEditing(*this);
}

bool DVInputView::shouldChangeText(TextView&, TextRange, const std::string& replacement) {
    // The return key sends instead of breaking the line.
    if (replacement == "\n") {
        doSendBtnClick();
        return false;
    }
    // Any other change passes, pasted text holding a line break included.
    return true;
}

void DVInputView::textViewDidChange(TextView&) {
    refreshTextUI();
    const double height = heightThatFits();
    const Rect old = frame();
    // The bar grows upward from a fixed bottom: from y 500 and 44 high (bottom 544), a new height
    // of 69 puts it at y 475.
    setBarFrame(Rect(old.origin.x, old.maxY() - height, old.size.width, height), true);
    if (!m_keeps) {
        textView().setFrame(frameTextView());
    }
    if (m_delegate) {
        m_delegate->inputViewDidChange(*this);
    }
}

void DVInputView::textViewDidEndEditing(TextView&) {
    // Setting m_keeps first makes heightThatFits return 44 for the resting frame.
    m_keeps = true;
    if (superview()) {
        setBarFrame(restingFrame(heightThatFits()));
    }
    if (m_delegate) {
        m_delegate->inputViewDidEndEditing(*this);
    }
}

void DVInputView::emojiKeyboardDidSelectEmoji(EmojiKeyboard&, const EmojiRecord* emoji) {
    if (!emoji) {
        return;
    }
    // Inserted in place of the selection, the caret after it; the change notice follows.
    textView().insertText(emoji->image);
}

void DVInputView::deleteBackwardEmojiAware() {
    TextView& field = textView();
    const TextRange selection = field.selectedRange();
    if (selection.location == 0 && selection.length == 0) {
        return;
    }
    const std::string text = field.text();
    // A selection is deleted as it is; otherwise DVEmojiDeletion gives the range before the caret,
    // and an empty one deletes nothing.
    const TextRange gone = selection.length > 0 ? selection : DVEmojiDeletion::rangeBefore(text, selection.location);
    if (gone.length == 0) {
        return;
    }
    // Ranges count UTF-16 units and are turned into UTF-8 byte offsets before the std::string is
    // cut.
    const std::size_t start = oskit::text::utf8OffsetOfUtf16Index(text, gone.location);
    const std::size_t end = oskit::text::utf8OffsetOfUtf16Index(text, gone.location + gone.length);
    field.setText(text.substr(0, start) + text.substr(end));
    field.setSelectedRange({gone.location, 0});
    // The change is reported by hand so that the bar resizes and the page hears of it.
    textViewDidChange(field);
}

double DVInputView::gapBelowSuperview() {
    View* parent = superview();
    Window* w = window();
    if (!parent || !w) {
        return 0;
    }
    // A 49-high tab bar under the superview gives 49; a superview that reaches the window's bottom
    // gives 0.
    return std::max(0.0, w->bounds().size.height - parent->frameInWindow().maxY());
}

Rect DVInputView::restingFrame(double height) {
    View* parent = superview();
    const Rect old = frame();
    if (!parent) {
        return Rect(old.origin.x, old.origin.y, old.size.width, height);
    }
    // The part of the window's bottom inset that lies over the superview.
    Window* w = window();
    // Worked example: a bottom inset of 34 leaves 34 when the superview reaches the window's
    // bottom, and max(0, 34 − 49) = 0 above a 49-high tab bar.
    const double inset = w ? std::max(0.0, w->safeAreaInsets().bottom - gapBelowSuperview()) : 0;
    return Rect(old.origin.x, parent->bounds().size.height - height - inset, old.size.width, height);
}

void DVInputView::keyboardWillShow(const KeyboardFrameChange& change) {
    View* parent = superview();
    if (!parent) {
        return;
    }
    // The filler goes into the bar's place among its siblings, once per showing; keyboardWillHide
    // takes it out again.
    if (bottomBGView().superview() != parent) {
        const auto& siblings = parent->subviews();
        const auto at = std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; });
        parent->insertSubview(bottomBGView().shared_from_this(), static_cast<std::size_t>(at - siblings.begin()));
    }
    // The keyboard covers what lies under the superview first (a tab bar); on a desktop it
    // covers nothing and the bar stays at the bottom.
    const double covered = std::max(0.0, change.end.size.height - gapBelowSuperview());
    const double height = heightThatFits();
    const Rect old = frame();
    // Worked example: a 300-high keyboard over a 49-high tab bar covers 251 of the superview, so
    // the bar's bottom sits 251 above the superview's bottom.
    const Rect target(old.origin.x, parent->bounds().size.height - covered - height, old.size.width, height);
    View::animate(change.duration, [this, target] { setBarFrame(target); });
}

void DVInputView::keyboardWillHide(const KeyboardFrameChange& change) {
    if (m_bottomBGView) {
        m_bottomBGView->removeFromSuperview();
    }
    if (!superview()) {
        return;
    }
    const Rect target = restingFrame(heightThatFits());
    View::animate(change.duration, [this, target] { setBarFrame(target); });
}

void DVInputView::setBarFrame(const Rect& rect) {
    setFrame(rect);
    const double screen = Screen::main().size().height;
    bottomBGView().setFrame(Rect(0, rect.maxY(), rect.size.width, std::max(0.0, screen - rect.maxY())));
}

void DVInputView::setBarFrame(const Rect& rect, bool animated) {
    // An unchanged frame is neither set again nor laid out.
    if (rect == frame()) {
        return;
    }
    textView().scrollCaretToVisible();
    if (animated) {
        View::animate(kAnimation, [this, rect] {
            setBarFrame(rect);
            setNeedsLayout();
        });
    } else {
        setBarFrame(rect);
        setNeedsLayout();
    }
}

bool DVInputView::pointInside(Point p) const {
    // While editing every touch that reaches the bar is its own: one outside ends editing.
    return (m_textView && m_textView->isFirstResponder()) || View::pointInside(p);
}

void DVInputView::touchesBegan(const TouchList& touches) {
    // A touch outside the bounds reaches here while editing, when pointInside claims every point;
    // it ends editing instead of passing on.
    if (!touches.empty() && !bounds().contains(touches.front()->locationIn(*this))) {
        resignFirstResponder();
        return;
    }
    View::touchesBegan(touches);
}

void DVInputView::draw(cairo_t* cairo) {
    // One device pixel: at scale 2 the line is 0.5 wide, drawn at y 0.25 so that it fills just the
    // top pixel row.
    const double pixel = 1.0 / std::max(1.0, Screen::main().scale());
    const Color line = UIColorDVHex::colorWithHexString("#D2D2D2");
    cairo_set_source_rgba(cairo, line.r, line.g, line.b, line.a);
    cairo_set_line_width(cairo, pixel);
    cairo_move_to(cairo, 0, pixel / 2);
    cairo_line_to(cairo, bounds().size.width, pixel / 2);
    cairo_stroke(cairo);
}

void DVInputView::didMoveToWindow() {
    View::didMoveToWindow();
    // Moving into another window, or out of one, drops the old observers; with no window
    // observeKeyboard adds none.
    if (window() != m_observed) {
        stopObserving();
        observeKeyboard();
    }
}

void DVInputView::observeKeyboard() {
    Window* w = window();
    if (!w) {
        return;
    }
    m_observed = w;
    // The observers hold the bar weakly, so a notice after the bar is gone is dropped.
    std::weak_ptr<DVInputView> weak = std::static_pointer_cast<DVInputView>(shared_from_this());
    m_showObserver = w->keyboard().addObserver(KeyboardNotification::WillShow, [weak](const KeyboardFrameChange& c) {
        if (auto self = weak.lock()) {
            self->keyboardWillShow(c);
        }
    });
    m_hideObserver = w->keyboard().addObserver(KeyboardNotification::WillHide, [weak](const KeyboardFrameChange& c) {
        if (auto self = weak.lock()) {
            self->keyboardWillHide(c);
        }
    });
}

void DVInputView::stopObserving() {
    // Removal goes to the window the observers were added to, which m_observed keeps.
    if (m_observed) {
        m_observed->keyboard().removeObserver(m_showObserver);
        m_observed->keyboard().removeObserver(m_hideObserver);
        m_observed = nullptr;
    }
}
