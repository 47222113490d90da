#pragma once

#include <string>

namespace tavix {

// The process-wide option map every part of the runtime reads (UTF-8 keys and values).
class NativeOptions {
public:
    // The value text of `key`, inserted empty when the key is new. Main thread only; the reference
    // stays valid until `clear`.
    static std::string& slot(const std::string& key);
    // Empties the whole map; options are never removed one by one.
    static void clear();
};

void setOptionString(const std::string& key, const std::string& value);
std::string getOptionString(const std::string& key, const std::string& defaultValue);
// The value's leading decimal integer read like atoi (0 when it does not begin with one).
int getIntOption(const std::string& key, int defaultValue);
// True for "YES" or "TRUE" in any case, or exactly "1"; false for any other value.
bool isYesOption(const std::string& value);
// The option's value read by isYesOption; `defaultValue` when it is not set.
bool getBoolOption(const std::string& key, bool defaultValue);

}  // namespace tavix
