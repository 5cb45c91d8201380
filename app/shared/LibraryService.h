// The library: keeps the catalogue in step with the book files and answers
// the web pages about it. It imports books and reads their information and
// covers through the platform's DocumentService, resolves and checks their
// files through its FileService, keeps each book's state (2 present, 0
// missing) and numbers, deletes books, presents a book for reading, and
// sends the pages its answers on the reply channel. A book is addressed by
// its BookName, its file's name without extension.
//
// Every operation reads its row again: nothing is cached, and operations on
// one row are not ordered against each other (a later save overwrites an
// earlier one). Operations start on main; catalogue work runs on the
// catalogue's worker and continues on main. Those without a result of their
// own (the page's operations) are tasks the caller detaches.
//
// Two operations talk to the first server, whose address and the identity
// come from the settings row; the server's address must be https, or http to
// this machine (ServerApiClient::UsableAddress), and each value goes into the
// URL percent-encoded on its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Task.h"
#include "core/Value.h"
#include "shared/CatalogueRecords.h"
#include "shared/DataRecords.h"

namespace plat {
class Image;
}

namespace app {

class CatalogueDatabase;
class DocumentService;
class FileService;
class ScriptReplyChannel;

// The reading position the library keeps for a book, in its numbers: the
// layout strategy (1 reflow, else fixed pages), element, paragraph and page
// indexes, the first of the two values saved with it, and the percent.
struct StoredPosition {
    int32_t Strategy = 0;
    int32_t Element = 0;
    int32_t Paragraph = 0;
    int32_t Page = 0;
    float Value = 0;
    float Percent = 0;

    friend bool operator==(const StoredPosition&, const StoredPosition&) = default;
};

class LibraryService : public std::enable_shared_from_this<LibraryService> {
public:
    // Used while the settings row names no server: none is configured, so
    // nothing is sent.
    static constexpr std::string_view DefaultServerAddress = "";
    static constexpr std::string_view DefaultIdentity = "";
    // The report and values URLs: {0} is the server's address (without a
    // trailing '/'), every other placeholder one percent-encoded value.
    static constexpr std::string_view ReportUrlFormat = "{0}/report?identity={1}&text={2}&a={3}&b={4}&c={5}&d={6}";
    static constexpr std::string_view ValuesUrlFormat = "{0}/values?identity={1}&key={2}";
    // The server's answer when it has no values (the whole answer, blanks
    // at both ends aside), and the text that marks an answer as unusable
    // wherever it stands.
    static constexpr std::string_view NoResultText = "null";
    static constexpr std::string_view ResultMarker = "error";
    // The keys of the four values, in DataRecord2's order.
    static constexpr std::string_view ValueKey1 = "Number1";
    static constexpr std::string_view ValueKey2 = "Number2";
    static constexpr std::string_view ValueKey3 = "Number3";
    static constexpr std::string_view ValueKey4 = "Decimal1";

    static std::shared_ptr<LibraryService> Instance();
    // Takes the catalogue, the platform's document and file services and
    // the reply channel; a service that is not registered makes the
    // operations that need it fail.
    LibraryService();

    // Shows the book in the reading screen through the PresentingPage.
    plat::Task<void> PresentBookAsync(std::string fullPath, std::string option);
    // Refreshes the book's state; presents it when its file is there (state
    // 2), with the password the credential store keeps for the book as the
    // option (empty when none), otherwise answers its status (BuildCall10).
    // Nothing for an unknown name.
    plat::Task<void> OpenBook(std::string name);
    // `name` = the path's file name without extension (FileKinds rule);
    // then imports the book under it.
    plat::Task<void> ImportFromPath(const std::string& path, std::string& name);
    // Adds a row for a name not catalogued yet, with the file's location
    // and its document information; a catalogued name is left as it is,
    // also when another import enters it meanwhile, and a file that is not
    // that book's own is reported as not entered (the platform's log). The
    // one exception is a row an interrupted import left (IsUnreadRowOf):
    // its information is read once more.
    plat::Task<void> ImportBook(std::string name, std::string path);

    // Enters a finished download at `path` into the library under `name`:
    // the row of that name when its book's file is not there (none named
    // yet, or missing), else a new row; the row takes the storage kind
    // (documents, or the caches for a cached book) and the location, then
    // state 2 and the document's information, in that order. False, with
    // the library as it was (the platform's log says why), when the name
    // belongs to another book whose file is there.
    plat::Task<bool> EnterDownloadAsync(std::string name, std::string path, int32_t storageKind);

