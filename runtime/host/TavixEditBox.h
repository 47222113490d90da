#pragma once

#include <string>

#include "oskit/text/TextLayout.h"
#include "oskit/ui/Color.h"

namespace oskit::ui {
class TextEditingView;
}

namespace tavix {

// Where and how a box edit starts, in view points.
struct EditStart {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double textSize = 0;
    oskit::ui::Color textColor;
    int maxLength = 0;
    int returnType = 0;
};

// What the box editor asks of its two edits (a one-line field, a multi-line view).
class TavixEditBox {
public:
    virtual ~TavixEditBox() = default;

    virtual oskit::ui::TextEditingView& editView() = 0;
    virtual void setInputType(const std::string& inputType) = 0;
    virtual void startEdit(const EditStart& start) = 0;
    // A box that grows: its top and height (the multi-line view follows, the field does not).
    virtual void updateBound(double y, double height) = 0;
    virtual void updateTextColor(const oskit::ui::Color& color) = 0;
    // After the text was set from the script.
    virtual void updateConfig() = 0;
};

// The alignment of a CSS text-align value: "center", "right", anything else left.
oskit::text::TextAlignment textAlignFromString(const std::string& align);
// The font of a box, of `size` points (the system's default size for a size of 0).
oskit::text::Font editFont(double size);

}  // namespace tavix
