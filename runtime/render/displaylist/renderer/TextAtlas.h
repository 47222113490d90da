#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/render/displaylist/renderer/ShelfPacker.h"

#include <memory>
#include <vector>

namespace tavix {

class WebGLContext;
class WebGLTexture;

// One texture of the text atlas and what of it is taken.
struct TextAtlasPage {
    TextAtlasPage(int size, ObjectRef<WebGLTexture> texture);
    ~TextAtlasPage();

    ShelfPacker packer;
    ObjectRef<WebGLTexture> texture;
};

// A text raster's place in the atlas: the raster sits one texel inside the slot, and that border
// repeats the raster's edge texels, so linear sampling near the edge reads what a texture of its
// own (clamped at its edge) would. The place is given back when the slot goes (with the text node
// that holds it, or when the node is rasterised again elsewhere).
class TextAtlasSlot final : public CoreObject {
public:
    TextAtlasSlot(std::shared_ptr<TextAtlasPage> page, const PackedRect& rect) : m_page(std::move(page)), m_rect(rect) {}
    ~TextAtlasSlot() override;

    WebGLTexture* texture() const { return m_page->texture.get(); }
    int pageSize() const { return m_page->packer.size(); }
    // Where the raster starts.
    int rasterX() const { return m_rect.x + 1; }
    int rasterY() const { return m_rect.y + 1; }
    // The raster's size, set by whoever copies it in.
    int rasterWidth() const { return m_rasterWidth; }
    int rasterHeight() const { return m_rasterHeight; }
    void setRasterSize(int width, int height) {
        m_rasterWidth = width;
        m_rasterHeight = height;
    }
    // Whether a raster of the size fits in the slot with its border.
    bool holds(int width, int height) const { return width + 2 <= m_rect.width && height + 2 <= m_rect.height; }

private:
    std::shared_ptr<TextAtlasPage> m_page;
    PackedRect m_rect;
    int m_rasterWidth = 0;
    int m_rasterHeight = 0;
};

// Textures shared by the rasters of text nodes, so that a run of labels draws as one batch rather
// than a texture switch and a draw each. Rasters larger than `kLargestRaster` on a side, and any
// once `kMostPages` pages are full, keep textures of their own. Main thread only.
class TextAtlas {
public:
    static constexpr int kPageSize = 1024;
    static constexpr int kMostPages = 4;
    static constexpr int kLargestRaster = 256;

    explicit TextAtlas(WebGLContext& context) : m_context(context) {}

    // A slot for a raster of `width` x `height` texels; null when none is to be had.
    ObjectRef<TextAtlasSlot> place(int width, int height);
    size_t pageCount() const { return m_pages.size(); }

private:
    WebGLContext& m_context;
    std::vector<std::shared_ptr<TextAtlasPage>> m_pages;
};

}  // namespace tavix