    // The row counts of the last write; 0 when no row has the name.
    plat::Task<int> AddFileAsync(std::string name, int32_t storageKind);
    plat::Task<int> SetFileLocationAsync(std::string name, std::string path);
    // Reads the texts, number and cover of the book's document; a document
    // that does not open leaves them as they were (the row is still saved).
    plat::Task<int> ReadDocumentInfoAsync(std::string name);
    plat::Task<int> SetInfoAsync(std::string name, OptText text1, OptText text2, OptText text3, plat::Date infoTime,
                                 int32_t number1, int32_t number2, plat::Date addedTime);
    plat::Task<int> SetCoverAsync(std::string name, std::shared_ptr<plat::Image> image);
    plat::Task<int> SetStateAsync(std::string name, int32_t state);
    // State 2 when the book's file exists, else 0 (also for no path).
    plat::Task<int> RefreshStateAsync(std::string name);
    // Replaces the book's numbers; -1 when the name (a file name's
    // extension is dropped) is not catalogued.
    plat::Task<int> StoreNumbersAsync(std::string name, int32_t number1, int32_t number2, int32_t number3,
                                      int32_t number4, float decimal1, float decimal2, plat::Date stamp, float decimal3);
    // Refreshes the state of every catalogued book, then answers the page
    // the whole list once.
    plat::Task<void> RefreshLibraryAsync();
    // Every catalogued book, in the catalogue's order.
    plat::Task<std::vector<BookRecord>> BookRecordsAsync();
    // Deletes the book's file and cover and forgets its password, then
    // deletes its row and numbers. Files
    // are deleted only inside the documents or caches folder: a row that
    // names a file elsewhere loses its rows and the file stays.
    plat::Task<int> DeleteBookAsync(std::string name);
    // The form in which the catalogue keeps a book file's path: relative to
    // the documents folder (a path elsewhere stays as it is).
    std::string CatalogueFormOfPath(const std::string& fullPath) const;
    // Removes the book whose file is `cataloguePath` (in the catalogue's
    // form) as DeleteBookAsync does, also when the file is gone already. A
    // book of the same name whose row names another file (sample.drux for a
    // deleted sample.pdf, which was never entered) keeps its row and files.
    // The row counts; 0 when no row was removed.
    plat::Task<int> RemoveFileAsync(std::string cataloguePath);

    // The answers to the page: the list (BuildCall8, followed by the
    // progress notice of each book with a stored position), one book
    // (BuildCall7), its status (BuildCall10) and its numbers (BuildCall9),
    // also for a name that is not catalogued.
    plat::Task<void> ReplyAllFiles();
    plat::Task<void> ReplyFile(std::string name);
    plat::Task<void> ReplyFileStatus(std::string name);
    plat::Task<void> ReplyNumbers(std::string name);
    plat::Task<std::optional<FileNumbers>> GetNumbersAsync(std::string name);
    // The reading screen's position of the book at `path`, kept as its
    // numbers (StoreNumbersAsync): the strategy (1 for `reflow`) in Number1,
    // element, paragraph and page in Number2 to Number4, the two values in
    // Decimal1 and Decimal2, the time in Stamp, the percent in Decimal3; -1
    // when the book is not catalogued.
    plat::Task<int> SaveReadingPosition(std::string path, bool reflow, int32_t element, int32_t paragraph,
                                        int32_t page, plat::Date time, double value1, double value2, float percent);
    // The position kept for the book at `path`; none when it has no numbers
    // or is not catalogued.
    plat::Task<std::optional<StoredPosition>> GetReadingPosition(std::string path);

    // Sends the first server a report; every failure is dropped. Nothing is
    // sent without a server address.
    plat::Task<void> SendReport(std::string text, int32_t a, double b, int32_t c, int32_t d);
    // Asks the first server for the values of the book `text` names; none
    // when it has none, the answer cannot be read, the request fails or no
    // server address is set.
    plat::Task<std::optional<DataRecord2>> QueryServerValuesAsync(std::string text);
    // Reads the server's values answer: double quotes count as blanks, then
    // "key: value" entries separated by commas or line breaks (braces
    // around them are allowed); a value that is not a number counts as 0.
    // None when the answer is empty or NoResultText, when its first value
    // is 0, or when it contains ResultMarker.
    static std::optional<DataRecord2> ReadServerValues(std::string_view answer);

    // A path's file name without its extension, the file name being the
    // part after the last '/': "a/b.c.epub" gives "b.c".
    static std::string FileNameWithoutExtension(std::string_view path);

private:
    void ReportNameTaken(const FileInfo& row, const std::string& path) const;
    // Whether `row` is what an import of the book at `path` leaves when it
    // is cut off before the document's information is saved: no cover
    // location and no texts, and either no file yet (a Documents row) or
    // `path` as its file, which exists.
    bool IsUnreadRowOf(const FileInfo& row, const std::string& path) const;
    // Finds the row of `name`, lets `change` change it and saves it; 0
    // without a row.
    plat::Task<int> ChangeRowAsync(std::string name, std::function<void(FileInfo&)> change);
    // The server's address and the identity, from the settings row when
    // there is one; the address empty when it is not a server address.
    plat::Task<std::pair<std::string, std::string>> ServerAndIdentity();
    std::shared_ptr<DocumentService> Documents() const;
    std::shared_ptr<FileService> Files() const;

    std::shared_ptr<CatalogueDatabase> m_database;
    std::shared_ptr<DocumentService> m_documents;
    std::shared_ptr<FileService> m_files;
    std::shared_ptr<ScriptReplyChannel> m_replies;
};

}  // namespace app
