// What the reading screen keeps about each book between two readings: the
// reading record (the last position as four texts and the book's
// bookmarks), one JSON file per book in Library/UserData/ReadingRecords,
// named by the record key, the SHA-256 of the book's path relative to the
// sandbox (so that a book keeps its record when the sandbox moves, and no
// name from outside ever becomes a file name).
//
// A record is written beside its file and renamed over it: a save that
// fails or a crash mid-write leaves the old record or the new one, whole.
// A damaged record (not JSON, a member of the wrong kind, over the limits,
// another key than its file's) is reported through plat::Log and read as
// none.
//
// The service's tasks start on main and read and write the files on the
// shared worker pool; two saves of one book at once leave one of the two.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Task.h"

namespace app {

// A reading position: page, percent, paragraph and element as texts, in
// this order (the integers as decimal text, the percent as a double's).
struct PositionRecord {
    std::string Page;
    std::string Percent;
    std::string Paragraph;
    std::string Element;

    friend bool operator==(const PositionRecord&, const PositionRecord&) = default;
};

// One bookmark: its title, page, paragraph and element as texts, the time
// it was made (empty when it has none) and the record's kind.
struct BookmarkRecord {
    static constexpr std::string_view BookmarkKind = "bookmark";

    std::string Title;
    std::string Page;
    std::string Paragraph;
    std::string Element;
    std::string Time;
    std::string Kind = std::string(BookmarkKind);

    friend bool operator==(const BookmarkRecord&, const BookmarkRecord&) = default;
};

// Compares bookmark records field by field, and lists element by element
// (same length, each pair equal, in order). No state.
class BookmarkRecordComparer {
public:
    bool Equals(const BookmarkRecord& a, const BookmarkRecord& b) const { return a == b; }
    bool Equals(const std::vector<BookmarkRecord>& a, const std::vector<BookmarkRecord>& b) const;
};

class ReadingRecord {
public:
    // The most a record file may hold, and the most bookmarks and the
    // longest text a record may carry: a record beyond them is damaged.
    static constexpr size_t kLongestRecord = 4u << 20;
    static constexpr size_t kMostBookmarks = 10000;
    static constexpr size_t kLongestText = 64u << 10;

    ReadingRecord() = default;
    ReadingRecord(std::string key, PositionRecord position, std::vector<BookmarkRecord> bookmarks)
        : m_key(std::move(key)), m_position(std::move(position)), m_bookmarks(std::move(bookmarks)) {}

    const std::string& Key() const { return m_key; }
    const PositionRecord& Position() const { return m_position; }
    const std::vector<BookmarkRecord>& Bookmarks() const { return m_bookmarks; }
    size_t BookmarkCount() const { return m_bookmarks.size(); }

    // The record as JSON: {"Key", "Position": {"Page", "Percent",
    // "Paragraph", "Element"}, "Bookmarks": [{"Title", "Page", "Paragraph",
    // "Element", "Time", "Kind"}, ...]}.
    std::string ToJson() const;
    // The record a JSON text describes; none, with the reason in `error`,
    // when the text is damaged. A missing text member reads as empty, a
    // missing list as no bookmarks; unknown members are ignored.
    static std::optional<ReadingRecord> FromJson(std::string_view json, std::string* error = nullptr);

    friend bool operator==(const ReadingRecord&, const ReadingRecord&) = default;

private:
    std::string m_key;
    PositionRecord m_position;
    std::vector<BookmarkRecord> m_bookmarks;
};

class ReadingRecordService {
public:
    // Below the sandbox's Library/UserData.
    static constexpr std::string_view FolderName = "ReadingRecords";
    static constexpr std::string_view FileExtension = ".json";

    ReadingRecordService() = default;

    // The key of the book at `path`: the SHA-256, as 64 lower-case hex
    // digits, of the path (normalised) relative to the sandbox root, or of
    // the normalised path itself when it lies outside.
    static std::string RecordKey(std::string_view path);
    // Whether `key` has a key's form (64 lower-case hex digits).
    static bool IsRecordKey(std::string_view key);
    // The records' folder in the current sandbox.
    static std::string RecordsFolder();

    // The record kept for the book at `path`; none when there is none or
    // it is damaged.
    plat::Task<std::optional<ReadingRecord>> GetRecord(std::string path);
    // The key a new record of the book at `path` is made with.
    plat::Task<std::string> GetRecordKey(std::string path);
    // Stores the record under its key, replacing the one before; false
    // when the key is not a key or the file cannot be written.
    plat::Task<bool> SaveRecord(ReadingRecord record);
};

}  // namespace app
