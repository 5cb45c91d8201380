// The reading records and their JSON files.
#include "shared/ReadingRecords.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "core/Files.h"
#include "core/Runtime.h"
#include "crypto/XSLDigester.h"

namespace app {

namespace {

using RecordJson = nlohmann::ordered_json;

// A record nests three deep (record, list, bookmark); a little room beyond.
constexpr int kDeepestRecordNesting = 8;

// Carries the reason from the member readers up to FromJson, which catches it and turns it into
// its error text.
class RecordDamaged : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A missing or null member reads as empty text, but another kind is damage: "Page": null gives "",
// while "Page": 12 fails the whole record. The length limit counts bytes, not characters.
std::string RecordText(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return std::string();
    if (!it->is_string()) throw RecordDamaged(std::string("member ") + name + " is not a text");
    const auto& text = it->get_ref<const std::string&>();
    if (text.size() > ReadingRecord::kLongestText) throw RecordDamaged(std::string("member ") + name + " is too long");
    return text;
}

// The member `name` when it is there and not null: an object, or with
// `list` a list; anything else is damage.
const nlohmann::json* RecordPart(const nlohmann::json& object, const char* name, bool list) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return nullptr;
    if (list ? !it->is_array() : !it->is_object())
        throw RecordDamaged(std::string("member ") + name + (list ? " is not a list" : " is not an object"));
    // Points into the parsed document, so it may be used only while FromJson's root lives.
    return &*it;
}

// The deepest nesting of lists and objects in a JSON text, brackets inside
// strings not counted (a text that is not JSON gives some number; the parse
// refuses it after). Checked before parsing, so that a deep text never
// reaches the parser's recursion.
int NestingDepth(std::string_view json) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // Skips the escaped character as well, so that an escaped quote does not end the
            // string and let the brackets after it count.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Depth rises before the comparison: {"Bookmarks":[{}]} goes 1, 2, 3 and gives 3.
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Two lower-case digits for each byte, high half first: 0x0f becomes "0f". IsRecordKey accepts
// only this lower-case form.
std::string HexBytes(const unsigned char* bytes, int count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(static_cast<size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0f];
    }
    return hex;
}

// Joins the key unchecked; GetRecord and SaveRecord both pass it through IsRecordKey first.
std::string RecordFilePath(const std::string& folder, const std::string& key) {
    return plat::fs::join(folder, key + std::string(ReadingRecordService::FileExtension));
}

}  // namespace

// Order counts: the same bookmarks in another order are unequal. The size test keeps b[i] in
// range, and two empty lists are equal.
bool BookmarkRecordComparer::Equals(const std::vector<BookmarkRecord>& a, const std::vector<BookmarkRecord>& b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!Equals(a[i], b[i])) return false;
    return true;
}

