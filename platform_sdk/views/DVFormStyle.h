#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "oskit/ui/Button.h"
#include "oskit/ui/TextField.h"

// The look of the account forms: bordered input rows and the wide purple button.
namespace DVFormStyle {

std::shared_ptr<oskit::ui::TextField> field(const std::string& placeholder, const oskit::ui::Rect& frame,
                                            bool secure, oskit::ui::TextFieldDelegate* delegate);
std::shared_ptr<oskit::ui::Button> mainButton(const std::string& title, const oskit::ui::Rect& frame);
// Closes a form: empties its fields (nothing typed stays behind), ends editing, and removes the
// form, with the cover it sits on when it was shown on one. The caller keeps the form alive.
void dismiss(oskit::ui::View& form, bool onCover, std::initializer_list<oskit::ui::TextField*> fields);

}  // namespace DVFormStyle
