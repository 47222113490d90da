#pragma once

#include <string>

// Readers of the application bundle's own settings (the main bundle's Info.plist). Missing
// entries read as the empty text.
class QYAppInfoHelper {
public:
    static std::string getAppDisplayName();      // "CFBundleDisplayName"
    static std::string getAppBundleID();         // "CFBundleIdentifier"
    static std::string getBundleVersion();       // "CFBundleVersion"
    static std::string getBundleShortVersion();  // "CFBundleShortVersionString"
    // Whether some entry of "CFBundleURLTypes" has "CFBundleURLName" equal to `identifier`.
    static bool isRegisteredURLIdentifier(const std::string& identifier);
    // Whether some entry of "CFBundleURLTypes" lists `scheme` among its "CFBundleURLSchemes".
    static bool isRegisteredURLScheme(const std::string& scheme);
};
