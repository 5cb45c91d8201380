// Storage folders by file kind.
#include "shared/AppFolders.h"

#include <stdexcept>

#include "core/Files.h"
#include "shared/FileKinds.h"
#include "shared/PlatformServices.h"
#include "tk/ServiceLocator.h"

namespace app {

namespace {

std::shared_ptr<FolderService> RequireFolderService() {
    auto folders = plat::tk::ServiceLocator::get<FolderService>();
    if (!folders) throw std::runtime_error("no folder service is registered");
    return folders;
}

std::string FolderUnder(const std::string& root, std::string_view subfolder) {
    return subfolder.empty() ? root : plat::fs::join(root, subfolder);
}

}  // namespace

std::string AppFolders::DataPath() { return plat::fs::join(RequireFolderService()->DataRoot(), DataFileName); }

std::string AppFolders::PathForFile(std::string_view name) {
    std::string file = plat::fs::fileName(name);
    if (!plat::fs::isPlainName(file)) return std::string();
    auto folders = RequireFolderService();
    auto files = plat::tk::ServiceLocator::get<FileService>();
    if (!files) throw std::runtime_error("no file service is registered");
    std::string folder;
    if (FileKinds::IsKind0(file)) folder = FolderUnder(folders->RootA(), FolderKind0);
    else if (FileKinds::IsKind1(file)) folder = FolderUnder(folders->RootA(), FolderKind1);
    else if (FileKinds::IsKind2(file)) folder = FolderUnder(folders->RootA(), FolderKind2);
    else if (FileKinds::IsKind6to9(file)) folder = FolderUnder(folders->RootA(), FolderKind6to9);
    else if (FileKinds::IsKind10(file)) folder = FolderUnder(folders->RootA(), FolderKind10);
    else if (FileKinds::IsKind11to12(file)) folder = FolderUnder(folders->RootB(), FolderKind11to12);
    else folder = FolderUnder(folders->RootB(), FolderOther);
    files->PrepareFolder(folder);
    return plat::fs::join(folder, file);
}

std::string AppFolders::PathForName(std::string_view name) { return PathForFile(std::string(name) + std::string(NamedSuffix)); }

std::string AppFolders::PathForKind1File(std::string_view name) {
    if (!FileKinds::IsKind1(name)) return PathForFile(PlaceholderName);
    size_t slash = name.rfind('/');
    std::string last(slash == std::string_view::npos ? name : name.substr(slash));
    for (size_t at = last.find(NamedSuffix); at != std::string::npos;
         at = last.find(NamedSuffix, at + KindSuffixReplacement.size()))
        last.replace(at, NamedSuffix.size(), KindSuffixReplacement);
    return PathForFile(last);
}

std::string AppFolders::DefaultPath() { return PathForFile(DefaultFileName); }

}  // namespace app
