// Files and folders: checked names and containment, atomic writes that keep
// the old file on failure, moves that never replace a folder, positioned
// reads; the sandbox of the reader's data folders; resource bundles with
// localized strings; property lists; Base64 and gzip.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"

namespace plat::fs {

// A name from outside (a page, a browser, a book) that may become one path
// component: not empty, not "." or "..", no '/', no NUL or other control
// character, no leading '.', at most 255 bytes.
bool isPlainName(std::string_view name);
// A plain name (isPlainName) that the file systems a reader's files are
// commonly copied to all take as it is: none of \ : * ? " < > |, not ending
// in a space or a '.', and not one of the names kept for devices (CON, PRN,
// AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any letter case, alone or before
// an extension). For names that come from the network and are stored.
bool isPortableName(std::string_view name);
// Whether `path` lies inside `root` once both are resolved (symlinks
// followed for the parts that exist, ".." applied): the root itself is not
// inside.
bool isInside(const std::string& root, const std::string& path);

std::string join(std::string_view folder, std::string_view name);
std::string fileName(std::string_view path);
std::string extension(std::string_view path);  // without the dot
std::string deletingExtension(std::string_view path);
std::string parent(std::string_view path);
// Lexical normalisation: "//" and "." removed, ".." applied.
std::string standardize(std::string_view path);

bool exists(const std::string& path);
bool isDirectory(const std::string& path);
bool isRegularFile(const std::string& path);
bool isSymlink(const std::string& path);
std::optional<uint64_t> fileSize(const std::string& path);
std::optional<double> modificationTime(const std::string& path);  // seconds since 1970
bool createDirectories(const std::string& path, unsigned mode = 0755);
// Entry names of one folder, sorted, without "." and "..".
std::vector<std::string> listDirectory(const std::string& path);
// Removes a file or an empty folder (never follows a symlink).
bool remove(const std::string& path);
// Removes a folder with all its contents, never following symlinks.
bool removeTree(const std::string& path);
bool createEmptyFile(const std::string& path);
bool symlink(const std::string& target, const std::string& linkPath);

// Reads a whole file; nullopt when missing, unreadable or over `maxBytes`.
std::optional<std::string> readFile(const std::string& path, uint64_t maxBytes = 1ull << 30);
// Writes beside the target, syncs, renames over it: the old file stays
// whole when anything fails.
bool writeAtomic(const std::string& path, std::string_view bytes);
// Renames; `replace` allows replacing a regular file, never a folder.
bool move(const std::string& from, const std::string& to, bool replace);
// Copies a regular file (atomically at the target).
bool copyFile(const std::string& from, const std::string& to);

// A read-only file for positioned reads.
class File {
public:
    File() = default;
    static std::optional<File> open(const std::string& path);
    // The regular file `name` (a plain name) directly in `folder`, opened
    // relative to the folder's descriptor and never through a link at the
    // name; nullopt for any other name or kind of entry.
    static std::optional<File> openInFolder(const std::string& folder, std::string_view name);
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    uint64_t size() const;
    // Reads up to `length` bytes at `offset`; fewer at the end.
    std::string readAt(uint64_t offset, size_t length) const;

private:
    // Takes `fd` when it is an open regular file, else closes it.
    static std::optional<File> regularFile(int fd);
    int m_fd = -1;
};

// A private folder (0700) under TMPDIR, removed with its contents when the
// object goes.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "lectra");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace plat::fs

namespace plat {

// The reader's data folders under one root: Documents (with
// Resources/Fonts), Library/UserData/{Bookmarks,Outlines}, Library/Caches and
// tmp. The root and tmp are 0700; tmp is emptied when the sandbox opens; the
// root is never the user's home folder itself.
class Sandbox {
public:
    // Special folder numbers the application asks for.
    static constexpr int kDocuments = 5;
    static constexpr int kCaches = 32;

    // The root from `--home` (when given), else LECTRA_HOME, else
    // $XDG_DATA_HOME/lectra (or ~/.local/share/lectra). Empty when none can
    // be found.
    static std::string defaultRoot(std::string_view homeOption = {});
    // Creates the folders; nullopt (with `error` set) when the root is
    // refused or cannot be made.
    static std::optional<Sandbox> open(const std::string& root, std::string* error = nullptr);
    // The sandbox of Env::current().home.
    static Sandbox current();

    const std::string& root() const { return m_root; }
    std::string documents() const;
    std::string fonts() const;
    std::string library() const;
    std::string userData() const;
    std::string bookmarks() const;
    std::string outlines() const;
    std::string caches() const;
    std::string tmp() const;
    // The application database lives in Library, never in Documents, which
    // the transfer service serves.
    std::string databasePath(std::string_view fileName) const;
    // Documents for 5, Library/Caches for 32, empty otherwise.
    std::string specialFolder(int which) const;

private:
    std::string m_root;
};

// A resource bundle: a folder with resources, per-language ".lproj"
// folders of ".strings" tables and an optional Info.plist.
class Bundle {
public:
    explicit Bundle(std::string path);
    // The bundle named `name` ("OrvelKitResources") in Env's resource root,
    // with ".bundle" appended.
    static std::optional<Bundle> named(std::string_view name);
    static std::optional<Bundle> bundleWithPath(const std::string& path);
    const std::string& resourcePath() const { return m_path; }
    // The path of name.type in the bundle (or its language folder), if any.
    std::optional<std::string> pathForResourceOfType(std::string_view name, std::string_view type) const;
    std::optional<std::string> pathForResourceOfTypeInDirectory(std::string_view name, std::string_view type,
                                                                std::string_view directory) const;
    // The text for `key` in table `table` ("Localizable" when empty) for the
    // device's languages; else `value` when not empty; else the key.
    Str localizedStringForKeyValueTable(std::string_view key, std::u16string_view value,
                                        std::string_view table) const;
    Value infoValue(std::string_view key) const;

private:
    std::string m_path;
};

// Parses a ".strings" table: "key" = "value"; with comments and escapes.
std::vector<std::pair<std::string, Str>> ParseStringsTable(std::string_view text);

}  // namespace plat

namespace plat::plist {

// XML property lists: dict, array, string, integer, real, true, false, date,
// data. Reading is bounded (size, depth, counts) and refuses entities and
// network access; nullopt on anything malformed.
std::optional<Value> read(std::string_view bytes);
std::optional<Value> readFile(const std::string& path);
std::string write(const Value& root);
bool writeFile(const std::string& path, const Value& root);  // atomically

}  // namespace plat::plist

namespace plat::codec {

std::string base64Encode(std::string_view bytes);
// Skips whitespace; nullopt on any other character or bad padding.
std::optional<std::string> base64Decode(std::string_view text);
std::string gzip(std::string_view bytes, int level = 6);
// Fails past `maxOutput` bytes.
std::optional<std::string> gunzip(std::string_view bytes, size_t maxOutput = 256u << 20);

}  // namespace plat::codec
