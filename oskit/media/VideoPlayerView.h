#pragma once

#include <functional>
#include <memory>

#include "oskit/gl/Objects.h"
#include "oskit/ui/GLContentView.h"

namespace oskit::media {

class VideoPlayer;

// Shows a player's pictures: each frame the picture due is uploaded into a texture of the
// application's root sharegroup and drawn aspect-fit over black. A tap calls the tap handler
// (the controller shows and hides its controls).
class VideoPlayerView final : public ui::GLContentView {
public:
    VideoPlayerView();
    ~VideoPlayerView() override;

    void setPlayer(std::shared_ptr<VideoPlayer> player);
    const std::shared_ptr<VideoPlayer>& player() const { return m_player; }
    void setTapHandler(std::function<void()> handler) { m_onTap = std::move(handler); }

    void drawGL(const ui::GLDrawArea& area) override;
    bool hasNewContent() const override;
    void touchesEnded(const ui::TouchList& touches) override;

    // The rectangle (pixels, GL's bottom-left origin) the picture filled at the last draw.
    const ui::GLDrawArea& lastPictureArea() const { return m_pictureArea; }

private:
    struct GLResources;
    void upload();

    std::shared_ptr<VideoPlayer> m_player;
    std::unique_ptr<GLResources> m_gl;
    uint64_t m_uploadedPicture = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    ui::GLDrawArea m_pictureArea;
    std::function<void()> m_onTap;
};

}  // namespace oskit::media
