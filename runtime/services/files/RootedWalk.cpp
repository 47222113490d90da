/*
 * Opens a path only through folders already opened, starting from the root the path begins in.
 * walkFromRoots may first hand the whole path to openat2 with RESOLVE_BENEATH. When that call is
 * missing, refused, or meets a link or ".." leaving the root, it walks the names itself with
 * O_NOFOLLOW, reading each link and splicing its text into the names still to walk. An absolute
 * link or a ".." above the root becomes a new path text that findRoot must again place in a root,
 * or the walk fails as ENOENT. The openat2 switch is one process-wide atomic, and the hop count
 * spans every pass of one walk.
 */
#include "runtime/services/files/RootedWalk.h"

#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <deque>
#include <string_view>

namespace tavix {

namespace {

// Links followed and re-entries into a root per walk, the kernel's own limit for links.
constexpr int kMaxHops = 40;

// Shared by every walk on every thread; cleared when openat2 answers ENOSYS, after which walks
// skip the call until setKernelBeneathLookup sets it again.
std::atomic<bool> g_kernelLookup{true};

// The names of a "/"-separated text; empty names and "." say nothing and are dropped.
std::deque<std::string> splitNames(std::string_view text) {
    // Scanning up to and including text.size() makes the name after the last slash count; ".." is
    // kept for the walk. Example: "a//./b/.." gives a, b, "..".
    std::deque<std::string> names;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t slash = std::min(text.find('/', start), text.size());
        std::string_view name = text.substr(start, slash - start);
        if (!name.empty() && name != ".") {
            names.emplace_back(name);
        }
        start = slash + 1;
    }
    return names;
}

// Joins names[from, to) with single slashes and no leading one: {a, b, c} from 1 to 3 gives "b/c",
// and an empty range gives an empty text.
std::string joinNames(const std::deque<std::string>& names, size_t from, size_t to) {
    std::string text;
    for (size_t n = from; n < to; ++n) {
        text += (text.empty() ? "" : "/") + names[n];
    }
    return text;
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The root whose folder the path starts in (the deepest when roots nest), and the rest of the path.
std::optional<std::pair<const WalkRoot*, std::string>> findRoot(const std::vector<WalkRoot>& roots,
                                                                const std::string& path) {
    // Either form of a root may match; only a strictly longer match replaces one already found,
    // and the match must end at the path's end or at a slash. Example: with roots /g/user and
    // /g/user/cache, "/g/user/cache/a" picks the second with rest "/a", and "/g/username" matches
    // neither.
    std::optional<std::pair<const WalkRoot*, std::string>> found;
    size_t foundLength = 0;
    for (const WalkRoot& root : roots) {
        for (const std::string* form : {&root.resolved, &root.given}) {
            const std::string folder = withoutTrailingSlashes(*form);
            if (folder.size() < 2 || folder[0] != '/' || folder.size() <= foundLength ||
                path.compare(0, folder.size(), folder) != 0 ||
                (path.size() > folder.size() && path[folder.size()] != '/')) {
                continue;
            }
            found.emplace(&root, path.substr(folder.size()));
            foundLength = folder.size();
        }
    }
    return found;
}

// The mode is passed only with O_CREAT or O_TMPFILE, since openat2 refuses a nonzero mode
// otherwise. Without SYS_openat2 at build time it reports ENOSYS, which turns the kernel lookup
// off.
int openBeneathByKernel(int folder, const std::string& relative, int flags, mode_t mode) {
#ifndef SYS_openat2
    errno = ENOSYS;
    return -1;
#else
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof(how)));
#endif
}

