#include "platform_sdk/core/QZNHelperBtn.h"

#include <atomic>

namespace {
std::atomic<bool> g_hidden{false};
}  // namespace

void QZNHelperBtn::hide() {
    g_hidden = true;
}

void QZNHelperBtn::show() {
    g_hidden = false;
}

bool QZNHelperBtn::isHidden() {
    return g_hidden;
}
