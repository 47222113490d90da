/*
 * Lookup tables that map between the image system's format ids, decoder channel counts and GL
 * pixel formats, each either searched linearly or indexed directly.
 */
#include "runtime/render/image/ImageFormat.h"

#include "runtime/core/Log.h"

namespace tavix {

namespace {

// Ids start at 1, so 0 can stand for "no format" in formatIdFromComponents.
constexpr ImageFormat kFormats[] = {
    {1, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, true},
    {2, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false},
    {3, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false},
    {4, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, true},
};

// Index = channel count.
constexpr int kFormatIdOfComponents[] = {0, 3, 4, 2, 1};

struct FormatComponents {
    GLenum format;
    int components;
};

constexpr FormatComponents kComponentsOfFormat[] = {
    {GL_ALPHA, 1}, {GL_RGB, 3}, {GL_RGBA, 4}, {GL_LUMINANCE, 1}, {GL_LUMINANCE_ALPHA, 2},
};

}  // namespace

const ImageFormat* findImageFormat(int formatId) {
    for (const ImageFormat& format : kFormats) {
        if (format.id == formatId) {
            return &format;
        }
    }
    return nullptr;
}

int formatIdFromComponents(int components) {
    // Each channel count maps to its format id: 1 channel gives 3 (LUMINANCE) and 4 gives 1
    // (RGBA), while index 0 of the table is never read.
    return components >= 1 && components <= 4 ? kFormatIdOfComponents[components] : 0;
}

int componentsOfGlFormat(GLenum format) {
    for (const FormatComponents& row : kComponentsOfFormat) {
        if (row.format == format) {
            return row.components;
        }
    }
    // An unlisted format logs its value in hex and reports 0 channels, which is the failure value.
    logMessage(LogWarning, "Image: unhandled format %x", format);
    return 0;
}

}  // namespace tavix
