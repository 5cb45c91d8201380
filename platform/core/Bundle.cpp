// Resource bundles and their ".strings" tables.
#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"

namespace plat {

Bundle::Bundle(std::string path) : m_path(std::move(path)) {}

std::optional<Bundle> Bundle::named(std::string_view name) {
    return bundleWithPath(fs::join(Env::current().resources, std::string(name) + ".bundle"));
}

std::optional<Bundle> Bundle::bundleWithPath(const std::string& path) {
    if (!fs::isDirectory(path)) return std::nullopt;
    return Bundle(path);
}

std::optional<std::string> Bundle::pathForResourceOfType(std::string_view name, std::string_view type) const {
    return pathForResourceOfTypeInDirectory(name, type, {});
}

std::optional<std::string> Bundle::pathForResourceOfTypeInDirectory(std::string_view name, std::string_view type,
                                                                    std::string_view directory) const {
    std::string file(name);
    if (!type.empty()) {
        std::string t(type);
        if (t[0] == '.') t.erase(0, 1);
        file += "." + t;
    }
    // A resource name may hold a sub-path but never climbs out of the bundle.
    std::string folder = directory.empty() ? m_path : fs::join(m_path, directory);
    std::vector<std::string> candidates{fs::join(folder, file)};
    for (const auto& language : Device::profile().languages)
        candidates.push_back(fs::join(fs::join(folder, language + ".lproj"), file));
    candidates.push_back(fs::join(fs::join(folder, "Base.lproj"), file));
    for (const auto& candidate : candidates)
        if (fs::exists(candidate) && fs::isInside(m_path, candidate)) return candidate;
    return std::nullopt;
}

std::vector<std::pair<std::string, Str>> ParseStringsTable(std::string_view text) {
    std::vector<std::pair<std::string, Str>> entries;
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t i = 0;
    auto skip = [&] {
        for (;;) {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
            if (text.substr(i, 2) == "//") {
                while (i < text.size() && text[i] != '\n') ++i;
            } else if (text.substr(i, 2) == "/*") {
                size_t end = text.find("*/", i + 2);
                i = end == std::string_view::npos ? text.size() : end + 2;
            } else {
                return;
            }
        }
    };
    auto quoted = [&](std::string& out) {
        if (i >= text.size() || text[i] != '"') return false;
        ++i;
        while (i < text.size() && text[i] != '"') {
            char c = text[i++];
            if (c == '\\' && i < text.size()) {
                char e = text[i++];
                if (e == 'n') out += '\n';
                else if (e == 't') out += '\t';
                else if (e == 'r') out += '\r';
                else out += e;
            } else {
                out += c;
            }
        }
        if (i >= text.size()) return false;
        ++i;
        return true;
    };
    for (;;) {
        skip();
        if (i >= text.size()) break;
        std::string key, value;
        if (!quoted(key)) break;
        skip();
        if (i >= text.size() || text[i] != '=') break;
        ++i;
        skip();
        if (!quoted(value)) break;
        skip();
        if (i < text.size() && text[i] == ';') ++i;
        entries.emplace_back(std::move(key), str::fromUtf8(value));
    }
    return entries;
}

namespace {

// A ".strings" table as it was parsed: its entries by key (the first of a
// key that appears twice, as a lookup in file order finds it), with the
// file number, size and modification time its file had then.
struct BundleParsedTable {
    ino_t file = 0;
    off_t size = 0;
    timespec modified{};
    std::shared_ptr<const std::unordered_map<std::string, Str>> entries;
};

// Every cell and label of the screens asks for its texts, so the tables are
// parsed once per file and kept for the process, read again only when their
// file changes. Made once and never destroyed: a worker may still look a
// text up while the program's statics are destroyed.
std::mutex& BundleTablesLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
std::map<std::string, BundleParsedTable>& BundleTables() {
    static auto* tables = new std::map<std::string, BundleParsedTable>;
    return *tables;
}

// The entries of the table file at `path`; null when it cannot be read.
std::shared_ptr<const std::unordered_map<std::string, Str>> BundleTableAt(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const auto same = [&](const BundleParsedTable& table) {
        return table.file == st.st_ino && table.size == st.st_size && table.modified.tv_sec == st.st_mtim.tv_sec &&
               table.modified.tv_nsec == st.st_mtim.tv_nsec;
    };
    {
        std::lock_guard<std::mutex> hold(BundleTablesLock());
        auto found = BundleTables().find(path);
        if (found != BundleTables().end() && same(found->second)) return found->second.entries;
    }
    auto text = fs::readFile(path, 4u << 20);
    if (!text) return nullptr;
    auto entries = std::make_shared<std::unordered_map<std::string, Str>>();
    for (auto& [k, v] : ParseStringsTable(*text)) entries->emplace(std::move(k), std::move(v));
    std::lock_guard<std::mutex> hold(BundleTablesLock());
    BundleParsedTable& kept = BundleTables()[path];
    kept.file = st.st_ino;
    kept.size = st.st_size;
    kept.modified = st.st_mtim;
    kept.entries = entries;
    return entries;
}

}  // namespace

Str Bundle::localizedStringForKeyValueTable(std::string_view key, std::u16string_view value,
                                            std::string_view table) const {
    std::string tableName = table.empty() ? "Localizable" : std::string(table);
    std::vector<std::string> folders;
    for (const auto& language : Device::profile().languages) folders.push_back(language + ".lproj");
    folders.push_back("en.lproj");
    folders.push_back("Base.lproj");
    folders.push_back("");
    for (const auto& folder : folders) {
        std::string path = fs::join(folder.empty() ? m_path : fs::join(m_path, folder), tableName + ".strings");
        auto entries = BundleTableAt(path);
        if (!entries) continue;
        auto found = entries->find(std::string(key));
        if (found != entries->end()) return found->second;
    }
    if (!value.empty()) return Str(value);
    return str::fromUtf8(key);
}

Value Bundle::infoValue(std::string_view key) const {
    auto info = plist::readFile(fs::join(m_path, "Info.plist"));
    if (!info || !info->dict()) return Value();
    return info->dict()->get(key);
}

}  // namespace plat
