#pragma once

#include <string>

// Told when a reward pop-up closes, before it goes ("t").
class PopDialogDelegate {
public:
    virtual ~PopDialogDelegate() = default;
    virtual void poptransferData(const std::string& text) = 0;
};
