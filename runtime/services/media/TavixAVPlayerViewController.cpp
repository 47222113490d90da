/*
 * Tells the holder, if one is still attached, that the full-screen player is being dismissed
 * rather than only covered.
 */
#include "runtime/services/media/TavixAVPlayerViewController.h"

#include "runtime/services/media/VideoViewHolder.h"

namespace tavix {

void TavixAVPlayerViewController::viewWillDisappear(bool animated) {
    VideoPlayerViewController::viewWillDisappear(animated);
    if (isBeingDismissed() && m_holder) {
        m_holder->onControlDismissing();
    }
}

}  // namespace tavix
