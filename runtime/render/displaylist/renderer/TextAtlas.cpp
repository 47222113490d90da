#include "runtime/render/displaylist/renderer/TextAtlas.h"

#include "runtime/render/gl/GLState.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLTexture.h"

namespace tavix {

TextAtlasPage::TextAtlasPage(int size, ObjectRef<WebGLTexture> texture)
    : packer(size), texture(std::move(texture)) {}

TextAtlasPage::~TextAtlasPage() = default;

TextAtlasSlot::~TextAtlasSlot() {
    m_page->packer.release(m_rect);
}

ObjectRef<TextAtlasSlot> TextAtlas::place(int width, int height) {
    if (width <= 0 || height <= 0 || width > kLargestRaster || height > kLargestRaster) {
        return {};
    }
    const int slotWidth = width + 2;
    const int slotHeight = height + 2;
    for (const std::shared_ptr<TextAtlasPage>& page : m_pages) {
        if (std::optional<PackedRect> rect = page->packer.place(slotWidth, slotHeight)) {
            return ObjectRef<TextAtlasSlot>::adopt(new TextAtlasSlot(page, *rect));
        }
    }
    if (m_pages.size() >= static_cast<size_t>(kMostPages)) {
        return {};
    }
    // The page is made on the atlas's own context: the caller may have left another current, or
    // none (a host leaves nothing current between its entries), and a name made there would be 0
    // or belong elsewhere. Not in the image cache: nothing may unload a page under its slots.
    WebGLContext& gl = m_context;
    gl.makeCurrent();
    const GLuint name = GLState::genTexture();
    if (name == 0) {
        return {};
    }
    auto texture = ObjectRef<WebGLTexture>::adopt(WebGLTexture::wrap(name));
    gl.bindTexture(GL_TEXTURE_2D, texture.get());
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPageSize, kPageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, ByteView{});
    m_pages.push_back(std::make_shared<TextAtlasPage>(kPageSize, std::move(texture)));
    std::optional<PackedRect> rect = m_pages.back()->packer.place(slotWidth, slotHeight);
    return rect ? ObjectRef<TextAtlasSlot>::adopt(new TextAtlasSlot(m_pages.back(), *rect)) : ObjectRef<TextAtlasSlot>{};
}

}  // namespace tavix