// The kernel's answer, or none when the walk of our own must decide: the kernel lacks the call, a
// link or ".." leaves this root (it may lead into another), or a rename raced the lookup.
std::optional<std::optional<WalkEnd>> walkByKernel(int rootFolder, const std::deque<std::string>& names,
                                                   WalkTarget target, int flags, mode_t mode) {
    // Three answers: an empty outer optional sends the caller to its own walk, an empty inner one
    // is a final failure with errno set, and a value is the opened end. For Parent it opens the
    // folder of every name but the last as O_PATH and hands back the last name unopened.
    std::string relative;
    int openFlags = flags;
    WalkEnd end;
    if (target == WalkTarget::Parent) {
        if (names.empty() || names.back() == "..") {
            return std::nullopt;
        }
        relative = joinNames(names, 0, names.size() - 1);
        openFlags = O_PATH | O_DIRECTORY;
        end.names.push_back(names.back());
    } else {
        relative = joinNames(names, 0, names.size());
    }
    // "." opens the root folder itself when no names lead below it.
    const int fd = openBeneathByKernel(rootFolder, relative.empty() ? "." : relative, openFlags, mode);
    if (fd >= 0) {
        end.fd.reset(fd);
        return std::optional<WalkEnd>(std::move(end));
    }
    if (errno == ENOSYS) {
        g_kernelLookup = false;
        return std::nullopt;
    }
    // EPERM: a sandbox of the process may forbid the call itself.
    if (errno == EXDEV || errno == EAGAIN || errno == ELOOP || errno == EPERM) {
        return std::nullopt;
    }
    // Any other error, such as ENOENT or EACCES, is the answer, with the syscall's errno left in
    // place.
    return std::optional<WalkEnd>();
}

// With O_PATH and O_NOFOLLOW, openat succeeds on a link and opens the link itself, so the result
// must be checked.
bool isLink(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISLNK(info.st_mode);
}

// readlinkat with an empty name reads the link the O_PATH descriptor holds; a length that fills
// the whole buffer may be cut short, so it fails as ENAMETOOLONG.
std::optional<std::string> linkText(int linkFd) {
    char text[PATH_MAX];
    const ssize_t length = ::readlinkat(linkFd, "", text, sizeof(text));
    if (length < 0) {
        return std::nullopt;
    }
    if (static_cast<size_t>(length) >= sizeof(text)) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    return std::string(text, static_cast<size_t>(length));
}

// "/g/user" gives "/g" and "/g" gives an empty text; the caller adds the slash back.
std::string parentOf(const std::string& folder) {
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

std::optional<WalkEnd> refuse() {
    errno = ENOENT;
    return std::nullopt;
}

}  // namespace

bool startsInRoots(const std::vector<WalkRoot>& roots, const std::string& path) {
    return findRoot(roots, path).has_value();
}

void setKernelBeneathLookup(bool allowed) {
    g_kernelLookup = allowed;
}

// Texts that do not start with "/", such as those the kernel gives for pipes or sockets, and texts
// that fill the buffer, give none.
std::optional<std::string> pathOfOpenFile(int fd) {
    char text[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), text, sizeof(text));
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(text) || text[0] != '/') {
        return std::nullopt;
    }
    return std::string(text, static_cast<size_t>(length));
}

