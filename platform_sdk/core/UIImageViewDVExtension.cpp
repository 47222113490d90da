#include "platform_sdk/core/UIImageViewDVExtension.h"

#include "oskit/ui/ImageLoader.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/core/URLEncode.h"

// Shows a game icon in an image view: URL text goes to the shared image loader, and other text can
// only set the bundled placeholder.
void UIImageViewDVExtension::setGameIconWithUrlStr(oskit::ui::ImageView& view, const std::string& urlStr,
                                                   const std::string& placeIcon) {
    // An empty placeholder name passes no placeholder to the loader instead of looking up an
    // image.
    if (URLEncode::isURL(urlStr)) {
        oskit::ui::ImageLoader::shared().setImage(
            view, urlStr, placeIcon.empty() ? nullptr : UIImageDVColor::sdkImageNamed(placeIcon));
    } else if (!placeIcon.empty()) {
        view.setImage(UIImageDVColor::sdkImageNamed(placeIcon));
    }
}
