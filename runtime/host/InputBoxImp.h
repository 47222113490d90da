#pragma once

#include <memory>
#include <string>

#include "runtime/host/TextInput.h"

namespace tavix {

class TavixInputBoxIOS;
class TavixNativePlayer_ios;
class TavixWXKeyboard;

// The text input of a context with a player: the box editor over the game view and the keyboard
// bar, both in the player's view layer. Without a player (or a view layer) it has no views and
// every operation does nothing beyond recording the mode.
class InputBoxImp final : public TextInput {
public:
    InputBoxImp(NativeContext* context, TavixNativePlayer_ios* player);
    ~InputBoxImp() override;

    void create() override;
    void show(int type, int inputId, const std::string& text) override;
    void hide() override;
    void setBound(const std::string& json) override;
    void setText(const std::string& text, int color) override;

    TavixInputBoxIOS* inputBox() const { return m_inputBox.get(); }
    TavixWXKeyboard* keyboard() const { return m_keyboard.get(); }

private:
    void insertKeyboard();

    TavixNativePlayer_ios* m_player;
    std::unique_ptr<TavixInputBoxIOS> m_inputBox;
    std::shared_ptr<TavixWXKeyboard> m_keyboard;
};

}  // namespace tavix
