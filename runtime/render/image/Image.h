#pragma once

#include <GLES2/gl2.h>

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/core/ByteBuffer.h"
#include "runtime/core/CoreObject.h"

namespace tavix {

struct ImageInfo;

// The native side of the script class `Image`. It keeps no decoded pixels: a load decodes the
// picture once to check it and records its size, channel count and where the encoded bytes are (a
// file path, or the bytes themselves); consumers decode on demand. A picture that does not decode
// whole (truncated, corrupt, beyond the pixel budget) is an error, as in a browser. Loads run on a
// task worker and report through the wrapper's "onload" or "onerror". Main thread, apart from the
// load work.
class Image : public CoreObject {
public:
    enum Source : int { SourceNone = 0, SourceFile = 1, SourceMemory = 2 };

    // Takes the next process-wide id and registers in the current ImageSystem.
    Image();
    ~Image() override;

    // A data URL; http(s) texts are ignored without a report.
    void loadByBase64(const std::string& text);
    // A local file path (download cache, game files, mounted packages, bundle).
    void loadByPath(const std::string& path);
    // Back to empty, and out of the ImageSystem.
    void dispose();

    // Refused when components > 4 or the image already holds bytes; copies `bytes` when given.
    bool setInfo(const uint8_t* bytes, size_t count, int width, int height, int components);
    bool loadInfoFromMemory(const uint8_t* bytes, size_t count);
    bool loadInfoFromFile(const std::string& path);
    // Sets loaded on success, calls "onload" or "onerror" and drops the load's script reference.
    void notifyLoaded(bool success);

    uint32_t imageId() const { return m_imageId; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int components() const { return m_components; }
    bool isCompressed() const { return m_isCompressed; }
    int formatId() const { return m_formatId; }
    int source() const { return m_source; }
    bool loaded() const { return m_loaded; }
    bool hasPath() const { return m_hasPath; }
    const std::string& path() const { return m_path; }
    const uint8_t* data() const { return m_data.data(); }
    size_t dataSize() const { return m_data.size(); }
    // The format table's columns for formatId; GL_INVALID_VALUE when there is none.
    GLenum glFormat() const;
    GLenum glInternalFormat() const;
    GLenum glType() const;
    // The 2D renderer's texture of this image, -1 when none; the image deletes it.
    int texture() const { return m_texture; }
    void setTexture(int texture) { m_texture = texture; }

    // Publishes the class on `tavix_native`.
    static void publish(JSContextRef context, JSObjectRef target);
    static JSClassRef scriptClass();

private:
    void applyInfo(const ImageInfo& info, std::string path);

    int m_texture = -1;
    int m_width = 0;
    int m_height = 0;
    int m_components = 0;
    bool m_isCompressed = false;
    int m_formatId = 0;
    ByteBuffer m_data;
    std::string m_path;
    bool m_hasPath = false;
    int m_source = SourceNone;
    uint32_t m_imageId = 0;
    bool m_loaded = false;
    bool m_registered = false;
};

// Fills the engine's `Image` slot. Called once before the first engine starts.
void installImageClass();

}  // namespace tavix
