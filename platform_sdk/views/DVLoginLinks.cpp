#include "platform_sdk/views/DVLoginLinks.h"

DVLoginLinks& DVLoginLinks::shared() {
    static DVLoginLinks links;
    return links;
}
