// The library service.
#include "shared/LibraryService.h"

#include <charconv>
#include <functional>
#include <cmath>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Files.h"
#include "core/Runtime.h"
#include "core/Secret.h"
#include "net/HttpMessage.h"
#include "shared/BridgeCommandNames.h"
#include "shared/CatalogueDatabase.h"
#include "shared/FileKinds.h"
#include "shared/LazyInstance.h"
#include "shared/LibraryNotices.h"
#include "shared/PlatformServices.h"
#include "shared/RecordStore.h"
#include "shared/ScriptReplyChannel.h"
#include "shared/ServerTransport.h"
#include "shared/ServerApiClient.h"
#include "shared/StorageRoots.h"
#include "tk/ServiceLocator.h"

namespace app {

namespace {

// `pattern` with each "{n}" replaced by values[n]; the values are already
// URL-safe.
std::string FillLibraryUrl(std::string_view pattern, const std::vector<std::string>& values) {
    // One pass over the pattern: inserted values are not scanned again, so a value that itself
    // contains "{1}" stays as it is. With the values "S", "me" and "bk",
    // "{0}/values?identity={1}&key={2}" becomes "S/values?identity=me&key=bk".
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        size_t close = pattern[i] == '{' ? pattern.find('}', i) : std::string_view::npos;
        if (close != std::string_view::npos) {
            size_t index = 0;
            auto [end, error] = std::from_chars(pattern.data() + i + 1, pattern.data() + close, index);
            // The number must fill the whole space between the braces and have a value. "{}",
            // "{1x}" or "{9}" with three values fails here, and the brace is copied as plain text,
            // as is one that is never closed.
            if (error == std::errc() && end == pattern.data() + close && index < values.size()) {
                out += values[index];
                // The loop's own step then moves past the closing brace.
                i = close;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

// The longest int64_t text, the lowest negative number, has 20 characters, so the buffer always
// suffices and the error code needs no check. `to_chars` writes no terminator, hence the string is
// built from the two ends.
std::string LibraryIntegerText(int64_t value) {
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Gives the shortest text that reads back as the same double, whatever the locale: 0.1 becomes
// "0.1", with a point and never a comma. Infinities and NaN have no number text and are sent as 0.
std::string LibraryDecimalText(double value) {
    if (!std::isfinite(value)) return "0";
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

bool IsLibraryBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the caller's characters, so these must outlive it. Text made up of
// blanks alone gives an empty view.
std::string_view TrimLibraryBlanks(std::string_view text) {
    while (!text.empty() && IsLibraryBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsLibraryBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole text must be one number: "12" gives 12, while "", "12a", "+12" and a value too large
// for `N` give 0. For an integer `N`, "2.0" gives 0 too. `from_chars` accepts "inf" and "nan" for
// floating types, so those are turned into 0 separately.
template <class N>
N LibraryParsedOrZero(std::string_view text) {
    N value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return N{};
    if constexpr (std::is_floating_point_v<N>) {
        if (!std::isfinite(value)) return N{};
    }
    return value;
}

// Whether `path` lies where the library may delete files: the documents or
// the caches folder (a link where it lies itself, a file where it is).
bool IsDeletableBookFile(const std::string& path) { return StorageRoots::IsRemovableEntry(path); }

// The link a row names when it is a link to a file elsewhere: it has no full
// path, since it cannot be read, but the link itself lies in its root and
// goes with its book. "" for anything else.
std::string LinkedBookEntry(const FileInfo& row) {
    // Without a stored path there is no entry to name, and the root folder itself must not come
    // out as one.
    if (!row.FilePath || row.FilePath->empty()) return std::string();
    const std::string entry = plat::fs::standardize(plat::fs::join(StorageRoots::Root(row.StorageKind), *row.FilePath));
    return plat::fs::isSymlink(entry) ? entry : std::string();
}

}  // namespace

// The holder is never destroyed, so the reset it registers, which captures its address, stays
// valid until the process ends. The instance must be owned by a shared pointer, because the
// operations call `shared_from_this`.
std::shared_ptr<LibraryService> LibraryService::Instance() {
    static auto* lazy = new LazyInstance<LibraryService>("LibraryService");
    return lazy->get([] { return std::make_shared<LibraryService>(); });
}

// The services are looked up once, here; one that is registered later is not seen by this
// instance. The document and file services may be null, which is why the operations reach them
// through `Documents()` and `Files()`.
LibraryService::LibraryService()
    : m_database(CatalogueDatabase::Instance()),
      m_documents(plat::tk::ServiceLocator::get<DocumentService>()),
      m_files(plat::tk::ServiceLocator::get<FileService>()),
      m_replies(ScriptReplyChannel::Instance()) {}

// Throws instead of returning null, so callers use the result unchecked. When it throws inside a
// change given to `ChangeRowAsync`, the save is not reached and the stored row stays as it was.
std::shared_ptr<DocumentService> LibraryService::Documents() const {
    if (!m_documents) throw std::runtime_error("no document service is registered");
    return m_documents;
}

// `ReportNameTaken` and `IsUnreadRowOf` test `m_files` themselves instead of calling this, since
// they have an answer without the service.
std::shared_ptr<FileService> LibraryService::Files() const {
    if (!m_files) throw std::runtime_error("no file service is registered");
    return m_files;
}

plat::Task<void> LibraryService::PresentBookAsync(std::string fullPath, std::string option) {
    // This copy lives in the coroutine's frame and keeps the service alive across the awaits, even
    // if `LazyInstance` drops it meanwhile. The other coroutines here do the same; a new one that
    // uses members after an await needs it too.
    auto self = shared_from_this();
    auto page = plat::tk::ServiceLocator::get<PresentingPage>();
    if (!page) throw std::runtime_error("no page presents books");
    auto open = page->OpenAsync(std::move(fullPath), std::move(option));
    co_await std::move(open);
}

plat::Task<void> LibraryService::OpenBook(std::string name) {
    auto self = shared_from_this();
    auto refresh = RefreshStateAsync(name);
    co_await std::move(refresh);
    // Looked up after the refresh has been saved, so that `State` tells what the file check has
    // just found and not what an earlier run stored.
    auto find = m_database->FindFileByTextAAsync(name);
    std::optional<FileInfo> row = co_await std::move(find);
    if (!row) co_return;
    if (row->State == kFilePresent) {
        std::string full = Files()->FullPath(row->FilePath.value_or(std::string()), row->StorageKind);
        // A protected book opens with the password kept for it in the
        // credential store, if any.
        std::string password;
        if (auto kept = plat::CredentialStore::shared()->lookup(RecordStore::PasswordAccount(row->FileID)))
            password = std::string(kept->reveal());
        // Detached, so `OpenBook` ends without waiting for the reading screen, and a failure to
        // present does not reach its caller. Both strings are moved in, so the task owns all it
        // needs.
        plat::detach(PresentBookAsync(std::move(full), std::move(password)));
    } else {
        m_replies->Raise(BridgeCommandNames::BuildCall10(name, row));
    }
}

// Not a coroutine: both references are used before it returns, and `ImportBook` takes its own
// copies. So the caller's strings need not outlive the task, and `name` can be read as soon as the
// call returns.
plat::Task<void> LibraryService::ImportFromPath(const std::string& path, std::string& name) {
    name = FileKinds::NameWithoutExtension(path);
    return ImportBook(name, path);
}

// The new path is compared in the form it takes under the row's own storage kind, since that is
// the form the row stores. Without a file service nothing can be compared and the message is
// logged.
void LibraryService::ReportNameTaken(const FileInfo& row, const std::string& path) const {
    // The book's own file entered again says nothing.
    if (m_files && row.FilePath && *row.FilePath == m_files->RelativePath(path, row.StorageKind)) return;
    const std::string file = row.FilePath.value_or("");
    plat::Log("library: \"" + path + "\" is not entered: the library has a book named \"" +
              row.BookName.value_or("") + "\"" + (file.empty() ? std::string() : " (" + file + ")"));
}

bool LibraryService::IsUnreadRowOf(const FileInfo& row, const std::string& path) const {
    // A read of the document always stores a cover location (empty when it
    // has none), and a retry stores one before it reads; texts come only
    // from a read or the page.
    if (row.CoverPath || row.InfoText1 || row.InfoText2 || row.InfoText3) return false;
    // Reading again needs the file, so a row is not taken as unread when nothing lies at `path`.
    // An empty but set `CoverPath` has already ended the test above, which is how the mark of an
    // earlier retry counts.
    if (!m_files || !m_files->FileExists(path)) return false;
    // Cut off before its file was located: a book of Documents by that name.
    if (!row.FilePath || row.FilePath->empty()) return row.StorageKind == kStorageDocuments;
    // Otherwise only the row's own file; another book of the same name
    // never takes it over.
    return *row.FilePath == m_files->RelativePath(path, row.StorageKind);
}

// A new book takes three saves: the row, its location, its document information. Cut off after the
// first, the row has no `FilePath`; after the second, it has one but no `CoverPath`.
// `IsUnreadRowOf` recognises both, so keep this order, and keep the cover location out of the
// first two saves.
plat::Task<void> LibraryService::ImportBook(std::string name, std::string path) {
    auto self = shared_from_this();
    auto find = m_database->FindFileByTextAAsync(name);
    std::optional<FileInfo> row = co_await std::move(find);
    if (row && IsUnreadRowOf(*row, path)) {
        // An import that was cut off (the process killed or crashed while it
        // read the book) left this row without its information. It is read
        // once more; the row is first marked as retried (an empty cover
        // location, shown as no cover), so that a book whose reading ends
        // the process is not read again at every launch.
        auto mark = ChangeRowAsync(name, [](FileInfo& unread) { unread.CoverPath = std::string(); });
        // No row was written, for instance because the book was deleted since the lookup, so there
        // is nothing left to read.
        if (co_await std::move(mark) == 0) co_return;
        // The earlier import stopped before the location was saved; without one the read below
        // would have no path to open.
        if (!row->FilePath || row->FilePath->empty()) {
            auto locate = SetFileLocationAsync(name, path);
            co_await std::move(locate);
        }
        // If the document opens, the read replaces the empty cover mark with the result of
        // `SaveImage`. If it does not, the mark stays and the next import of this file goes to
        // `ReportNameTaken`, which keeps silent about the book's own file.
        auto read = ReadDocumentInfoAsync(name);
        co_await std::move(read);
        co_return;
    }
    if (row) {
        ReportNameTaken(*row, path);
        co_return;
    }
    auto add = AddFileAsync(name, kStorageDocuments);
    // Another import may have entered the name since the lookup: then no
    // row was added, and this book must not take over that one's.
    if (co_await std::move(add) == 0) {
        auto taken = m_database->FindFileByTextAAsync(name);
        if (std::optional<FileInfo> other = co_await std::move(taken)) ReportNameTaken(*other, path);
        co_return;
    }
    // An import does not set `State`: it keeps the default of `FileInfo` until a later operation,
    // such as `RefreshStateAsync`, writes it.
    auto locate = SetFileLocationAsync(name, path);
    co_await std::move(locate);
    auto read = ReadDocumentInfoAsync(name);
    co_await std::move(read);
}

plat::Task<bool> LibraryService::EnterDownloadAsync(std::string name, std::string path, int32_t storageKind) {
    auto self = shared_from_this();
    auto find = m_database->FindFileByTextAAsync(name);
    std::optional<FileInfo> row = co_await std::move(find);
    if (row) {
        auto files = Files();
        const std::string full = files->FullPath(row->FilePath.value_or(std::string()), row->StorageKind);
        // The row refuses the download only if its path resolves, differs from `path` and has a
        // file. A row for a missing file is therefore taken over by the download, and a book
        // downloaded again to the same place passes as its own.
        if (!full.empty() && full != path && files->FileExists(full)) {
            ReportNameTaken(*row, path);
            co_return false;
        }
    } else {
        auto add = AddFileAsync(name, storageKind);
        // Another import may have entered the name since the lookup.
        if (co_await std::move(add) == 0) {
            auto taken = m_database->FindFileByTextAAsync(name);
            if (std::optional<FileInfo> other = co_await std::move(taken)) ReportNameTaken(*other, path);
            co_return false;
        }
    }
    // Kind and path change in one save, because the stored path has a meaning only under the root
    // of its kind. Two saves could leave a path that is looked up under the wrong root.
    auto locate = ChangeRowAsync(name, [this, path, storageKind](FileInfo& entered) {
        entered.StorageKind = storageKind;
        entered.FilePath = Files()->RelativePath(path, storageKind);
    });
    co_await std::move(locate);
    // Saved before the document is read, so a book whose reading is cut off is already marked as
    // present.
    auto present = SetStateAsync(name, kFilePresent);
    co_await std::move(present);
    auto read = ReadDocumentInfoAsync(name);
    co_await std::move(read);
    co_return true;
}

// Sets just the name, the kind and the time, taken at the call and not when the save runs. Path,
// cover and texts stay unset, as `IsUnreadRowOf` expects. Callers take a count of 0 to mean that
// the name was entered already.
plat::Task<int> LibraryService::AddFileAsync(std::string name, int32_t storageKind) {
    FileInfo row;
    row.BookName = std::move(name);
    row.StorageKind = storageKind;
    row.AddedTime = plat::Date::now();
    return m_database->SaveFileAsync(std::move(row));
}

// The shared path of the operations that change a row. The whole row is written back, not just the
// changed fields, so two overlapping changes of one book can undo each other: await one before
// starting the next, as `ImportBook` does.
plat::Task<int> LibraryService::ChangeRowAsync(std::string name, std::function<void(FileInfo&)> change) {
    auto self = shared_from_this();
    auto find = m_database->FindFileByTextAAsync(name);
    std::optional<FileInfo> row = co_await std::move(find);
    if (!row) co_return 0;
    // Runs on the copy just read, with no await between it and the start of the save. If it
    // throws, nothing is saved; if it returns early, the row is saved as it stands.
    change(*row);
    auto save = m_database->SaveFileAsync(std::move(*row));
    co_return co_await std::move(save);
}

// The path is made relative under the kind the row already has, so the kind must be right
// beforehand. `EnterDownloadAsync`, which may change the kind, sets both itself.
plat::Task<int> LibraryService::SetFileLocationAsync(std::string name, std::string path) {
    return ChangeRowAsync(std::move(name), [this, path = std::move(path)](FileInfo& row) {
        row.FilePath = Files()->RelativePath(path, row.StorageKind);
    });
}

plat::Task<int> LibraryService::ReadDocumentInfoAsync(std::string name) {
    return ChangeRowAsync(std::move(name), [this](FileInfo& row) {
        auto files = Files();
        std::string full = files->FullPath(row.FilePath.value_or(std::string()), row.StorageKind);
        // Leaves just the change, not the operation: `ChangeRowAsync` still saves the row and
        // returns its count. The same holds for a document that does not open.
        if (full.empty()) return;
        auto documents = Documents();
        // The reads below name no document; they rely on the one opened here. There is no await
        // before `Close`, so no other operation on this thread can open its own book in between.
        // Keep it so when adding reads.
        if (!documents->Open(full, std::string())) return;
        row.InfoText1 = documents->ReadInfoText1();
        row.InfoText2 = documents->ReadInfoText2();
        row.InfoText3 = documents->ReadInfoText3();
        row.InfoNumber1 = documents->ReadInfoNumber();
        row.CoverPath = files->SaveImage(documents->ReadCover());
        documents->Close();
    });
}

// Replaces all seven fields, so a text passed as none clears the stored one. Path, cover and state
// stay. The lambda copies its values, because it runs after this function has returned.
plat::Task<int> LibraryService::SetInfoAsync(std::string name, OptText text1, OptText text2, OptText text3,
                                             plat::Date infoTime, int32_t number1, int32_t number2,
                                             plat::Date addedTime) {
    return ChangeRowAsync(std::move(name), [=](FileInfo& row) {
        row.InfoText1 = text1;
        row.InfoText2 = text2;
        row.InfoText3 = text3;
        row.InfoTime = infoTime;
        row.InfoNumber1 = number1;
        row.InfoNumber2 = number2;
        row.AddedTime = addedTime;
    });
}

// The image is saved inside the change, which runs once the row is found, so an unknown name
// leaves no image file behind. The lambda shares ownership of the image until then.
plat::Task<int> LibraryService::SetCoverAsync(std::string name, std::shared_ptr<plat::Image> image) {
    return ChangeRowAsync(std::move(name), [this, image = std::move(image)](FileInfo& row) {
        row.CoverPath = Files()->SaveImage(image);
    });
}

// Stores the state as given, without a look at the file; `RefreshStateAsync` is the one that
// checks.
plat::Task<int> LibraryService::SetStateAsync(std::string name, int32_t state) {
    return ChangeRowAsync(std::move(name), [state](FileInfo& row) { row.State = state; });
}

plat::Task<int> LibraryService::RefreshStateAsync(std::string name) {
    return ChangeRowAsync(std::move(name), [this](FileInfo& row) {
        auto files = Files();
        std::string full = files->FullPath(row.FilePath.value_or(std::string()), row.StorageKind);
        // The condition covers both tests: an unresolved path and a path without a file both give
        // `kFileMissing`. The row is saved even when its state has not changed.
        row.State = !full.empty() && files->FileExists(full) ? kFilePresent : kFileMissing;
    });
}

plat::Task<int> LibraryService::StoreNumbersAsync(std::string name, int32_t number1, int32_t number2,
                                                  int32_t number3, int32_t number4, float decimal1, float decimal2,
                                                  plat::Date stamp, float decimal3) {
    auto self = shared_from_this();
    // Takes a path or a file name: "d/a.epub" finds the book "a". A bare name with a dot loses its
    // last part too ("a.b" looks for "a"), so pass such a book with its extension.
    auto find = m_database->FindFileByTextAAsync(FileNameWithoutExtension(name));
    std::optional<FileInfo> row = co_await std::move(find);
    if (!row) co_return -1;
    // Starts from a fresh record, not the stored one, so no value of the earlier numbers is merged
    // in. The record is tied to the book by `FileID`, not by its name.
    FileNumbers numbers;
    numbers.FileID = row->FileID;
    numbers.Number1 = number1;
    numbers.Number2 = number2;
    numbers.Number3 = number3;
    numbers.Number4 = number4;
    numbers.Decimal1 = decimal1;
    numbers.Decimal2 = decimal2;
    numbers.Stamp = stamp;
    numbers.Decimal3 = decimal3;
    auto save = m_database->SaveNumbersAsync(numbers);
    co_return co_await std::move(save);
}

// The row goes last, because the paths and the password's account are taken from it. If the work
// ends early, the row is still there and the deletion can be repeated.
plat::Task<int> LibraryService::DeleteBookAsync(std::string name) {
    auto self = shared_from_this();
    auto find = m_database->FindFileByTextAAsync(name);
    std::optional<FileInfo> row = co_await std::move(find);
    if (!row) co_return 0;
    auto files = Files();
    std::string full = files->FullPath(row->FilePath.value_or(std::string()), row->StorageKind);
    // An empty full path may still belong to a link inside the root; then the link itself is what
    // is deleted.
    if (full.empty()) full = LinkedBookEntry(*row);
    if (!full.empty() && IsDeletableBookFile(full)) files->DeleteFile(full);
    // An empty cover location means that the book has no cover, so there is no file to resolve. A
    // cover has to pass the same folder test as the book file.
    if (row->CoverPath && !row->CoverPath->empty()) {
        std::string cover = files->ResolvePath(*row->CoverPath);
        if (!cover.empty() && IsDeletableBookFile(cover)) files->DeleteFile(cover);
    }
    // A protected book's password goes with it.
    plat::CredentialStore::shared()->remove(RecordStore::PasswordAccount(row->FileID));
    auto remove = m_database->DeleteFileAsync(std::move(*row));
    co_return co_await std::move(remove);
}

// The documents root is fixed here, which matches `RemoveFileAsync`: it accepts rows of that
// storage kind alone.
std::string LibraryService::CatalogueFormOfPath(const std::string& fullPath) const {
    return Files()->RelativePath(fullPath, kStorageDocuments);
}

plat::Task<int> LibraryService::RemoveFileAsync(std::string cataloguePath) {
    auto self = shared_from_this();
    std::string name = FileNameWithoutExtension(cataloguePath);
    auto find = m_database->FindFileByTextAAsync(name);
    std::optional<FileInfo> row = co_await std::move(find);
    if (!row) co_return 0;
    // The kind is tested too, since a cached book can have the same relative path under its own
    // root. A row with no `FilePath` compares unequal to any text and so is kept.
    if (row->StorageKind != kStorageDocuments || row->FilePath != cataloguePath) {
        plat::Log("library: \"" + cataloguePath + "\" is not removed: the library's book \"" + name +
                  "\" is another file (" + row->FilePath.value_or("") + ")");
        co_return 0;
    }
    auto remove = DeleteBookAsync(std::move(name));
    co_return co_await std::move(remove);
}

// Books are checked one after another, so their saves do not overlap. A book deleted meanwhile is
// simply not found and is passed over. `rows` still holds the old states, which is why the reply
// reads the catalogue again.
plat::Task<void> LibraryService::RefreshLibraryAsync() {
    auto self = shared_from_this();
    auto all = m_database->GetAllFilesAsync();
    std::vector<FileInfo> rows = co_await std::move(all);
    for (const FileInfo& row : rows) {
        // A row without a name cannot be found again by it; its state stays.
        if (!row.BookName) continue;
        auto refresh = RefreshStateAsync(*row.BookName);
        co_await std::move(refresh);
    }
    auto reply = ReplyAllFiles();
    co_await std::move(reply);
}

plat::Task<std::vector<BookRecord>> LibraryService::BookRecordsAsync() {
    auto self = shared_from_this();
    auto all = m_database->GetAllFilesAsync();
    std::vector<FileInfo> rows = co_await std::move(all);
    std::vector<BookRecord> books;
    books.reserve(rows.size());
    for (FileInfo& row : rows) {
        books.push_back(BookRecord{std::move(row.BookName), std::move(row.FilePath), std::move(row.CoverPath),
                                   row.StorageKind, row.State});
    }
    co_return books;
}

plat::Task<void> LibraryService::ReplyAllFiles() {
    auto self = shared_from_this();
    auto all = m_database->GetAllFilesAsync();
    std::vector<FileInfo> list = co_await std::move(all);
    // The list goes out before the progress notices, so that the page is told of the books before
    // it hears how far they are read.
    m_replies->Raise(BridgeCommandNames::BuildCall8(list));
    // Then how far each book that was read is read, as its reading screen
    // told it when it closed: the page shows it under the book after a
    // restart too.
    for (const FileInfo& row : list) {
        if (!row.BookName) continue;
        auto lookup = m_database->FindNumbersAsync(row.FileID);
        std::optional<FileNumbers> numbers = co_await std::move(lookup);
        // `Decimal3` is where `SaveReadingPosition` keeps the percent. A book without stored
        // numbers gets no notice.
        if (numbers) m_replies->Raise(ProgressNotice(*row.BookName, numbers->Decimal3));
    }
}

plat::Task<void> LibraryService::ReplyFile(std::string name) {
    auto self = shared_from_this();
    auto find = m_database->FindFileByTextAAsync(name);
    std::optional<FileInfo> row = co_await std::move(find);
    m_replies->Raise(BridgeCommandNames::BuildCall7(row));
}

plat::Task<void> LibraryService::ReplyFileStatus(std::string name) {
    auto self = shared_from_this();
    auto find = m_database->FindFileByTextAAsync(name);
    std::optional<FileInfo> row = co_await std::move(find);
    // The name is passed beside the row because the row may be empty, and the answer must still
    // say which book it is about.
    m_replies->Raise(BridgeCommandNames::BuildCall10(name, row));
}

// Numbers are kept by `FileID`, so the row is needed first. A book that is not catalogued and one
// without numbers both reach the page as empty numbers under the asked name.
plat::Task<void> LibraryService::ReplyNumbers(std::string name) {
    auto self = shared_from_this();
    auto find = m_database->FindFileByTextAAsync(name);
    std::optional<FileInfo> row = co_await std::move(find);
    std::optional<FileNumbers> numbers;
    if (row) {
        auto lookup = m_database->FindNumbersAsync(row->FileID);
        numbers = co_await std::move(lookup);
    }
    m_replies->Raise(BridgeCommandNames::BuildCall9(name, numbers));
}

// Shortens the name in the same way as `StoreNumbersAsync`, so that a path used for saving finds
// the same book again. If one of the two changes, the other must follow.
plat::Task<std::optional<FileNumbers>> LibraryService::GetNumbersAsync(std::string name) {
    auto self = shared_from_this();
    auto find = m_database->FindFileByTextAAsync(FileNameWithoutExtension(name));
    std::optional<FileInfo> row = co_await std::move(find);
    if (!row) co_return std::nullopt;
    auto lookup = m_database->FindNumbersAsync(row->FileID);
    co_return co_await std::move(lookup);
}

plat::Task<int> LibraryService::SaveReadingPosition(std::string path, bool reflow, int32_t element,
                                                    int32_t paragraph, int32_t page, plat::Date time, double value1,
                                                    double value2, float percent) {
    auto self = shared_from_this();
    // The two doubles are narrowed to float here, so a value may come back slightly rounded. With
    // `reflow` true, element 12, paragraph 3 and page 0, the numbers stored are 1, 12, 3 and 0.
    auto store = StoreNumbersAsync(std::move(path), reflow ? 1 : 0, element, paragraph, page,
                                   static_cast<float>(value1), static_cast<float>(value2), time, percent);
    co_return co_await std::move(store);
}

plat::Task<std::optional<StoredPosition>> LibraryService::GetReadingPosition(std::string path) {
    auto self = shared_from_this();
    auto lookup = GetNumbersAsync(std::move(path));
    std::optional<FileNumbers> numbers = co_await std::move(lookup);
    if (!numbers) co_return std::nullopt;
    // The reverse of the mapping in `SaveReadingPosition`; change both together. `Decimal2` and
    // `Stamp` are stored but not handed back.
    StoredPosition position;
    position.Strategy = numbers->Number1;
    position.Element = numbers->Number2;
    position.Paragraph = numbers->Number3;
    position.Page = numbers->Number4;
    position.Value = numbers->Decimal1;
    position.Percent = numbers->Decimal3;
    co_return position;
}

plat::Task<std::pair<std::string, std::string>> LibraryService::ServerAndIdentity() {
    auto self = shared_from_this();
    std::string server(DefaultServerAddress);
    std::string identity(DefaultIdentity);
    auto settings = m_database->GetSettingsAsync();
    std::optional<SettingsRow> row = co_await std::move(settings);
    // A settings row replaces both defaults, even where its texts are unset: a row without `Text2`
    // gives an empty server, not the default one.
    if (row) {
        server = row->Text2.value_or(std::string());
        identity = row->Text1.value_or(std::string());
    }
    // https, or http to this machine; empty otherwise, and nothing is sent.
    server = ServerApiClient::UsableAddress(server);
    co_return std::make_pair(std::move(server), std::move(identity));
}

plat::Task<void> LibraryService::SendReport(std::string text, int32_t a, double b, int32_t c, int32_t d) {
    auto self = shared_from_this();
    try {
        auto where = ServerAndIdentity();
        auto [server, identity] = co_await std::move(where);
        // An empty address is the agreed sign for no usable server, so this stops before a URL is
        // built.
        if (server.empty()) co_return;
        // The order of the values must match the placeholders {0} to {6}. The server goes in
        // unencoded, since it is the start of the URL; the two texts are encoded one by one, so an
        // '&' in them cannot begin a new parameter.
        std::string url = FillLibraryUrl(
            ReportUrlFormat, {server, plat::net::percentEncode(identity), plat::net::percentEncode(text),
                              LibraryIntegerText(a), LibraryDecimalText(b), LibraryIntegerText(c), LibraryIntegerText(d)});
        auto get = ServerTransport::GetTextAsync(std::move(url));
        co_await std::move(get);
    } catch (...) {
        // A report that cannot be sent is dropped.
    }
}

plat::Task<std::optional<DataRecord2>> LibraryService::QueryServerValuesAsync(std::string text) {
    auto self = shared_from_this();
    try {
        std::string key = FileNameWithoutExtension(text);
        // Text such as "books/" or ".epub" leaves no name to ask for, so no request is made.
        if (key.empty()) co_return std::nullopt;
        auto where = ServerAndIdentity();
        auto [server, identity] = co_await std::move(where);
        if (server.empty()) co_return std::nullopt;
        std::string url = FillLibraryUrl(ValuesUrlFormat,
                                         {server, plat::net::percentEncode(identity), plat::net::percentEncode(key)});
        auto get = ServerTransport::GetTextAsync(std::move(url));
        std::string answer = co_await std::move(get);
        co_return ReadServerValues(answer);
    } catch (...) {
        co_return std::nullopt;
    }
}

// For {"Number1": "3", "Decimal1": 0.5} the quotes become blanks, the braces are cut off and the
// entries are split at the comma. The result is 3, 0, 0 and 0.5, the two missing values counting
// as 0.
std::optional<DataRecord2> LibraryService::ReadServerValues(std::string_view answer) {
    // A copy, because quotes are overwritten in it. The views below point into this string, so it
    // must not change or move while they are in use.
    std::string text(answer);
    for (char& c : text) {
        if (c == '"') c = ' ';
    }
    std::string_view body = TrimLibraryBlanks(text);
    if (body.empty() || body == NoResultText) return std::nullopt;
    if (body.front() == '{') body.remove_prefix(1);
    if (!body.empty() && body.back() == '}') body.remove_suffix(1);

    std::optional<std::string_view> values[4];
    const std::string_view keys[4] = {ValueKey1, ValueKey2, ValueKey3, ValueKey4};
    while (!body.empty()) {
        size_t end = body.find_first_of(",\n");
        std::string_view entry = body.substr(0, end);
        // For the last entry there is no separator, and the whole rest is removed, which ends the
        // loop. Otherwise the separator goes with its entry, so each round makes progress even on
        // empty entries.
        body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
        size_t colon = entry.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view key = TrimLibraryBlanks(entry.substr(0, colon));
        for (int k = 0; k < 4; ++k) {
            // Keys must match exactly, including case, and the first entry of a key wins; unknown
            // keys are passed over. The split is at the first colon, so "Number1: 3:4" has the
            // value "3:4", which is not a number and counts as 0.
            if (key == keys[k] && !values[k]) values[k] = TrimLibraryBlanks(entry.substr(colon + 1));
        }
    }
    DataRecord2 record;
    record.Number1 = values[0] ? LibraryParsedOrZero<int32_t>(*values[0]) : 0;
    record.Number2 = values[1] ? LibraryParsedOrZero<int32_t>(*values[1]) : 0;
    record.Number3 = values[2] ? LibraryParsedOrZero<int32_t>(*values[2]) : 0;
    record.Decimal1 = values[3] ? LibraryParsedOrZero<float>(*values[3]) : 0.0f;
    // A first value of 0 stands for a missing, unreadable or truly zero one alike. The marker is
    // looked for in the whole text, not just in the values, so an answer with good numbers is
    // still refused if it occurs anywhere.
    if (record.Number1 == 0 || text.find(ResultMarker) != std::string::npos) return std::nullopt;
    return record;
}

// The folder part is cut off first, so a dot in a folder name does not count: "v1.2/book" gives
// "book". A name that starts with its only dot, such as ".epub", gives an empty string.
std::string LibraryService::FileNameWithoutExtension(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

}  // namespace app
