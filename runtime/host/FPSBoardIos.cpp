/*
 * Keeps the process's single FPS board and a flag for the one-time game-start report, both reached
 * through static calls. The constructor sizes two labels and an FPSLog to the container's height;
 * update() runs each frame step, and destroy() takes the labels down and drops the board. The free
 * functions pass log lines and the render-ready signal to whichever board is live.
 */
#include "runtime/host/FPSBoardIos.h"

#include <cstdlib>

#include "runtime/core/NativeContext.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/host/FpsCounter.h"
#include "runtime/host/TavixNativePlayer_ios.h"
#include "runtime/render/gl/GLContext.h"

namespace tavix {

namespace {

using oskit::ui::Color;
using oskit::ui::Label;
using oskit::ui::Rect;

// Null until initWithEnabled(true, view) runs; the static calls that use it check it first, so
// without a board they do nothing.
std::unique_ptr<FPSBoardIos> g_board;
// Outlives the board: destroy() leaves it set, and only resetGameStarted() clears it.
bool g_gameStartedSent = false;

const Color kRedBackground{1, 0, 0, 0.25};
const Color kGreenBackground{0, 1, 0, 0.25};
const Color kYellow{1, 1, 0, 1};
const Color kOrange{1, 0.5, 0, 1};

std::shared_ptr<Label> makeBoardLabel(const Rect& frame, const std::string& text, float textSize, int lines) {
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setTextColor(Color::white());
    label->setFont(oskit::text::Font::system(textSize));
    label->setBackgroundColor(kRedBackground);
    label->setNumberOfLines(lines);
    label->setUserInteractionEnabled(false);
    return label;
}

// With the framework option set, the runtime version and the framework go in two brackets;
// otherwise getRuntimeVersion(0) and getRuntimeVersion(1) share one bracket, joined by a dot.
std::string versionText() {
    const std::string version = TavixNativePlayer_ios::getRuntimeVersion(0);
    const std::string framework = getOptionString("tavix.frameworkVersion", "");
    if (!framework.empty()) {
        return "[" + version + "][" + framework + "]";
    }
    return "[" + version + "." + TavixNativePlayer_ios::getRuntimeVersion(1) + "]";
}

}  // namespace

FPSBoardIos::FPSBoardIos(const std::shared_ptr<oskit::ui::View>& superView) : m_superView(superView) {
    oskit::ui::View& view = *superView;
    const int height = static_cast<int>(view.frame().size.height);
    int lineHeight = 15;
    int width = 150;
    if (height <= 449) {
        lineHeight = height / 30;
        m_textSize = static_cast<float>(lineHeight) * 0.75f;
        width = lineHeight * 10;
    }
    m_fpsLabel = makeBoardLabel(Rect(0, 0, width, 2 * lineHeight), "FPS: 0\nDraw: 0", m_textSize, 2);
    view.addSubview(m_fpsLabel);
    m_versionLabel = makeBoardLabel(Rect(0, 2 * lineHeight, width, lineHeight), versionText(), m_textSize, 1);
    view.addSubview(m_versionLabel);
    // The log starts under the three label lines; strtoll turns an unparsable option into 0.
    const std::string logTime = getOptionString("fps.logTime", "30");
    m_fpsLog = std::make_unique<FPSLog>(view, m_textSize, 3 * lineHeight,
                                        std::strtoll(logTime.c_str(), nullptr, 10));
}

FPSBoardIos::~FPSBoardIos() = default;

void FPSBoardIos::initWithEnabled(bool enabled, const std::shared_ptr<oskit::ui::View>& superView) {
    if (enabled && superView) {
        g_board = std::make_unique<FPSBoardIos>(superView);
    }
}

FPSBoardIos* FPSBoardIos::current() {
    return g_board.get();
}

void FPSBoardIos::update(NativeContext& context, const FpsCounter& frames, const FpsCounter& presents) {
    // Outside debug mode this is -1, which updateFPS leaves out and the start report sends as
    // "-1".
    const int native = context.debugMode() ? frames.getFps() : -1;
    const int presented = presents.getFps();
    if (presented > 0 && !g_gameStartedSent) {
        g_gameStartedSent = true;
        context.callNative("@tavixGameStarted", std::to_string(native));
    }
    if (g_board) {
        g_board->updateFPS(native, presented, static_cast<int>(GLContext::previousDrawCallCount()));
        g_board->fpsLog().update(context.dt());
    }
}

void FPSBoardIos::onNativeRenderInitialized() {
    if (g_board) {
        g_board->setBackgroundColor(kGreenBackground);
    }
}

void FPSBoardIos::sendFpsLog(const std::string& text, int kind) {
    if (g_board) {
        g_board->fpsLog().sendLog(text, kind);
    }
}

void FPSBoardIos::destroy() {
    if (g_board) {
        g_board->removeAllViews();
    }
    g_board.reset();
}

void FPSBoardIos::resetGameStarted() {
    g_gameStartedSent = false;
}

void FPSBoardIos::updateFPS(int native, int presented, int draws) {
    // The fields start at 0, so a first update of 0, 0, 0 keeps the constructor's text.
    if (native == m_nativeFPS && presented == m_jsFPS && draws == m_drawcall) {
        return;
    }
    std::string text = "FPS: ";
    if (native >= 0) {
        text += std::to_string(native) + " / ";
    }
    text += std::to_string(presented) + "\nDraw: " + std::to_string(draws);
    // White at 58 native frames or more, yellow when fewer are presented than made, else orange,
    // which is every case when native is -1; native 45, presented 30 and 12 draws give "FPS: 45 /
    // 30\nDraw: 12" in yellow.
    Color color = kOrange;
    if (native >= 58) {
        color = Color::white();
    } else if (presented < native) {
        color = kYellow;
    }
    m_fpsLabel->setText(text);
    m_fpsLabel->setTextColor(color);
    m_nativeFPS = native;
    m_jsFPS = presented;
    m_drawcall = draws;
}

void FPSBoardIos::setBackgroundColor(const Color& color) {
    m_fpsLabel->setBackgroundColor(color);
    m_versionLabel->setBackgroundColor(color);
}

void FPSBoardIos::removeAllViews() {
    m_versionLabel->removeFromSuperview();
    m_fpsLabel->removeFromSuperview();
}

void fpsBoardSendFpsLog(const std::string& text, int kind) {
    FPSBoardIos::sendFpsLog(text + "\n", kind);
}

void fpsBoardOnNativeRenderInitialized() {
    FPSBoardIos::onNativeRenderInitialized();
}

}  // namespace tavix
