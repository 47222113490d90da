#include "runtime/services/requests/ResourceReadTask.h"

#include <cstring>

#include "runtime/core/ScriptKeys.h"
#include "runtime/services/files/FileSystem.h"

namespace tavix {

ResourceReadTask::ResourceReadTask(CoreObject* callback, std::string path, std::int32_t mode,
                                   std::string charset)
    : m_callback(callback), m_path(std::move(path)), m_mode(mode), m_charset(std::move(charset)) {}

void ResourceReadTask::read() {
    FileSystem& files = FileSystem::shared();
    m_found = files.exists(m_path);
    if (m_found) {
        m_data = m_mode == 1 ? files.readText(m_path, true) : files.readText(m_path, false, m_charset);
    }
}

void ResourceReadTask::deliver() {
    if (!m_callback) {
        return;
    }
    if (!m_found) {
        Variant args[] = {Variant::fromStdString(std::string())};
        CoreObject::callMethodByKey(m_callback.get(), 0, ScriptKeys::OnError, 1, args);
    } else {
        Variant result;
        if (m_mode == 1) {
            result =
                Variant::fromBuffer(VariantArrayBuffer, m_data.data(), static_cast<uint32_t>(m_data.size()));
        } else if (m_data.isEmpty()) {
            result = Variant::null();
        } else {
            const char* text = reinterpret_cast<const char*>(m_data.data());
            result = Variant::fromString(text, strnlen(text, m_data.size()));
        }
        Variant args[] = {std::move(result)};
        CoreObject::callMethodByKey(m_callback.get(), 0, ScriptKeys::OnSuccess, 1, args);
    }
    m_callback.reset();
}

}  // namespace tavix
