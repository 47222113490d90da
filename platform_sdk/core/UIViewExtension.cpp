/*
 * Helpers that change one part of a view's frame or centre, load registered interface views, and
 * set shadow or corner styling.
 */
#include "platform_sdk/core/UIViewExtension.h"

#include "oskit/ui/InterfaceRegistry.h"

using namespace oskit::ui;

// Each setter copies the whole frame, changes one field and sets it back, so the other three
// values are kept.
void UIViewExtension::setX(View& v, double x) {
    Rect f = v.frame();
    f.origin.x = x;
    v.setFrame(f);
}

void UIViewExtension::setY(View& v, double y) {
    Rect f = v.frame();
    f.origin.y = y;
    v.setFrame(f);
}

void UIViewExtension::setWidth(View& v, double width) {
    Rect f = v.frame();
    f.size.width = width;
    v.setFrame(f);
}

void UIViewExtension::setHeight(View& v, double height) {
    Rect f = v.frame();
    f.size.height = height;
    v.setFrame(f);
}

// The origin stays; only width and height change.
void UIViewExtension::setSize(View& v, Size size) {
    v.setFrame(Rect(v.frame().origin, size));
}

// The registry must already hold an interface for the name; DVSdkInitUtil registers its update
// view just before calling this.
ViewPtr UIViewExtension::ViewFromXib(const std::string& className) {
    return InterfaceRegistry::shared().loadView(className);
}

void UIViewExtension::setShadowWithCornerRadius(View& v, double cornerRadius, double shadowRadius,
                                                Size shadowOffset) {
    const double grey = static_cast<float>(0.9);
    v.setShadow({grey, grey, grey, 1}, static_cast<float>(0.9), shadowRadius, shadowOffset);
    v.setClipsToBounds(false);
    v.setCornerRadius(cornerRadius);
}

// The given radius becomes the corner radius; the shadow gets radius 3 and no offset.
void UIViewExtension::setShadowWithRadius(View& v, double radius) {
    setShadowWithCornerRadius(v, radius, 3, {0, 0});
}

// Clipping is switched on after the radius and mask are set.
void UIViewExtension::setCornerRadius(View& v, double radius, Corners corners) {
    v.setCornerRadius(radius);
    v.setMaskedCorners(corners);
    v.setClipsToBounds(true);
}
