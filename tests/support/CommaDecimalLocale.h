#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

namespace tavix::test {

// Puts the process's LC_NUMERIC in a locale that writes "1,5" for one and a half, as a German
// user's does (a toolkit sets the locale from the environment), and back to "C" when it goes.
// Machines seldom carry such a locale, so it is built here: a source with only a numeric part,
// compiled by localedef into a folder under the working directory that LOCPATH points at.
class CommaDecimalLocale {
public:
    CommaDecimalLocale() {
        const std::filesystem::path folder = std::filesystem::current_path() / "comma-decimal-locale";
        const std::filesystem::path compiled = folder / kName;
        if (!std::filesystem::exists(compiled / "LC_NUMERIC")) {
            // Built beside and renamed into place, as test programs may run at once.
            const std::filesystem::path scratch = folder / ("build-" + std::to_string(::getpid()));
            std::filesystem::create_directories(scratch);
            std::ofstream(scratch / "source") << "LC_NUMERIC\n"
                                                 "decimal_point \",\"\n"
                                                 "thousands_sep \".\"\n"
                                                 "grouping 3;3\n"
                                                 "END LC_NUMERIC\n";
            // -c: the other categories are missing on purpose.
            const std::string command = "localedef -c -f UTF-8 -i '" + (scratch / "source").string() + "' '" +
                                        (scratch / kName).string() + "' >/dev/null 2>&1";
            [[maybe_unused]] const int status = std::system(command.c_str());
            std::error_code ignored;
            std::filesystem::rename(scratch / kName, compiled, ignored);
            std::filesystem::remove_all(scratch, ignored);
        }
        const char* previous = std::getenv("LOCPATH");
        m_previousLocPath = previous ? std::optional<std::string>(previous) : std::nullopt;
        ::setenv("LOCPATH", folder.c_str(), 1);
        m_active = std::setlocale(LC_NUMERIC, kName) != nullptr;
    }
    ~CommaDecimalLocale() {
        std::setlocale(LC_NUMERIC, "C");
        if (m_previousLocPath) {
            ::setenv("LOCPATH", m_previousLocPath->c_str(), 1);
        } else {
            ::unsetenv("LOCPATH");
        }
    }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    // The locale is in force and the C library writes a comma: what a test asserts first.
    bool active() const { return m_active && std::localeconv()->decimal_point[0] == ','; }

private:
    static constexpr const char* kName = "comma.UTF-8";
    std::optional<std::string> m_previousLocPath;
    bool m_active = false;
};

}  // namespace tavix::test
