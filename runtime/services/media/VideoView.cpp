/*
 * Makes the holder with a pointer back to this view, and calls the holder's destroy when the view
 * goes.
 */
#include "runtime/services/media/VideoView.h"

#include "runtime/services/media/VideoViewHolder.h"

namespace tavix {

VideoView::VideoView(NativeVideo* video) : m_video(video), m_holder(std::make_shared<VideoViewHolder>(this)) {}

VideoView::~VideoView() {
    m_holder->destroy();
}

}  // namespace tavix