// The ordered JSON type keeps members in the order they are set here; the plain one would sort
// them by name. Empty texts are written too, and the result is a single line without indentation.
std::string ReadingRecord::ToJson() const {
    RecordJson root = RecordJson::object();
    root["Key"] = m_key;
    RecordJson position = RecordJson::object();
    position["Page"] = m_position.Page;
    position["Percent"] = m_position.Percent;
    position["Paragraph"] = m_position.Paragraph;
    position["Element"] = m_position.Element;
    root["Position"] = std::move(position);
    RecordJson bookmarks = RecordJson::array();
    for (const BookmarkRecord& bookmark : m_bookmarks) {
        RecordJson entry = RecordJson::object();
        entry["Title"] = bookmark.Title;
        entry["Page"] = bookmark.Page;
        entry["Paragraph"] = bookmark.Paragraph;
        entry["Element"] = bookmark.Element;
        entry["Time"] = bookmark.Time;
        entry["Kind"] = bookmark.Kind;
        bookmarks.push_back(std::move(entry));
    }
    root["Bookmarks"] = std::move(bookmarks);
    // A title that is not UTF-8 is written with U+FFFD in its place.
    return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Gives a whole record or none. On failure the reason goes to `error`, which may be null; on
// success `error` is left untouched. Members with unknown names are ignored.
std::optional<ReadingRecord> ReadingRecord::FromJson(std::string_view json, std::string* error) {
    auto fail = [&](std::string reason) -> std::optional<ReadingRecord> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    // The size is tested first because the nesting scan and the parse both walk the whole text.
    if (json.size() > kLongestRecord) return fail("the record is too long");
    if (NestingDepth(json) > kDeepestRecordNesting) return fail("the record nests too deep");
    // With exceptions turned off, a syntax error gives a discarded value, which the next line
    // tests.
    nlohmann::json root = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (root.is_discarded()) return fail("the record is not JSON");
    if (!root.is_object()) return fail("the record is not an object");
    try {
        // Filled locally, so damage in a late bookmark drops everything read before it.
        ReadingRecord record;
        record.m_key = RecordText(root, "Key");
        if (const nlohmann::json* position = RecordPart(root, "Position", false)) {
            record.m_position.Page = RecordText(*position, "Page");
            record.m_position.Percent = RecordText(*position, "Percent");
            record.m_position.Paragraph = RecordText(*position, "Paragraph");
            record.m_position.Element = RecordText(*position, "Element");
        }
        if (const nlohmann::json* list = RecordPart(root, "Bookmarks", true)) {
            // Tested before the reserve, so an oversized list never sets the size of the
            // allocation.
            if (list->size() > kMostBookmarks) throw RecordDamaged("the record has too many bookmarks");
            record.m_bookmarks.reserve(list->size());
            for (const nlohmann::json& entry : *list) {
                if (!entry.is_object()) throw RecordDamaged("a bookmark is not an object");
                BookmarkRecord bookmark;
                bookmark.Title = RecordText(entry, "Title");
                bookmark.Page = RecordText(entry, "Page");
                bookmark.Paragraph = RecordText(entry, "Paragraph");
                bookmark.Element = RecordText(entry, "Element");
                bookmark.Time = RecordText(entry, "Time");
                // An absent Kind leaves the default of BookmarkRecord in place, whereas a null one
                // becomes empty text.
                if (entry.contains("Kind")) bookmark.Kind = RecordText(entry, "Kind");
                record.m_bookmarks.push_back(std::move(bookmark));
            }
        }
        return record;
    } catch (const RecordDamaged& damaged) {
        return fail(damaged.what());
    }
}

// The key is the SHA-256 of the path below the sandbox root, in hex, so a book keeps its key when
// the root itself changes. With root "/data/app", "/data/app/Documents/a.epub" is hashed as
// "Documents/a.epub"; a path outside the root is hashed whole.
std::string ReadingRecordService::RecordKey(std::string_view path) {
    std::string normal = plat::fs::standardize(path);
    const std::string root = plat::fs::standardize(plat::Sandbox::current().root());
    // The length test keeps normal[root.size()] in range and leaves at least one character after
    // the erase. The separator test keeps "/data/app2/x" from matching the root "/data/app".
    if (!root.empty() && normal.size() > root.size() + 1 && normal.compare(0, root.size(), root) == 0 &&
        (root.back() == '/' || normal[root.size()] == '/'))
        normal.erase(0, root.back() == '/' ? root.size() : root.size() + 1);
    CXSLSHA256Digester digester;
    unsigned char digest[32];
    // The digester refuses empty data; an empty path has the digest of "".
    static constexpr char kEmptyPathDigest[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    if (normal.empty()) return kEmptyPathDigest;
    const int length = digester.Digest(reinterpret_cast<const unsigned char*>(normal.data()),
                                       static_cast<int>(normal.size()), digest, sizeof digest);
    // A digest of any other length gives an empty key, which IsRecordKey refuses, so GetRecord
    // then answers none without looking for a file.
    if (length != static_cast<int>(sizeof digest)) return std::string();
    return HexBytes(digest, length);
}

// 64 digits are the 32 digest bytes at two each. As only 0-9 and a-f pass, a key can hold no
// separator or dot and its file stays in the records folder.
bool ReadingRecordService::IsRecordKey(std::string_view key) {
    if (key.size() != 64) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Only names the folder; SaveRecord creates it when needed.
std::string ReadingRecordService::RecordsFolder() {
    return plat::fs::join(plat::Sandbox::current().userData(), FolderName);
}

// The path is taken by value so that the coroutine owns the text RecordKey views.
plat::Task<std::string> ReadingRecordService::GetRecordKey(std::string path) { co_return RecordKey(path); }

// Answers none both for a book without a record and for a damaged one; only the latter is logged,
// and its file is left in place.
plat::Task<std::optional<ReadingRecord>> ReadingRecordService::GetRecord(std::string path) {
    const std::string key = RecordKey(path);
    if (!IsRecordKey(key)) co_return std::nullopt;
    const std::string file = RecordFilePath(RecordsFolder(), key);
    // The worker gets its own copies of the path and key, so it shares no strings with the
    // coroutine.
    auto read = plat::runOnWorker([file, key]() -> std::optional<ReadingRecord> {
        if (!plat::fs::isRegularFile(file)) return std::nullopt;
        std::optional<std::string> bytes = plat::fs::readFile(file, ReadingRecord::kLongestRecord);
        std::string reason;
        std::optional<ReadingRecord> record;
        if (!bytes) reason = "it cannot be read or is too long";
        else record = ReadingRecord::FromJson(*bytes, &reason);
        // The key inside must match the file's name, so a record copied to another book's file is
        // refused, as is one without a Key, which reads as "".
        if (record && record->Key() != key) {
            record.reset();
            reason = "it holds another book's key";
        }
        if (!record) plat::Log("reading records: the record " + key + " is ignored: " + reason);
        return record;
    });
    co_return co_await read;
}

plat::Task<bool> ReadingRecordService::SaveRecord(ReadingRecord record) {
    // The key becomes the file's name: anything else than a key's form is
    // refused before it reaches a path.
    if (!IsRecordKey(record.Key())) co_return false;
    const std::string folder = RecordsFolder();
    const std::string file = RecordFilePath(folder, record.Key());
    // Turned into text before the worker starts, which then needs only its own strings and not the
    // record.
    std::string bytes = record.ToJson();
    auto write = plat::runOnWorker([folder, file, bytes = std::move(bytes)] {
        // The folder is made on the first save, open to its owner alone (0700); if that fails, the
        // answer is false and no write is tried.
        if (!plat::fs::isDirectory(folder) && !plat::fs::createDirectories(folder, 0700)) return false;
        return plat::fs::writeAtomic(file, bytes);
    });
    co_return co_await write;
}

}  // namespace app
