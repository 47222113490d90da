/*
 * Works in two steps, read then deliver. read fills m_found and m_data without touching the
 * callback. deliver, on the main thread, turns them into one onSuccess or onError call and drops
 * the callback, so a second deliver does nothing.
 */
#include "runtime/services/requests/ResourceReadTask.h"

#include "runtime/core/Log.h"
#include "runtime/core/ScriptKeys.h"
#include "runtime/services/files/FileSystem.h"

namespace tavix {

ResourceReadTask::ResourceReadTask(CoreObject* callback, std::string path, std::int32_t mode,
                                   std::string charset, std::uint64_t maxSize)
    : m_callback(callback),
      m_path(std::move(path)),
      m_mode(mode),
      m_charset(std::move(charset)),
      m_maxSize(maxSize) {}

void ResourceReadTask::read() {
    FileSystem& files = FileSystem::shared();
    m_found = files.exists(m_path);
    // A file larger than m_maxSize counts as not found, so the callback hears onError rather than
    // getting a partial read.
    if (m_found && files.sizeOf(m_path) > m_maxSize) {
        logMessage(LogError, "%s is larger than %llu bytes and is not read", m_path.c_str(),
                   static_cast<unsigned long long>(m_maxSize));
        m_found = false;
    }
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
            // By length: a NUL inside the text is a character.
            result = Variant::fromString(reinterpret_cast<const char*>(m_data.data()), m_data.size());
        }
        Variant args[] = {std::move(result)};
        CoreObject::callMethodByKey(m_callback.get(), 0, ScriptKeys::OnSuccess, 1, args);
    }
    m_callback.reset();
}

}  // namespace tavix
