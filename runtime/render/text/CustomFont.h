#pragma once

#include <memory>
#include <string>

namespace tavix {

// A font file registered with the font system, so that its family can be asked for by name. One
// per path; the registry holds one reference per entry and every lookup hands out another. The
// font stays known to the font system for the rest of the process. Main thread only.
class CustomFont {
public:
    // None when the file holds no font (logged).
    static std::shared_ptr<CustomFont> lookup(const std::string& path);
    // Drops the registry's references.
    static void clearRegistry();
    // The family of a registered font asked for by its PostScript name or family; empty when none.
    static std::string familyOf(const std::string& name);

    const std::string& path() const { return m_path; }
    const std::string& family() const { return m_family; }
    const std::string& postScriptName() const { return m_postScriptName; }

private:
    CustomFont(std::string path, std::string family, std::string postScriptName)
        : m_path(std::move(path)), m_family(std::move(family)), m_postScriptName(std::move(postScriptName)) {}

    std::string m_path;
    std::string m_family;
    std::string m_postScriptName;
};

// The file a font family text names when it is a font file the file system knows: the text itself
// when absolute, else under the bundle's resource directory. Empty when it names no file.
std::string fontFilePath(const std::string& family);

// Registers the font file and returns its PostScript name; "" when the file system does not know
// the path or the file holds no font.
std::string loadFontFile(const std::string& path);

}  // namespace tavix
