/*
 * Decides which WebGL extensions a context offers. A static table pairs each id with its WebGL
 * name and the GL extension that must back it. The constructor splits the driver's list and keeps
 * the rows whose GL name is present, recording them both as a set and in table order. extensionId
 * and offers answer against that result, while find and table need no driver text.
 */
#include "runtime/render/webgl/WebGLExtensionRegistry.h"

#include "runtime/render/webgl/WebGLExtension.h"

namespace tavix {

const std::vector<WebGLExtensionInfo>& WebGLExtensionRegistry::table() {
    static const std::vector<WebGLExtensionInfo> rows = {
        {WebGLExtension::kCompressedTexturePVRTC, "WEBGL_compressed_texture_pvrtc",
         "GL_IMG_texture_compression_pvrtc"},
        {WebGLExtension::kCompressedTextureETC1, "WEBGL_compressed_texture_etc1",
         "GL_OES_compressed_ETC1_RGB8_texture"},
        {WebGLExtension::kTextureFloat, "OES_texture_float", "GL_OES_texture_float"},
        {WebGLExtension::kStandardDerivatives, "OES_standard_derivatives", "GL_OES_standard_derivatives"},
    };
    return rows;
}

const WebGLExtensionInfo* WebGLExtensionRegistry::find(int id) {
    for (const WebGLExtensionInfo& row : table()) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

WebGLExtensionRegistry::WebGLExtensionRegistry(const char* glExtensions) {
    if (glExtensions) {
        // The text is split at single blanks. For example, "GL_a  GL_b" yields "GL_a", "" and
        // "GL_b", and a trailing blank adds "". The empty strings match no row's glName.
        std::string_view text(glExtensions);
        size_t start = 0;
        while (true) {
            const size_t blank = text.find(' ', start);
            m_glExtensions.emplace(
                text.substr(start, blank == std::string_view::npos ? blank : blank - start));
            if (blank == std::string_view::npos) {
                break;
            }
            start = blank + 1;
        }
    }
    // The rows are walked in table order, so supportedList lists offered names in that order.
    for (const WebGLExtensionInfo& row : table()) {
        if (m_glExtensions.contains(std::string_view(row.glName))) {
            m_supported.emplace(row.webglName);
            m_supportedList.emplace_back(row.webglName);
        }
    }
}

int WebGLExtensionRegistry::extensionId(std::string_view requested) const {
    // At most the first matching prefix is removed, case-sensitively. For example,
    // "WEBKIT_OES_texture_float" becomes "OES_texture_float", while "webkit_OES_texture_float"
    // stays as given and is not offered.
    for (std::string_view prefix : {"MOZ_", "OP_", "WEBKIT_"}) {
        if (requested.starts_with(prefix)) {
            requested.remove_prefix(prefix.size());
            break;
        }
    }
    // The table is searched only for names the driver backs, so a known WebGL name the driver
    // lacks also gives kNotOffered.
    if (m_supported.contains(requested)) {
        for (const WebGLExtensionInfo& row : table()) {
            if (requested == row.webglName) {
                return row.id;
            }
        }
    }
    return WebGLExtension::kNotOffered;
}

bool WebGLExtensionRegistry::offers(int id) const {
    const WebGLExtensionInfo* row = find(id);
    return row && m_supported.contains(std::string_view(row->webglName));
}

}  // namespace tavix
