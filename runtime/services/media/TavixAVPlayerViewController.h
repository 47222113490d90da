#pragma once

#include "oskit/media/VideoPlayerViewController.h"

namespace tavix {

class VideoViewHolder;

// The full-screen player of a script's video: tells its holder when the user closes it.
class TavixAVPlayerViewController final : public oskit::media::VideoPlayerViewController {
public:
    explicit TavixAVPlayerViewController(VideoViewHolder* holder) : m_holder(holder) {}
    // The holder is going: nothing is reported any more.
    void detachHolder() { m_holder = nullptr; }

protected:
    void viewWillDisappear(bool animated) override;

private:
    VideoViewHolder* m_holder;
};

}  // namespace tavix
