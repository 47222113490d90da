#include "runtime/services/media/VideoViewHolder.h"

#include "oskit/app/Application.h"
#include "oskit/media/MediaVolume.h"
#include "oskit/media/VideoPlayer.h"
#include "oskit/ui/WindowHost.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/services/files/GameFileAccess.h"
#include "runtime/services/files/GameFiles.h"
#include "runtime/services/media/NativeVideo.h"
#include "runtime/services/media/TavixAVPlayerViewController.h"
#include "runtime/services/media/VideoView.h"

namespace tavix {

namespace {

oskit::RunLoop& mainLoop() {
    oskit::Application* app = oskit::Application::current();
    return app ? app->runLoop() : oskit::RunLoop::main();
}

// The controller the player is presented from: the top of the chain over the game, in the key
// window (the host's), else in the application's view layer.
oskit::ui::ViewController* presenter() {
    oskit::ui::Window* window = oskit::ui::Window::keyWindow();
    if (!window) {
        oskit::ui::WindowHost* host = oskit::ui::WindowHost::of(oskit::Application::current());
        window = host ? &host->window() : nullptr;
    }
    return window ? window->topViewController() : nullptr;
}

// Paths that are not absolute are the game's own files, as for sounds.
std::string filePath(const std::string& path) {
    if (!GameFileAccess::confine(path)) {
        return {};
    }
    return path[0] == '/' ? path : getResourcePath() + "/" + path;
}

}  // namespace

VideoViewHolder::VideoViewHolder(VideoView* view)
    : m_videoView(view), m_controller(std::make_shared<TavixAVPlayerViewController>(this)) {}

VideoViewHolder::~VideoViewHolder() {
    m_controller->detachHolder();
}

void VideoViewHolder::load(const std::string& path) {
    setFilePath(path);
}

void VideoViewHolder::setFilePath(const std::string& path) {
    // The player drops the reports of the file it replaces.
    if (!m_player) {
        m_player = std::make_shared<oskit::media::VideoPlayer>(mainLoop());
        addObservers();
        m_controller->setPlayer(m_player);
        m_controller->setShowsPlaybackControls(true);
    }
    // The player is handed the file opened within the game's roots, which it opens again itself
    // before this one closes; anything but a regular file fails as a missing file.
    const std::string resolved = filePath(path);
    UniqueFd file = resolved.empty() ? UniqueFd() : GameFiles::openRegular(resolved);
    m_player->load(file ? GameFileAccess::nameOfOpenFile(file.get()) : std::string());
}

void VideoViewHolder::addObservers() {
    m_player->setReadyHandler([this] { onVideoCanPlay(); });
    m_player->setEndedHandler([this] { onVideoEnded(); });
    m_player->setFailedHandler([this](const std::string&) { onPlayStateChanged(); });
}

void VideoViewHolder::onVideoCanPlay() {
    m_videoView->video()->setLoaded();
    m_videoView->video()->dispatch(NativeVideo::Canplay);
}

void VideoViewHolder::onVideoEnded() {
    if (m_player) {
        m_isItemPlayEnd = true;
        m_videoView->video()->dispatch(NativeVideo::Ended);
    }
}

void VideoViewHolder::onControlDismissing() {
    // A video that ended already has said so: closing its player afterwards says nothing more.
    if (m_player && !m_isItemPlayEnd) {
        m_isItemPlayEnd = true;
        m_videoView->video()->dispatch(NativeVideo::Ended);
    }
}

void VideoViewHolder::onPlayStateChanged() {
    if (m_player) {
        m_videoView->video()->dispatch(NativeVideo::Error);
    }
}

void VideoViewHolder::playWithRect(float, float, float, float) {
    if (!m_player) {
        return;
    }
    if (m_isItemPlayEnd) {
        setCurrentTime(0);
        m_isItemPlayEnd = false;
    }
    m_controller->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::FullScreen);
    if (!m_controller->presentingViewController()) {
        if (oskit::ui::ViewController* base = presenter()) {
            base->present(m_controller, true);
        }
    }
    m_player->play();
}

void VideoViewHolder::pause() {
    if (m_player) {
        m_player->pause();
    }
}

void VideoViewHolder::setCurrentTime(float seconds) {
    if (m_player) {
        m_player->seek(seconds);
    }
}

float VideoViewHolder::getCurrentTime() const {
    return m_player ? static_cast<float>(m_player->currentTime()) : 0.0f;
}

float VideoViewHolder::getDuration() const {
    return m_player ? static_cast<float>(m_player->duration()) : 0.0f;
}

void VideoViewHolder::setVolume(float volume) {
    oskit::media::setMediaVolume(volume);
}

float VideoViewHolder::getVolume() const {
    return oskit::media::mediaVolume();
}

void VideoViewHolder::destroy() {
    m_controller->detachHolder();
    if (m_player) {
        m_player->pause();
        m_player->setReadyHandler({});
        m_player->setEndedHandler({});
        m_player->setFailedHandler({});
    }
    // A player still on screen goes with its element.
    if (m_controller->presentingViewController()) {
        m_controller->dismiss(false);
    }
}

}  // namespace tavix
