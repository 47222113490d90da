#include "shell/qy_sdk/GameServiceLog.h"

#include <string_view>

#include "oskit/foundation/Log.h"

void gameServiceLog(const void* object, const std::string& message, std::source_location where) {
    std::string_view file = where.file_name();
    if (const auto slash = file.rfind('/'); slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    oskit::nsLog("<%p %.*s:%s(%u)> \n\n%s\n\n", object, static_cast<int>(file.size()), file.data(),
                 where.function_name(), static_cast<unsigned>(where.line()), message.c_str());
}
