#pragma once

#include <string>

#include "oskit/ui/ViewController.h"

// Opening an address in the user centre's web page, pushed on `from`'s navigation stack so that
// its back step returns to `from`. Nothing happens outside a navigation stack.
class DVSuWebLink {
public:
    static void push(oskit::ui::ViewController& from, const std::string& name, const std::string& url);
    // A page of the platform server: its base address followed by `path`.
    static void pushPlatformPage(oskit::ui::ViewController& from, const std::string& name, const std::string& path);
};
