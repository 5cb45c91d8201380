// The record store.
#include "shared/RecordStore.h"

#include <utility>

#include "core/Text.h"
#include "shared/CatalogueDatabase.h"
#include "shared/StorageRoots.h"

namespace app {

// Keeps file records in the catalogue database and book passwords in the platform's credential
// store. The password paths first resolve the full book path to a catalogue row, because the
// FileID in that row names the credential account. Each task copies the shared database pointer
// before it first suspends and touches no member afterwards. StartAsync has to create the record
// table before records are saved.
std::string FileRecord::FormatTime(plat::Date time) {
    // Never destroyed, like the catalogue's: a worker may format after exit began.
    static const plat::DateFormat& format = *new plat::DateFormat("yyyy-MM-dd HH:mm:ss");
    return format.format(time);
}

std::string RecordStore::PasswordAccount(int32_t fileID) { return "lectra.book." + std::to_string(fileID); }

RecordStore::RecordStore() : RecordStore(CatalogueDatabase::Instance()) {}

RecordStore::RecordStore(std::shared_ptr<CatalogueDatabase> database) : m_database(std::move(database)) {}

plat::Task<void> RecordStore::StartAsync() {
    auto database = m_database;
    auto create = database->CreateFileRecordTableAsync();
    co_await std::move(create);
}

plat::Task<std::optional<FileInfo>> RecordStore::CatalogueRowAsync(std::shared_ptr<CatalogueDatabase> database,
                                                                   std::string path) {
    // The catalogue keeps a book's path relative to the root of its kind.
    for (int kindIndex = 0; kindIndex < 2; ++kindIndex) {
        // Two passes, one for each storage root: documents first, then kind 1.
        int32_t kind = kindIndex == 0 ? kStorageDocuments : 1;
        std::string relative = StorageRoots::RelativePath(path, kind);
        // A path that comes back unchanged has no relative form under this root, so the catalogue
        // is not asked.
        if (relative == path) continue;
        auto find = database->FindFileByTextBAsync(relative);
        std::optional<FileInfo> row = co_await std::move(find);
        // The same relative path can exist under both roots, so the row has to be on the side
        // being tried. Any StorageKind other than kStorageDocuments counts as the second side.
        if (row && (row->StorageKind == kStorageDocuments) == (kind == kStorageDocuments)) co_return row;
    }
    co_return std::nullopt;
}

plat::Task<int> RecordStore::SaveFileRecordAsync(FileRecord record) {
    auto database = m_database;
    // An empty password skips the credential store, so one stored earlier for the book is neither
    // replaced nor removed here.
    if (!record.Password.empty()) {
        auto find = CatalogueRowAsync(database, record.Path);
        std::optional<FileInfo> row = co_await std::move(find);
        if (row) plat::CredentialStore::shared()->store(PasswordAccount(row->FileID), record.Password);
    }
    // Filled by position, so the order must follow the fields of FileRecordRow; the password is
    // deliberately not among them.
    FileRecordRow row{record.Path, record.IsReflow, record.OpenedAt, record.ClosedAt, record.IsProtected};
    auto save = database->SaveFileRecordAsync(std::move(row));
    co_return co_await std::move(save);
}

plat::Task<std::optional<FileRecordRow>> RecordStore::FindFileRecordAsync(std::string path) {
    auto database = m_database;
    auto find = database->FindFileRecordAsync(std::move(path));
    co_return co_await std::move(find);
}

plat::Task<std::optional<plat::Secret>> RecordStore::PasswordForAsync(std::string path) {
    auto database = m_database;
    auto find = CatalogueRowAsync(database, std::move(path));
    std::optional<FileInfo> row = co_await std::move(find);
    if (!row) co_return std::nullopt;
    co_return plat::CredentialStore::shared()->lookup(PasswordAccount(row->FileID));
}

}  // namespace app
