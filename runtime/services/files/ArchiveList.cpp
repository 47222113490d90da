/*
 * Keeps the mounted zip packages and searches them in mount order under one mutex. mount builds a
 * ZipArchive, either opened on a file in place or over a buffer the archive itself owns. It
 * appends the archive only once it has opened, so a failed mount leaves the list unchanged. clear
 * and the destructor drop every archive.
 */
#include "runtime/services/files/ArchiveList.h"

#include "runtime/core/PlatformFiles.h"
#include "runtime/services/files/Rc4Cipher.h"

namespace tavix {

ArchiveList::~ArchiveList() {
    clear();
}

bool ArchiveList::mount(const std::string& path, const std::string& key) {
    auto archive = std::make_unique<ZipArchive>();
    if (key.empty() && isAbsolutePath(path)) {
        if (!archive->openFile(path)) {
            return false;
        }
    } else {
        ByteBuffer bytes;
        if (isAbsolutePath(path)) {
            bytes = readFile(path);
        } else if (auto entry = readEntry(path)) {
            bytes = std::move(*entry);
        } else {
            bytes = readResourceFile(path);
        }
        if (bytes.isEmpty()) {
            return false;
        }
        if (!key.empty()) {
            // Deciphered in place before opening.
            Rc4Cipher(key).apply(bytes.data(), bytes.size());
        }
        // The bytes move into the archive before opening, so the memory it reads lives exactly as
        // long as the archive.
        archive->packageBytes() = std::move(bytes);
        ByteBuffer& kept = archive->packageBytes();
        if (!archive->openMemory(kept.data(), kept.size())) {
            return false;
        }
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_list.push_back(std::move(archive));
    return true;
}

void ArchiveList::clear() {
    std::vector<std::unique_ptr<ZipArchive>> doomed;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The archives are destroyed when `doomed` goes out of scope, after the lock is released.
        doomed.swap(m_list);
    }
}

bool ArchiveList::contains(const std::string& name) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& archive : m_list) {
        if (archive->contains(name)) {
            return true;
        }
    }
    return false;
}

std::optional<ByteBuffer> ArchiveList::readEntry(const std::string& name) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& archive : m_list) {
        // The first archive holding the entry answers; a later one with the same name is never
        // read.
        if (auto bytes = archive->readEntry(name)) {
            return bytes;
        }
    }
    return std::nullopt;
}

ZipEntryStat ArchiveList::entryInfo(const std::string& name) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& archive : m_list) {
        if (archive->contains(name)) {
            return archive->entryInfo(name);
        }
    }
    return {};
}

size_t ArchiveList::count() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_list.size();
}

}  // namespace tavix
