// The rows the application keeps about its books in its SQLite database:
// `FileInfo`, one per book file (the reading SDK reads this table too: it
// finds a book's `FileID` by its `FilePath` and keys its annotations by it,
// so the table and those two column names are fixed); `FileNumbers`, the
// page's numbers kept per book; `SettingsRow`, the one row of application
// texts. Plain records: a new one holds 0, no text and the default date
// (1970-01-01T00:00:00Z). Member names are the column names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Value.h"

namespace app {

// A text that may be absent (none differs from empty in the database).
using OptText = std::optional<std::string>;

// Where a book's `FilePath` is relative to.
enum StorageKindValue : int32_t {
    kStorageDocuments = 0,  // the documents folder; any other value: the caches folder
};

// The `State` values the library keeps.
enum FileStateValue : int32_t {
    kFileMissing = 0,
    kFilePresent = 2,
};

struct FileInfo {
    int32_t FileID = 0;       // assigned by the database when the row is inserted
    OptText FilePath;         // relative to the root StorageKind selects
    int32_t State = 0;        // kFileMissing, kFilePresent or what the page set
    int32_t StorageKind = 0;  // kStorageDocuments, else the caches folder
    plat::Date AddedTime;
    OptText InfoText1;
    OptText InfoText2;
    OptText InfoText3;
    plat::Date InfoTime;
    int32_t InfoNumber1 = 0;
    int32_t InfoNumber2 = 0;
    OptText CoverPath;        // stored location of the cover image
    OptText BookName;         // the file name without extension: the book's identity

    friend bool operator==(const FileInfo&, const FileInfo&) = default;
};

// One book of the library as its pages and start-up see it: the row's name,
// file, cover and the two numbers that decide whether the book is kept in
// the caches folder and there (a cached book).
struct BookRecord {
    OptText Name;
    OptText FilePath;
    OptText CoverPath;
    int32_t StorageKind = 0;
    int32_t State = 0;

    // A book whose file the library keeps in its caches and that is there.
    static constexpr int32_t kCachedStorageKind = 3;
    bool IsCached() const { return StorageKind == kCachedStorageKind && State == kFilePresent; }

    friend bool operator==(const BookRecord&, const BookRecord&) = default;
};

struct FileNumbers {
    int32_t FileID = 0;  // the book's FileInfo.FileID; one row per book
    int32_t Number1 = 0;
    int32_t Number2 = 0;
    int32_t Number3 = 0;
    int32_t Number4 = 0;
    float Decimal1 = 0;
    float Decimal2 = 0;
    plat::Date Stamp;
    float Decimal3 = 0;

    friend bool operator==(const FileNumbers&, const FileNumbers&) = default;
};

// What the reading screen keeps of a book it opened, by the path it opened:
// whether it read it reflowed ("True" or "False"), when it opened and closed
// it (local "yyyy-MM-dd HH:mm:ss", sortable) and whether the book needs a
// password. The password itself never reaches this row.
struct FileRecordRow {
    OptText Path;
    OptText IsReflow;
    OptText OpenedAt;
    OptText ClosedAt;
    int32_t IsProtected = 0;

    friend bool operator==(const FileRecordRow&, const FileRecordRow&) = default;
};

struct SettingsRow {
    int32_t RowID = 0;  // the one stored row has 1
    OptText Text1;      // the identity
    OptText Text2;      // the first server's address
    OptText Text3;      // the second server's address

    friend bool operator==(const SettingsRow&, const SettingsRow&) = default;
};

}  // namespace app
