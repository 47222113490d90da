#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "oskit/foundation/Value.h"

namespace oskit {

// A bundle: a folder of resources with its Info.plist. The application's own bundle is the
// resource directory (AppPaths); bundles inside it ("DVSDK.bundle") are folders too.
class Bundle {
public:
    explicit Bundle(std::string path);

    // The application's bundle, at AppPaths::resourceDirectory() as it is at the call.
    static Bundle main();

    const std::string& bundlePath() const { return m_path; }
    // Info.plist of the folder as a dictionary (empty when there is none or it is unreadable),
    // read on first use.
    const Value& infoDictionary() const;
    const Value& objectForInfoDictionaryKey(std::string_view key) const { return infoDictionary()[key]; }
    // "CFBundleIdentifier" of Info.plist, empty when there is none.
    std::string bundleIdentifier() const;

    // The path of the file or folder `name` + "." + `type` (just `name` when the type is empty)
    // in the bundle or in its `subdirectory`; none when it does not exist or the name would leave
    // the bundle.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type,
                                               std::string_view subdirectory = {}) const;
    // The bundle in the folder `relativePath` inside this one; none when there is no such folder.
    std::optional<Bundle> bundleAt(std::string_view relativePath) const;

private:
    std::string m_path;
    mutable std::shared_ptr<const Value> m_info;
};

}  // namespace oskit
