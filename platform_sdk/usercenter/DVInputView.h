#pragma once

#include <memory>
#include <string>

#include "oskit/ui/Button.h"
#include "oskit/ui/EmojiKeyboard.h"
#include "oskit/ui/Keyboard.h"
#include "oskit/ui/TextView.h"

class DVInputView;

// What the page hears from its comment bar; every call is optional.
class DVInputViewDelegate {
public:
    virtual ~DVInputViewDelegate() = default;
    virtual bool inputViewShouldBeginEditing(DVInputView&) { return true; }
    virtual void inputViewDidEndEditing(DVInputView&) {}
    virtual void inputViewDidChange(DVInputView&) {}
    virtual void inputViewDidClickSendButton(DVInputView&) {}
};

// The comment bar at a page's bottom: a grey field with a placeholder, an emoji / keyboard toggle
// and a send button. At rest it is 44 high; while the player types it sits on the keyboard and
// grows with the text from one to four lines. The bar checks nothing about the text: the page
// posts whatever it holds.
class DVInputView : public oskit::ui::View,
                    public oskit::ui::TextViewDelegate,
                    public oskit::ui::EmojiKeyboardDelegate {
public:
    enum KeyboardType : unsigned { None = 0, System = 1, Emoji = 2 };
    static constexpr double kRestingHeight = 44;
    static constexpr double kFontSize = 16;
    static constexpr double kLineSpacing = 5;
    // The field's room above and below.
    static constexpr double kFieldMargin = 12.5;
    static constexpr const char* kPlaceholder = "请输入评论内容";

    explicit DVInputView(oskit::ui::Rect frame = {});
    ~DVInputView() override;

    DVInputViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(DVInputViewDelegate* delegate) { m_delegate = delegate; }

    oskit::ui::TextView& textView();
    oskit::ui::Button& emojiBtn();
    oskit::ui::Button& sendBtn();
    oskit::ui::View& bgView();
    oskit::ui::View& bottomBGView();
    oskit::ui::EmojiKeyboard& stickerKeyboard();
    bool keepsPreModeTextViewWillEdited() const { return m_keeps; }
    unsigned keyboardType() const { return m_keyboardType; }
    // The SDK picture name the toggle shows now.
    const std::string& emojiIconName() const { return m_emojiIcon; }

    double heightThatFits();
    double heightWithLine(int lines);
    std::string plainText() const;
    void clearText();
    void changeKeyboardTo(unsigned type);
    void toggleKeyboardDidClick();
    void doSendBtnClick();
    void refreshTextUI();
    oskit::ui::Rect frameSendBtn() const;
    oskit::ui::Rect frameEmojiBtn() const;
    oskit::ui::Rect frameTextView() const;
    oskit::ui::Rect frameBgView() const;

    // The bar's frame; the white filler under it follows.
    void setBarFrame(const oskit::ui::Rect& frame);
    void setBarFrame(const oskit::ui::Rect& frame, bool animated);
    bool isEditing();
    // Ends editing: the bar goes back to rest.
    bool resignFirstResponder();

    void keyboardWillShow(const oskit::ui::KeyboardFrameChange& change);
    void keyboardWillHide(const oskit::ui::KeyboardFrameChange& change);

    // The delete key of the emoji keyboard (also used by tests).
    void deleteBackwardEmojiAware();

    // --- TextViewDelegate
    bool textViewShouldBeginEditing(oskit::ui::TextView&) override;
    bool shouldChangeText(oskit::ui::TextView&, oskit::ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(oskit::ui::TextView&) override;
    void textViewDidEndEditing(oskit::ui::TextView&) override;
    // --- EmojiKeyboardDelegate
    void emojiKeyboardDidSelectEmoji(oskit::ui::EmojiKeyboard&, const oskit::ui::EmojiRecord* emoji) override;
    void emojiKeyboardDidClickDelete(oskit::ui::EmojiKeyboard&) override { deleteBackwardEmojiAware(); }
    void emojiKeyboardDidClickSend(oskit::ui::EmojiKeyboard&) override { doSendBtnClick(); }

    bool pointInside(oskit::ui::Point p) const override;
    void touchesBegan(const oskit::ui::TouchList& touches) override;
    bool drawsContent() const override { return true; }
    void draw(cairo_t* cairo) override;

protected:
    void layoutSubviews() override;
    void didMoveToWindow() override;

private:
    void onToggle(oskit::ui::Control&) { toggleKeyboardDidClick(); }
    void onSend(oskit::ui::Control&) { doSendBtnClick(); }
    void setEmojiIcon(const char* name);
    void observeKeyboard();
    void stopObserving();
    // The resting place: the superview's bottom, above its part of the home indicator.
    oskit::ui::Rect restingFrame(double height);
    // How far the superview's bottom lies above the window's.
    double gapBelowSuperview();

    DVInputViewDelegate* m_delegate = nullptr;
    std::shared_ptr<oskit::ui::TextView> m_textView;
    std::shared_ptr<oskit::ui::Button> m_emojiBtn;
    std::shared_ptr<oskit::ui::Button> m_sendBtn;
    std::shared_ptr<oskit::ui::View> m_bgView;
    std::shared_ptr<oskit::ui::View> m_bottomBGView;
    std::shared_ptr<oskit::ui::EmojiKeyboard> m_stickerKeyboard;
    bool m_keeps = true;
    unsigned m_keyboardType = System;
    std::string m_emojiIcon;
    oskit::ui::Window* m_observed = nullptr;
    oskit::ui::Keyboard::ObserverId m_showObserver = 0;
    oskit::ui::Keyboard::ObserverId m_hideObserver = 0;
};
