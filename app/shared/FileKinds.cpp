// File kinds from names.
#include "shared/FileKinds.h"

#include <array>

namespace app {

namespace {

// The position of a name here is the FileKind value that KindOf returns, so the order must match
// the enum: "epub" at index 4 is FileKind::epub. The names stay in lower case, since KindOf
// compares them with a lower-cased extension.
constexpr std::array<std::string_view, 13> kFileKindNames = {"drux", "jpg", "png", "pdf", "epub", "txt", "ttf",
                                                             "otf",  "ttc", "woff", "zip", "mp3", "mp4"};

}  // namespace

void FileKinds::RemoveAll(std::string& text, std::string_view noise) {
    // An empty noise would be found again at the same place after erasing nothing, and the loop
    // below would not end.
    if (noise.empty()) return;
    // The search resumes at the cut, because the text behind it has moved up: with noise " ", "a
    // b" loses both blanks.
    for (size_t at = text.find(noise); at != std::string::npos; at = text.find(noise, at)) text.erase(at, noise.size());
}

std::string FileKinds::NameWithoutExtension(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) slash = path.rfind('\\');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

FileKind FileKinds::KindOf(std::string_view name) {
    size_t dot = name.rfind('.');
    // A bare "pdf" counts as its own extension and so is a PDF.
    std::string ext(dot == std::string_view::npos ? name : name.substr(dot + 1));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    RemoveAll(ext, ExtensionNoise);
    for (size_t i = 0; i < kFileKindNames.size(); ++i)
        if (kFileKindNames[i] == ext) return static_cast<FileKind>(i);
    return FileKind::other;
}

bool FileKinds::IsKindGroupA(std::string_view name) {
    FileKind kind = KindOf(name);
    return kind == FileKind::drux || kind == FileKind::epub || kind == FileKind::pdf || kind == FileKind::txt;
}

bool FileKinds::IsKind6to9(std::string_view name) {
    int32_t kind = static_cast<int32_t>(KindOf(name));
    // The range test relies on the font kinds keeping adjacent values.
    return kind >= 6 && kind <= 9;
}

bool FileKinds::IsKind11to12(std::string_view name) {
    int32_t kind = static_cast<int32_t>(KindOf(name));
    return kind >= 11 && kind <= 12;
}

std::string FileKinds::NormalizeName(std::string_view text) {
    std::string out(text);
    // Noise goes before the blanks, so blanks just inside quotes are trimmed too: "' A '" gives
    // "A".
    for (std::string_view noise : NameNoise) RemoveAll(out, noise);
    size_t start = out.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return std::string();
    size_t end = out.find_last_not_of(" \t\r\n");
    return out.substr(start, end - start + 1);
}

}  // namespace app
