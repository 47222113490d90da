#pragma once

#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/GameFileAccess.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavix::testing {

// A work directory and a game folder holding one real file, the same file in a folder beside them,
// and the paths a script could give for it: which the game may read and which it may not. The
// sandbox is the running game's until it goes.
class GameFolderSandbox {
public:
    struct PathCase {
        std::string name;
        std::string path;
        bool allowed;
    };

    // `fileName` (e.g. "x.png") holds `bytes` in each folder.
    GameFolderSandbox(const std::string& fileName, const std::string& bytes) {
        char pattern[] = "/tmp/tavix-sandbox-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_base = made ? made : "";
        for (const char* dir : {"/work", "/game/sub", "/outside/dir"}) {
            std::filesystem::create_directories(m_base + dir);
        }
        for (const char* file : {"/work/", "/game/", "/outside/", "/outside/dir/"}) {
            std::ofstream(m_base + file + fileName, std::ios::binary) << bytes;
        }
        const std::string outside = m_base + "/outside/";
        std::filesystem::create_symlink(outside + fileName, m_base + "/game/link-out");
        std::filesystem::create_directory_symlink(outside + "dir", m_base + "/game/dir-out");
        std::filesystem::create_symlink(m_base + "/work/" + fileName, m_base + "/game/link-in");
        FileSystem::shared().setWorkDirectory(m_base + "/work/");
        GameFileAccess::setGameFolder(m_base + "/game");

        const std::string game = m_base + "/game/";
        m_cases = {
            {"in the game folder", game + fileName, true},
            {"in the work directory", m_base + "/work/" + fileName, true},
            {"dot dot inside", game + "sub/../" + fileName, true},
            {"link to the work directory", game + "link-in", true},
            {"dot dot out", game + "../outside/" + fileName, false},
            {"absolute outside", outside + fileName, false},
            {"link out", game + "link-out", false},
            {"through a linked folder", game + "dir-out/" + fileName, false},
            {"percent-encoded dot dot", game + "%2e%2e/outside/" + fileName, false},
            {"NUL inside", game + fileName + std::string(1, '\0') + "/../../outside/" + fileName, false},
        };
    }
    ~GameFolderSandbox() {
        FileSystem::shared().reset();
        GameFileAccess::setGameFolder(std::string());
        std::error_code ignored;
        std::filesystem::remove_all(m_base, ignored);
    }
    GameFolderSandbox(const GameFolderSandbox&) = delete;
    GameFolderSandbox& operator=(const GameFolderSandbox&) = delete;

    const std::vector<PathCase>& cases() const { return m_cases; }
    // A path as a quoted script string, its NULs and quotes escaped.
    static std::string scriptLiteral(const std::string& text) {
        std::string literal = "'";
        for (char ch : text) {
            literal += ch == '\0'                 ? std::string("\\u0000")
                       : ch == '\'' || ch == '\\' ? std::string("\\") + ch
                                                  : std::string(1, ch);
        }
        return literal + "'";
    }
    const std::string& base() const { return m_base; }

private:
    std::string m_base;
    std::vector<PathCase> m_cases;
};

}  // namespace tavix::testing
