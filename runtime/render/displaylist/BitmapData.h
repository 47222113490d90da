#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/ObjectRef.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tavix {

class BitmapDataEntry;

// The part of a texture a bitmap, mesh or particle node draws (command 167), in texture pixels.
struct TextureRegion {
    float bitmapX = 0;
    float bitmapY = 0;
    float bitmapWidth = 0;
    float bitmapHeight = 0;
    float offsetX = 0;
    float offsetY = 0;
    float textureWidth = 0;
    float textureHeight = 0;
    float sourceWidth = 0;
    float sourceHeight = 0;
    int32_t rotated = 0;
};

// A part of a texture drawn somewhere: source in texture pixels, target in node units, and the size
// of the texture the source refers to.
struct Quad {
    float sourceX = 0;
    float sourceY = 0;
    float sourceWidth = 0;
    float sourceHeight = 0;
    float targetX = 0;
    float targetY = 0;
    float targetWidth = 0;
    float targetHeight = 0;
    float imageWidth = 0;
    float imageHeight = 0;
};

// A quad drawn from one bitmap data.
struct DrawItem {
    int32_t bitmapDataId = 0;
    Quad quad;
};

// The script object a bitmap-data entry belongs to.
class BitmapDataOwner {
protected:
    ~BitmapDataOwner() = default;
};

// The counted handle through which the script object, the nodes that draw the data and queued
// releases reach a bitmap-data entry. The entry holds one count; when it is destroyed the handle
// stays with a null entry, and whoever still holds it draws nothing.
class BitmapDataHolder {
public:
    BitmapDataHolder() = default;
    BitmapDataHolder(const BitmapDataHolder&) = delete;
    BitmapDataHolder& operator=(const BitmapDataHolder&) = delete;

    void retain() { ++m_count; }
    void release() {
        if (--m_count == 0) {
            delete this;
        }
    }
    int32_t count() const { return m_count; }
    BitmapDataEntry* entry() const { return m_entry; }

private:
    friend class BitmapDataEntry;
    ~BitmapDataHolder() = default;

    BitmapDataEntry* m_entry = nullptr;
    int32_t m_count = 1;
};

// Compressed texture bytes for the renderer to make the texture from.
struct CompressedTextureData {
    std::vector<uint8_t> bytes;
    int32_t width = 0;
    int32_t height = 0;
    int32_t level = 0;
    int32_t internalFormat = 0;
};

// Source kinds of a bitmap-data entry.
enum BitmapSourceKind : int32_t {
    BitmapSourceNone = -1,
    BitmapSourceImage = 0,
    BitmapSourceRenderTexture = 1,
    BitmapSourceCompressed = 2,
    // In command 166 only: names the entry's alpha mask instead of a source.
    BitmapSourceAlphaMask = 3,
};

// One bitmap data of the display list: where its pixels come from, the texture the renderer made
// for it and the on-stage nodes that draw it. Owned by its display list's bitmap-data table.
class BitmapDataEntry {
public:
    BitmapDataEntry();
    ~BitmapDataEntry();
    BitmapDataEntry(const BitmapDataEntry&) = delete;
    BitmapDataEntry& operator=(const BitmapDataEntry&) = delete;

    BitmapDataHolder* holder() const { return m_holder; }
    int32_t id() const { return m_id; }
    void setId(int32_t id) { m_id = id; }
    BitmapDataOwner* owner() const { return m_owner; }
    void setOwner(BitmapDataOwner* owner) { m_owner = owner; }

    int32_t sourceKind() const { return m_sourceKind; }
    int32_t sourceId() const { return m_sourceId; }
    int32_t alphaMaskId() const { return m_alphaMaskId; }
    // Kind 3 names the alpha mask; any other kind becomes the source.
    void setSource(int32_t kind, int32_t id);

    // The texture the renderer made or found on first use; released with the entry.
    CoreObject* texture() const { return m_texture.get(); }
    void setTexture(ObjectRef<CoreObject> texture) { m_texture = std::move(texture); }

    // Replaces the compressed bytes and makes them the source.
    void setCompressedData(std::unique_ptr<CompressedTextureData> data);
    const CompressedTextureData* compressedData() const { return m_compressed.get(); }
    // The renderer frees the bytes once the texture is made.
    void freeCompressedData() { m_compressed.reset(); }

    // On-stage nodes that draw this data, by id (a node may be counted more than once).
    void addUser(int32_t nodeId) { ++m_users[nodeId]; }
    void removeUser(int32_t nodeId);
    bool hasUser(int32_t nodeId) const { return m_users.count(nodeId) != 0; }
    size_t userCount() const;
    std::vector<int32_t> userIds() const;

private:
    BitmapDataHolder* m_holder;
    int32_t m_id = 0;
    BitmapDataOwner* m_owner = nullptr;
    int32_t m_sourceKind = BitmapSourceNone;
    int32_t m_sourceId = -1;
    int32_t m_alphaMaskId = -1;
    ObjectRef<CoreObject> m_texture;
    std::unique_ptr<CompressedTextureData> m_compressed;
    std::unordered_map<int32_t, int32_t> m_users;
};

}  // namespace tavix
