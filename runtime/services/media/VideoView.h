#pragma once

#include <memory>

namespace tavix {

class NativeVideo;
class VideoViewHolder;

// The link between a script's video element and the platform side that plays it: made with the
// element, it makes the holder; destroying it destroys the holder.
class VideoView {
public:
    explicit VideoView(NativeVideo* video);
    ~VideoView();
    VideoView(const VideoView&) = delete;
    VideoView& operator=(const VideoView&) = delete;

    NativeVideo* video() const { return m_video; }
    VideoViewHolder& holder() const { return *m_holder; }

private:
    NativeVideo* m_video;
    std::shared_ptr<VideoViewHolder> m_holder;
};

}  // namespace tavix
