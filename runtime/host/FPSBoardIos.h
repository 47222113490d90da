#pragma once

#include <memory>
#include <string>

#include "oskit/ui/Color.h"
#include "oskit/ui/Label.h"
#include "runtime/host/FPSLog.h"

namespace tavix {

class FpsCounter;
class NativeContext;

// The FPS board: two labels in the top-left corner of the game's container (frame rates with the
// draw calls of the last frame, and the runtime version) with the FPS log under them. At most one
// board is live, held process-wide; the class functions act on it.
class FPSBoardIos {
public:
    // Lays the board out for `superView`'s height and adds its labels to it.
    explicit FPSBoardIos(const std::shared_ptr<oskit::ui::View>& superView);
    ~FPSBoardIos();
    FPSBoardIos(const FPSBoardIos&) = delete;
    FPSBoardIos& operator=(const FPSBoardIos&) = delete;

    // True makes a new board over `superView` the live one (an earlier board's labels stay where
    // they are); false does nothing.
    static void initWithEnabled(bool enabled, const std::shared_ptr<oskit::ui::View>& superView);
    static FPSBoardIos* current();
    // Once per frame step: reports "@tavixGameStarted" to the host the first time frames are
    // presented in this process, then shows the figures and advances the log by the frame's dt.
    static void update(NativeContext& context, const FpsCounter& frames, const FpsCounter& presents);
    // Native rendering is on: the labels turn translucent green.
    static void onNativeRenderInitialized();
    static void sendFpsLog(const std::string& text, int kind);
    // Takes the labels off the screen (the log's box stays) and forgets the board.
    static void destroy();
    // Forgets that "@tavixGameStarted" was sent, as a new process would.
    static void resetGameStarted();

    // native is -1 outside debug mode and is then left out.
    void updateFPS(int native, int presented, int draws);
    void setBackgroundColor(const oskit::ui::Color& color);
    void removeAllViews();

    oskit::ui::Label& fpsLabel() const { return *m_fpsLabel; }
    oskit::ui::Label& versionLabel() const { return *m_versionLabel; }
    FPSLog& fpsLog() const { return *m_fpsLog; }
    float textSize() const { return m_textSize; }

private:
    std::unique_ptr<FPSLog> m_fpsLog;
    std::shared_ptr<oskit::ui::Label> m_versionLabel;
    std::shared_ptr<oskit::ui::Label> m_fpsLabel;
    std::weak_ptr<oskit::ui::View> m_superView;
    int m_nativeFPS = 0;
    int m_jsFPS = 0;
    int m_drawcall = 0;
    float m_textSize = 12;
};

// The board's log with a line break after `text`: the script's `sendFpsLog` and error reports.
void fpsBoardSendFpsLog(const std::string& text, int kind);
void fpsBoardOnNativeRenderInitialized();

}  // namespace tavix
