// What kind of file a name is, from its extension alone: the recognised
// extensions (lower case) with their values, the fallback `other` (13), and
// the groups the application sorts files by. Nothing here touches the disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

enum class FileKind : int32_t {
    drux = 0,  // books of the application's own format
    jpg = 1,
    png = 2,
    pdf = 3,
    epub = 4,
    txt = 5,
    ttf = 6,   // fonts: 6 to 9
    otf = 7,
    ttc = 8,
    woff = 9,
    zip = 10,
    mp3 = 11,  // media: 11 and 12
    mp4 = 12,
    other = 13,
};

class FileKinds {
public:
    // Removed from an extension before it is looked up.
    static constexpr std::string_view ExtensionNoise = " ";

    // The part of `path` after its last '/' (or, without '/', after its last
    // '\'), up to its last '.': "dir/My.Book.epub" gives "My.Book".
    static std::string NameWithoutExtension(std::string_view path);
    // The kind of `name` by the text after its last '.' (the whole name
    // without '.'), lower-cased, noise removed; `other` when no kind has
    // that extension.
    static FileKind KindOf(std::string_view name);

    static bool IsKind0(std::string_view name) { return Is(name, 0); }
    static bool IsKind1(std::string_view name) { return Is(name, 1); }
    static bool IsKind2(std::string_view name) { return Is(name, 2); }
    static bool IsKind3(std::string_view name) { return Is(name, 3); }
    static bool IsKind4(std::string_view name) { return Is(name, 4); }
    static bool IsKind5(std::string_view name) { return Is(name, 5); }
    // A book: drux, epub, pdf or txt.
    static bool IsKindGroupA(std::string_view name);
    // A font.
    static bool IsKind6to9(std::string_view name);
    static bool IsKind10(std::string_view name) { return Is(name, 10); }
    // Media.
    static bool IsKind11to12(std::string_view name);

    // Removes the six name-noise texts in their order, then trims blanks at
    // both ends.
    static std::string NormalizeName(std::string_view text);
    // Removes every occurrence of `noise` from `text`.
    static void RemoveAll(std::string& text, std::string_view noise);
    // The name-noise texts, in the order NormalizeName removes them.
    static constexpr std::string_view NameNoise[6] = {"\"", "'", "<", ">", "|", "?"};

private:
    static bool Is(std::string_view name, int32_t value) { return static_cast<int32_t>(KindOf(name)) == value; }
};

}  // namespace app
