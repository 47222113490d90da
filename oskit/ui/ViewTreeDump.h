#pragma once

#include <string>

#include "oskit/ui/View.h"

namespace oskit::ui {

// A readable dump of a view tree for tests and logs, one view a line, indented by depth:
//   Label (10, 20, 100, 30) "立即领取" hidden alpha=0.5 tag=7
// (class, frame in the superview, text when it has one, then what is not the default).
std::string dumpViewTree(const View& root);

}  // namespace oskit::ui
