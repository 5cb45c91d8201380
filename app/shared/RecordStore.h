// The store of the reading screen's file records. Start-up creates the
// record table once; a saved record goes into the catalogue's database
// without its password, which goes to the platform's credential store under
// the account of the book's catalogue FileID (the row keeps only the
// protected flag). A book the catalogue does not know keeps no password.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Secret.h"
#include "core/Task.h"
#include "core/Value.h"
#include "shared/CatalogueRecords.h"

namespace app {

class CatalogueDatabase;

// One book file as the reading screen saw it; made empty and filled field
// by field.
struct FileRecord {
    std::string Path;       // the full path the book was opened with
    plat::Secret Password;  // empty for a book without one
    std::string IsReflow = "False";
    std::string OpenedAt;   // FormatTime's form; empty when unknown
    std::string ClosedAt;
    uint8_t IsProtected = 0;

    // "True" or "False".
    static std::string FlagText(bool value) { return value ? "True" : "False"; }
    // `time` as local "yyyy-MM-dd HH:mm:ss".
    static std::string FormatTime(plat::Date time);
};

class RecordStore {
public:
    // The credential account of the book whose catalogue FileID is `fileID`.
    static std::string PasswordAccount(int32_t fileID);

    // On the catalogue's instance.
    RecordStore();
    explicit RecordStore(std::shared_ptr<CatalogueDatabase> database);

    // Creates the record table when it is missing; run once at launch.
    plat::Task<void> StartAsync();
    // Stores the record; its password only in the credential store, and
    // only for a catalogued book. The rows changed; a store that did not
    // start fails with a CatalogueError.
    plat::Task<int> SaveFileRecordAsync(FileRecord record);
    // The record kept for `path` (its password left empty).
    plat::Task<std::optional<FileRecordRow>> FindFileRecordAsync(std::string path);
    // The password kept for the catalogued book at `path`.
    plat::Task<std::optional<plat::Secret>> PasswordForAsync(std::string path);

private:
    // The catalogue row of the book at the full `path`.
    static plat::Task<std::optional<FileInfo>> CatalogueRowAsync(std::shared_ptr<CatalogueDatabase> database,
                                                                 std::string path);

    std::shared_ptr<CatalogueDatabase> m_database;
};

}  // namespace app
