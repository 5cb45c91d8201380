// The reader's data folders.
#include <sys/stat.h>

#include <cstdlib>

#include "core/Env.h"
#include "core/Files.h"

namespace plat {

// Chooses, checks and prepares the folder that holds the program's data, and derives each
// subfolder's path from that one root. defaultRoot only picks a candidate and may answer an empty
// string, which open then refuses as not absolute. open does the work on disk: it makes the
// folders, sets their modes and empties tmp. current wraps the root that Env holds without
// repeating those checks, and the path methods join names to m_root without creating anything.
std::string Sandbox::defaultRoot(std::string_view homeOption) {
    if (!homeOption.empty()) return std::string(homeOption);
    if (const char* env = std::getenv("LECTRA_HOME"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
        return fs::join(xdg, "lectra");
    if (const char* home = std::getenv("HOME"); home && *home) return fs::join(home, ".local/share/lectra");
    return std::string();
}

std::optional<Sandbox> Sandbox::open(const std::string& root, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<Sandbox> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (root.empty() || root[0] != '/') return fail("the data folder must be an absolute path");
    std::string clean = fs::standardize(root);
    if (clean == "/") return fail("the data folder cannot be /");
    if (const char* home = std::getenv("HOME"); home && *home) {
        // The reader empties tmp/ and serves Documents/: never the home itself.
        if (fs::standardize(home) == clean) return fail("the data folder cannot be the home folder");
        // Two different paths can still lead to one folder, for example through a symlink, so the
        // device and inode numbers are compared as well.
        if (fs::isDirectory(home) && fs::isDirectory(clean)) {
            struct stat a, b;
            if (stat(home, &a) == 0 && stat(clean.c_str(), &b) == 0 && a.st_ino == b.st_ino &&
                a.st_dev == b.st_dev)
                return fail("the data folder cannot be the home folder");
        }
    }
    if (!fs::createDirectories(clean, 0700)) return fail("the data folder cannot be created");
    // Sets the mode even when the folder was there before with a wider one.
    if (chmod(clean.c_str(), 0700) != 0) return fail("the data folder cannot be made private");
    Sandbox box;
    box.m_root = clean;
    for (const std::string& folder : {box.fonts(), box.bookmarks(), box.outlines(), box.caches()})
        if (!fs::createDirectories(folder, 0755)) return fail("a data folder cannot be created");
    std::string tmp = box.tmp();
    // A link is removed, not followed: the emptying below would otherwise delete what lies in the
    // folder it points to.
    if (fs::isSymlink(tmp)) fs::remove(tmp);
    if (!fs::createDirectories(tmp, 0700) || chmod(tmp.c_str(), 0700) != 0)
        return fail("the temporary folder cannot be created");
    // Each open empties tmp, so opening a root that is already in use takes away the temporary
    // files of its other user.
    for (const auto& name : fs::listDirectory(tmp)) fs::removeTree(fs::join(tmp, name));
    return box;
}

// Relies on Env's home having been checked and prepared beforehand.
Sandbox Sandbox::current() {
    Sandbox box;
    box.m_root = Env::current().home;
    return box;
}

std::string Sandbox::documents() const { return fs::join(m_root, "Documents"); }
std::string Sandbox::fonts() const { return fs::join(m_root, "Documents/Resources/Fonts"); }
std::string Sandbox::library() const { return fs::join(m_root, "Library"); }
std::string Sandbox::userData() const { return fs::join(m_root, "Library/UserData"); }
std::string Sandbox::bookmarks() const { return fs::join(m_root, "Library/UserData/Bookmarks"); }
std::string Sandbox::outlines() const { return fs::join(m_root, "Library/UserData/Outlines"); }
std::string Sandbox::caches() const { return fs::join(m_root, "Library/Caches"); }
std::string Sandbox::tmp() const { return fs::join(m_root, "tmp"); }

std::string Sandbox::databasePath(std::string_view fileName) const {
    return fs::join(library(), fileName);
}

std::string Sandbox::specialFolder(int which) const {
    if (which == kDocuments) return documents();
    if (which == kCaches) return caches();
    return std::string();
}

}  // namespace plat
