/*
 * Builds the text of dumpViewTree by a depth-first walk: each view appends one line to a single
 * shared string, indented two spaces per level, and its subviews follow in their order, so every
 * child appears under its parent and before the parent's next sibling.
 */
#include "oskit/ui/ViewTreeDump.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "oskit/foundation/DecimalText.h"

namespace oskit::ui {

namespace {

std::string className(const View& view) {
    const char* mangled = typeid(view).name();
    int status = 0;
    // The demangled buffer is malloc'd by the runtime and freed through std::free; when demangling
    // fails the mangled name is used as is.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Without the namespaces.
    if (const auto colon = name.rfind("::");
        colon != std::string::npos && name.find('<') == std::string::npos) {
        name = name.substr(colon + 2);
    }
    return name;
}

std::string number(double v) {
    return formatGeneral(v);
}

void dump(const View& view, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += className(view);
    const Rect f = view.frame();
    out += " (" + number(f.origin.x) + ", " + number(f.origin.y) + ", " + number(f.size.width) + ", " +
           number(f.size.height) + ")";
    if (const std::string text = view.text(); !text.empty()) {
        out += " \"" + text + "\"";
    }
    if (view.isHidden()) {
        out += " hidden";
    }
    // An opaque view prints no alpha, so only the values below 1 show up.
    if (view.alpha() < 1) {
        out += " alpha=" + number(view.alpha());
    }
    if (view.tag() != 0) {
        out += " tag=" + std::to_string(view.tag());
    }
    out += '\n';
    for (const ViewPtr& s : view.subviews()) {
        dump(*s, depth + 1, out);
    }
}

}  // namespace

std::string dumpViewTree(const View& root) {
    std::string out;
    dump(root, 0, out);
    return out;
}

}  // namespace oskit::ui
