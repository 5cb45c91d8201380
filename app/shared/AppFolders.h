// Where files of each kind are stored: a kind's folder under one of the two
// roots the platform's FolderService gives (RootA: the documents folder,
// RootB: the caches folder), and the full path a file of a given name gets
// there. The services are looked up through the service locator at each
// call; a missing FolderService or FileService is a std::runtime_error.
#pragma once

#include <string>
#include <string_view>

namespace app {

class AppFolders {
public:
    // Subfolders, relative to their root; kind 0 goes to RootA itself.
    static constexpr std::string_view FolderKind0 = "";
    static constexpr std::string_view FolderKind1 = "Images";
    static constexpr std::string_view FolderKind2 = "Images";
    static constexpr std::string_view FolderKind6to9 = "Resources/Fonts";
    static constexpr std::string_view FolderKind10 = "Archives";
    static constexpr std::string_view FolderKind11to12 = "Media";
    static constexpr std::string_view FolderOther = "Downloads";
    // A file directly in DataRoot.
    static constexpr std::string_view DataFileName = "AppData.json";
    // The file DefaultPath names.
    static constexpr std::string_view DefaultFileName = "default.epub";
    // What PathForName appends; PathForKind1File puts the replacement in its
    // place, or uses the placeholder for a name of another kind.
    static constexpr std::string_view NamedSuffix = ".jpg";
    static constexpr std::string_view KindSuffixReplacement = ".png";
    static constexpr std::string_view PlaceholderName = "placeholder.png";

    // DataRoot combined with DataFileName.
    static std::string DataPath();
    // The full path of the file-name part of `name` in the folder its kind
    // selects, which is prepared (created) first. Empty, with nothing
    // prepared, when that file name is not a plain name (fs::isPlainName):
    // a name from a page or a server never leaves its folder.
    static std::string PathForFile(std::string_view name);
    // PathForFile(name + NamedSuffix).
    static std::string PathForName(std::string_view name);
    // For a kind-1 name: its last part with NamedSuffix replaced, through
    // PathForFile; for any other: PathForFile(PlaceholderName).
    static std::string PathForKind1File(std::string_view name);
    // PathForFile(DefaultFileName).
    static std::string DefaultPath();
};

}  // namespace app
