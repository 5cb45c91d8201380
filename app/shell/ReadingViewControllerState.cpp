// The reading screen's reading state: restored after an open, saved when the
// screen goes, and the book closed.
//
// Two things are kept about a book: the library's position (its numbers in
// the catalogue, LibraryService::SaveReadingPosition) and the reading record
// (ReadingRecords.h: the position as texts and the bookmarks). The restore
// goes to the library's position, and offers the reader the record's when
// the two differ; it offers the record's bookmarks when they differ from
// the book's own. Closing saves both and lets the scene go.
#include "shell/ReadingViewController.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <system_error>
#include <utility>

#include "core/Device.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "core/Text.h"
#include "shared/LibraryNotices.h"
#include "shared/LibraryService.h"
#include "shared/ReadingMessages.h"
#include "shared/ReadingRecords.h"
#include "shell/BookType.h"
#include "shell/DeviceInfoService.h"
#include "shell/NativeKeys.h"
#include "shell/NativeValueConverter.h"
#include "tk/Alert.h"
#include "tk/Application.h"
#include "tk/MessageCentre.h"
#include "tk/Page.h"
#include "ui/View.h"

namespace app::shell {

using plat::tk::MessageCentre;

namespace {

// The alerts: titled as a chapter without a title is shown.
constexpr char kStateAlertTitle[] = "-";
constexpr char kGotoRecordMessage[] = "You last read this book on page {0}. Go back there?";
constexpr char kGotoRecordAccept[] = "Go there";
constexpr char kGotoRecordCancel[] = "Stay here";
constexpr char kBookmarksMessage[] = "The bookmarks kept for this book differ from the book's own. Use the kept ones?";
constexpr char kBookmarksAccept[] = "Use kept bookmarks";
constexpr char kBookmarksCancel[] = "Keep the book's";
// A bookmark's time as its record keeps it.
constexpr char kBookmarkTimeFormat[] = "yyyy-MM-dd HH:mm:ss";
// The bookmark entry's key for its row in the book's store: -1 asks the
// store for a new row.
constexpr char kBookmarkRowKey[] = "annID";
constexpr int32_t kDruxDocumentType = 0;

std::string PositionKey(const plat::Str& key) { return plat::str::toUtf8(key); }

plat::Rect StateScreenBounds() {
    const plat::Size screen = plat::Device::profile().screen;
    return plat::Rect(0, 0, screen.width, screen.height);
}

// The position dictionary's numbers and texts: a missing key, and a value
// of a kind that is not a number, give 0 or the empty text.
int32_t IntegerAt(const plat::Dict& position, const std::string& key) {
    try {
        return NativeValueConverter::ToInt(position.get(key));
    } catch (const std::exception&) {
        return 0;
    }
}

double DoubleAt(const plat::Dict& position, const std::string& key) {
    try {
        return NativeValueConverter::ToDouble(position.get(key));
    } catch (const std::exception&) {
        return 0;
    }
}

std::string TextAt(const plat::Dict& position, const std::string& key) {
    try {
        return NativeValueConverter::ToText(position.get(key));
    } catch (const std::exception&) {
        return std::string();
    }
}

// A percent handed to the book and told to the home page: one that is not a
// number (a damaged record or stored position) reads as 0, one outside 0 to
// 1 as the nearer end.
double BoundedPercent(double percent) {
    if (!std::isfinite(percent) || percent < 0) return 0;
    return percent > 1 ? 1 : percent;
}

// A record's integer text; 0 for a text that is not one.
int32_t IntegerOfText(const std::string& text) {
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

double DoubleOfText(const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

std::string IntegerText(int32_t value) {
    char buffer[16];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::string DoubleText(double value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

// The record's percent when the reader goes back to the record's page: a
// record without one takes the library's percent scaled to the record's
// page, in single precision; a library page of 0 leaves the record's.
float RecordPercent(int32_t recordPage, double recordPercent, const StoredPosition& stored) {
    if (recordPercent > 0) return static_cast<float>(recordPercent);
    if (stored.Page <= 0) return static_cast<float>(recordPercent);
    return static_cast<float>(recordPage) * stored.Percent / static_cast<float>(stored.Page);
}

// The bookmark records of the scene's bookmarks, in order.
std::vector<BookmarkRecord> BookmarkRecordsOf(const std::shared_ptr<plat::Array>& bookMarks) {
    std::vector<BookmarkRecord> records;
    if (!bookMarks) return records;
    const plat::DateFormat format(kBookmarkTimeFormat);
    for (const plat::Value& entry : bookMarks->items()) {
        std::shared_ptr<plat::Dict> bookMark = entry.dict();
        if (!bookMark) continue;
        BookmarkRecord record;
        record.Title = TextAt(*bookMark, DeviceInfoService::TextKey(FixedText::BookMarkTitle));
        record.Page = TextAt(*bookMark, DeviceInfoService::TextKey(FixedText::BookMarkPageNo));
        record.Paragraph = TextAt(*bookMark, DeviceInfoService::TextKey(FixedText::BookMarkParaIndex));
        record.Element = TextAt(*bookMark, DeviceInfoService::TextKey(FixedText::BookMarkElemIndex));
        const plat::Value date = bookMark->get(DeviceInfoService::TextKey(FixedText::BookMarkDate));
        // Only a date has a time; anything else under the key is none.
        if (date.kind() == plat::Value::Kind::Date) record.Time = format.format(date.toDate());
        records.push_back(std::move(record));
    }
    return records;
}

// The scene's bookmark entries of the records: the indexes as numbers, as
// the book's store compares them.
std::shared_ptr<plat::Array> BookmarkEntriesOf(const std::vector<BookmarkRecord>& records) {
    auto entries = plat::Array::make();
    const plat::DateFormat format(kBookmarkTimeFormat);
    for (const BookmarkRecord& record : records) {
        auto entry = plat::Dict::make();
        entry->set(kBookmarkRowKey, int64_t{-1});
        entry->set(DeviceInfoService::TextKey(FixedText::BookMarkTitle), plat::str::fromUtf8(record.Title));
        entry->set(DeviceInfoService::TextKey(FixedText::BookMarkPageNo), int64_t{IntegerOfText(record.Page)});
        entry->set(DeviceInfoService::TextKey(FixedText::BookMarkParaIndex), int64_t{IntegerOfText(record.Paragraph)});
        entry->set(DeviceInfoService::TextKey(FixedText::BookMarkElemIndex), int64_t{IntegerOfText(record.Element)});
        if (std::optional<plat::Date> date = format.parse(record.Time))
            entry->set(DeviceInfoService::TextKey(FixedText::BookMarkDate), *date);
        entries->push(plat::Value(entry));
    }
    return entries;
}

// Asks the reader on the application's main page (over the key window when
// there is none); true when he accepts. `shown` is the alert while it is
// open.
plat::Task<bool> AskReader(std::string message, std::string accept, std::string cancel,
                           std::weak_ptr<plat::tk::Alert>* shown) {
    const plat::Str title = plat::str::fromUtf8(kStateAlertTitle);
    std::shared_ptr<plat::tk::Application> application = plat::tk::Application::Current();
    std::shared_ptr<plat::tk::Page> page = application ? application->MainPage() : nullptr;
    auto answer = page ? page->DisplayAlert(title, plat::str::fromUtf8(message), plat::str::fromUtf8(accept),
                                            plat::str::fromUtf8(cancel))
                       : plat::tk::Alert::Show(title, plat::str::fromUtf8(message), plat::str::fromUtf8(accept),
                                               plat::str::fromUtf8(cancel));
    *shown = plat::tk::Alert::front();
    const bool accepted = co_await std::move(answer);
    shown->reset();
    co_return accepted;
}

std::string GotoRecordMessage(int32_t page) {
    std::string message = kGotoRecordMessage;
    message.replace(message.find("{0}"), 3, IntegerText(page));
    return message;
}

}  // namespace

// ---- Restoring ------------------------------------------------------------------------------------

plat::Task<void> ReadingViewController::RestoreReadingState() {
    // The screen may be let go while the restore waits: it holds itself.
    auto self = std::static_pointer_cast<ReadingViewController>(shared_from_this());
    NativeKeys::EnsureKeys();
    const int32_t type = BookTypeFromExtension(path_);
    restoring_ = true;

    ReadingRecordService records;
    std::optional<ReadingRecord> record;
    try {
        auto lookup = records.GetRecord(path_);
        record = co_await std::move(lookup);
    } catch (const std::exception& failure) {
        plat::Log(std::string("reading screen: the reading record was not read: ") + failure.what());
    }

    if (scene_ && record && !record->Bookmarks().empty()) {
        std::vector<BookmarkRecord> current = BookmarkRecordsOf(scene_->getBookMarks());
        auto sync = SyncBookmarks(record->Bookmarks(), std::move(current));
        co_await std::move(sync);
    }

    const bool usable = record && !record->Position().Page.empty() && !record->Position().Percent.empty();
    if (scene_ && usable) {
        const PositionRecord& kept = record->Position();
        const int32_t recordPage = IntegerOfText(kept.Page);
        const int32_t recordPara = IntegerOfText(kept.Paragraph);
        const int32_t recordElem = IntegerOfText(kept.Element);
        const double recordPercent = BoundedPercent(DoubleOfText(kept.Percent));

        std::optional<StoredPosition> library;
        try {
            auto stored = LibraryService::Instance()->GetReadingPosition(path_);
            library = co_await std::move(stored);
        } catch (const std::exception& failure) {
            // Read as a book the library keeps no position of.
            plat::Log(std::string("reading screen: the library's position was not read: ") + failure.what());
        }
        if (!scene_) {
            // Closed while the library answered.
        } else if (library) {
            int32_t page = library->Page;
            int32_t para = library->Paragraph;
            int32_t elem = library->Element;
            double percent = library->Percent;
            const bool reflow = library->Strategy == ReflowStrategy;
            const bool differs = recordPage != library->Page ||
                                 (reflow && ((recordPara != 0 && recordPara != library->Paragraph) ||
                                             (recordElem != 0 && recordElem != library->Element)));
            bool accepted = false;
            if (differs) {
                auto ask =
                    AskReader(GotoRecordMessage(recordPage), kGotoRecordAccept, kGotoRecordCancel, &restoreAlert_);
                accepted = co_await std::move(ask);
            }
            if (accepted) {
                page = recordPage;
                para = recordPara;
                elem = recordElem;
                percent = RecordPercent(recordPage, recordPercent, *library);
            }
            percent = BoundedPercent(percent);
            if (scene_) {
                auto position = plat::Dict::make();
                position->set(PositionKey(NativeKeys::Elem()), int64_t{elem});
                position->set(PositionKey(NativeKeys::Para()), int64_t{para});
                position->set(PositionKey(NativeKeys::Page()), int64_t{page});
                position->set(PositionKey(NativeKeys::Percent()), percent);
                position->set(PositionKey(NativeKeys::TotalNumber()), static_cast<double>(library->Value));
                if (type == kDruxDocumentType) scene_->setDocStrategy(library->Strategy);
                if (auto sdkView = scene_->getOrvelKitView(); sdkView && sdkView->handle()) {
                    sdkView->handle()->setBackgroundColor(SceneViewColor());
                    sdkView->handle()->setAlpha(1.0);
                }
                scene_->setOrvelKitViewFrame(StateScreenBounds());
                scene_->gotoPosition(position);
                UpdateProgress(position);
            }
        } else if (type == kDruxDocumentType) {
            scene_->setDocStrategy(0);
            bool accepted = false;
            if (recordPage != 1) {
                auto ask =
                    AskReader(GotoRecordMessage(recordPage), kGotoRecordAccept, kGotoRecordCancel, &restoreAlert_);
                accepted = co_await std::move(ask);
            }
            if (accepted && scene_) {
                auto position = plat::Dict::make();
                position->set(PositionKey(NativeKeys::Page()), int64_t{recordPage});
                position->set(PositionKey(NativeKeys::Percent()), recordPercent);
                position->set(PositionKey(NativeKeys::Para()), int64_t{recordPara});
                position->set(PositionKey(NativeKeys::Elem()), int64_t{recordElem});
                scene_->gotoPosition(position);
                UpdateProgress(position);
            }
        }
    } else if (scene_ && type == kDruxDocumentType) {
        scene_->setDocStrategy(0);
    }

    restoring_ = false;
    if (busyIndicator_) busyIndicator_->stopAnimating();
    if (!scene_) co_return;
    scene_->updateView();
    MessageCentre::Send<ReadingScreenSender, int32_t>(*this, StrategyMessage,
                                                      scene_->getDocStrategy() == ReflowStrategy ? 1 : 0);
    MessageCentre::Send<ReadingScreenSender, bool>(*this, StrategySwitchableMessage, scene_->canSwitchStrategy());
}

bool ReadingViewController::BookmarksEqual(const std::vector<BookmarkRecord>& stored,
                                           const std::vector<BookmarkRecord>& current) {
    return BookmarkRecordComparer().Equals(stored, current);
}

plat::Task<void> ReadingViewController::SyncBookmarks(std::vector<BookmarkRecord> stored,
                                                      std::vector<BookmarkRecord> current) {
    auto self = std::static_pointer_cast<ReadingViewController>(shared_from_this());
    if (BookmarksEqual(stored, current)) co_return;
    auto ask = AskReader(kBookmarksMessage, kBookmarksAccept, kBookmarksCancel, &restoreAlert_);
    const bool accepted = co_await std::move(ask);
    // Declined, the book keeps its own bookmarks.
    if (!accepted || !scene_) co_return;
    scene_->writeBookMarks(BookmarkEntriesOf(stored));
    PostBookmarksChanged();
}

// ---- Saving and closing -----------------------------------------------------------------------------

plat::Task<bool> ReadingViewController::SaveReadingState() {
    auto self = std::static_pointer_cast<ReadingViewController>(shared_from_this());
    if (!scene_) co_return false;
    NativeKeys::EnsureKeys();
    const bool reflow = scene_->getDocStrategy() == ReflowStrategy;
    auto position = plat::Dict::make();
    scene_->getCurrentPosition(position);
    const int32_t elem = IntegerAt(*position, PositionKey(NativeKeys::Elem()));
    const int32_t para = IntegerAt(*position, PositionKey(NativeKeys::Para()));
    const int32_t page = IntegerAt(*position, PositionKey(NativeKeys::Page()));
    const double value1 = DoubleAt(*position, PositionKey(NativeKeys::TotalNumber()));
    const double value2 = DoubleAt(*position, PositionKey(NativeKeys::CurrentPageNumber()));
    const double percent = DoubleAt(*position, PositionKey(NativeKeys::Percent()));
    // Everything is read from the scene before the first wait: the scene
    // may go while the library saves.
    std::vector<BookmarkRecord> bookmarks = BookmarkRecordsOf(scene_->getBookMarks());
    PositionRecord kept{IntegerText(page), DoubleText(percent), IntegerText(para), IntegerText(elem)};

    auto savePosition = LibraryService::Instance()->SaveReadingPosition(
        path_, reflow, elem, para, page, plat::Date::now(), value1, value2, static_cast<float>(percent));
    co_await std::move(savePosition);

    ReadingRecordService records;
    auto keyOf = records.GetRecordKey(path_);
    std::string key = co_await std::move(keyOf);
    auto saveRecord = records.SaveRecord(ReadingRecord(std::move(key), std::move(kept), std::move(bookmarks)));
    co_return co_await std::move(saveRecord);
}

plat::Task<void> ReadingViewController::CloseBook() {
    auto self = std::static_pointer_cast<ReadingViewController>(shared_from_this());
    if (!scene_) {
        Unsubscribe();
        co_return;
    }
    if (restoring_) {
        // Closed before the restore reached the kept position: the book
        // still stands where it opened, which must not replace what is
        // kept, and the question goes with the screen.
        if (auto question = restoreAlert_.lock()) question->answer(false);
    } else {
        PublishProgress();
        try {
            auto save = SaveReadingState();
            co_await std::move(save);
        } catch (const std::exception& failure) {
            // The book closes all the same; what could not be saved is lost.
            plat::Log(std::string("reading screen: the reading state was not saved: ") + failure.what());
        }
    }
    RecordClosing();
    DestroyScene();
    Unsubscribe();
}

void ReadingViewController::RecordClosing() {
    fileRecord_.ClosedAt = TimeText();
    if (scene_) fileRecord_.IsReflow = FileRecord::FlagText(scene_->getDocStrategy() != 0);
    FileRecord record;
    record.Path = fileRecord_.Path;
    record.Password = fileRecord_.Password.clone();
    record.IsReflow = fileRecord_.IsReflow;
    record.OpenedAt = fileRecord_.OpenedAt;
    record.ClosedAt = fileRecord_.ClosedAt;
    record.IsProtected = fileRecord_.IsProtected;
    plat::detach(RecordStore().SaveFileRecordAsync(std::move(record)));
}

void ReadingViewController::PublishProgress() {
    if (!scene_) return;
    NativeKeys::EnsureKeys();
    auto position = plat::Dict::make();
    scene_->getCurrentPosition(position);
    const auto percent = static_cast<float>(DoubleAt(*position, PositionKey(NativeKeys::Percent())));
    SendProgressNotice(ProgressNotice(LibraryService::FileNameWithoutExtension(path_), percent));
}

}  // namespace app::shell