std::optional<WalkEnd> walkFromRoots(const std::vector<WalkRoot>& roots, const std::string& path,
                                     WalkTarget target, int flags, mode_t mode) {
    // The system calls would stop at a NUL and see a shorter path than the one findRoot judged.
    if (path.find('\0') != std::string::npos) {
        return refuse();
    }
    std::string pending = path;
    // openat2 is tried on the first pass only: later passes start from a link text or a ".." the
    // walk has already handled itself.
    bool firstPass = true;
    // Counts followed links and restarts together, across every pass of this walk.
    int hops = 0;
    // Each pass starts in a root; a link to an absolute path or a ".." above the root starts another.
    while (true) {
        auto start = findRoot(roots, pending);
        if (!start) {
            return refuse();
        }
        const WalkRoot& root = *start->first;
        std::deque<std::string> names = splitNames(start->second);
        std::vector<UniqueFd> folders;
        // The resolved form is opened, so the walk starts from the real folder whichever form the
        // path used.
        folders.emplace_back(::open(root.resolved.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folders.back()) {
            return refuse();
        }
        // DeepestFolder never asks the kernel, which cannot tell which names are missing.
        if (firstPass && target != WalkTarget::DeepestFolder && g_kernelLookup) {
            if (auto answer = walkByKernel(folders.back().get(), names, target, flags, mode)) {
                return std::move(*answer);
            }
        }
        firstPass = false;
        std::optional<std::string> restart;
        // Bounded: each turn takes a name, and only a followed link (kMaxHops at most) adds names.
        while (!names.empty()) {
            std::string name = std::move(names.front());
            names.pop_front();
            if (name == "..") {
                // Only the root is open, so ".." leaves it: the rest is rewritten under the root's
                // parent and findRoot decides again. Example: root /g/user with names {x} left
                // gives "/g/x", which must lie in another root.
                if (folders.size() == 1) {
                    restart = parentOf(root.resolved) + "/" + joinNames(names, 0, names.size());
                    break;
                }
                // ".." returns to the folder the walk came through, so after a relative link it
                // climbs from the link's own folder.
                folders.pop_back();
                continue;
            }
            const int folder = folders.back().get();
            const bool last = names.empty();
            // The last name is not opened, so a link there is handed back to be renamed or removed
            // itself.
            if (last && target == WalkTarget::Parent) {
                WalkEnd end{std::move(folders.back()), {std::move(name)}};
                return end;
            }
            int lastError = 0;
            if (last && target == WalkTarget::File) {
                // O_NOFOLLOW keeps the kernel from following a link in the last name; anything
                // else opens here with the caller's flags in one step.
                UniqueFd file(::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
                // With O_PATH the open succeeds on the link itself, which must still be followed.
                if (file && !((flags & O_PATH) != 0 && isLink(file.get()))) {
                    return WalkEnd{std::move(file), {}};
                }
                // O_NOFOLLOW meets a link as ELOOP, or as ENOTDIR when a folder was asked for.
                if (!file && errno != ELOOP && errno != ENOTDIR) {
                    return std::nullopt;
                }
                lastError = file ? ELOOP : errno;
            }
            // O_PATH with O_NOFOLLOW shows what the name is without following it or needing read
            // access.
            UniqueFd entry(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (!entry) {
                if (errno != ENOENT || target != WalkTarget::DeepestFolder) {
                    return std::nullopt;
                }
                // The missing name goes back in front. Example: under root /g/user holding only a,
                // "/g/user/a/b/c" ends at a with {b, c}.
                names.push_front(std::move(name));
                // A ".." below a missing folder cannot be resolved, so such a path is refused.
                for (const std::string& missing : names) {
                    if (missing == "..") {
                        return refuse();
                    }
                }
                return WalkEnd{std::move(folders.back()), {names.begin(), names.end()}};
            }
            struct stat info {};
            if (::fstat(entry.get(), &info) != 0) {
                return std::nullopt;
            }
            if (S_ISLNK(info.st_mode)) {
                // Each followed link counts toward kMaxHops, which also stops a link that leads to
                // itself.
                if (++hops > kMaxHops) {
                    errno = ELOOP;
                    return std::nullopt;
                }
                std::optional<std::string> link = linkText(entry.get());
                if (!link) {
                    return std::nullopt;
                }
                // An absolute target restarts the walk with the names still left appended, and
                // must lie in a root.
                if (!link->empty() && (*link)[0] == '/') {
                    restart = *link + "/" + joinNames(names, 0, names.size());
                    break;
                }
                // A relative target's names go in front of the names left and are walked from the
                // link's folder. Example: x -> ../y with {f} left gives {.., y, f}.
                std::deque<std::string> linked = splitNames(*link);
                names.insert(names.begin(), linked.begin(), linked.end());
                continue;
            }
            if (lastError != 0) {
                // Not a link after all (swapped back meanwhile, or not a folder): the open's answer.
                errno = lastError;
                return std::nullopt;
            }
            // Any name before the last, and an existing last name under DeepestFolder, must be a
            // folder.
            if (!S_ISDIR(info.st_mode)) {
                errno = ENOTDIR;
                return std::nullopt;
            }
            folders.push_back(std::move(entry));
        }
        if (restart) {
            // A restart counts as a hop too, so ".." and links bouncing between roots stop after
            // kMaxHops.
            if (++hops > kMaxHops) {
                errno = ELOOP;
                return std::nullopt;
            }
            pending = std::move(*restart);
            continue;
        }
        // Every name was a folder (the path named a root, or ended in ".." or a link to a folder).
        if (target == WalkTarget::Parent) {
            // Parent needs a last name to hand back, and a path that ended in a folder has none.
            return refuse();
        }
        if (target == WalkTarget::DeepestFolder) {
            return WalkEnd{std::move(folders.back()), {}};
        }
        // The folder reached is reopened through "." with the caller's flags, so File on a root or
        // folder gets a descriptor opened as asked.
        UniqueFd file(::openat(folders.back().get(), ".", flags | O_CLOEXEC, mode));
        if (!file) {
            return std::nullopt;
        }
        return WalkEnd{std::move(file), {}};
    }
}

}  // namespace tavix
