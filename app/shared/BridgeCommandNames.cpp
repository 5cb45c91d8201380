// The call builders.
#include "shared/BridgeCommandNames.h"

#include <cmath>

#include "shared/BridgeNames.h"
#include "shared/NumberText.h"
#include "shared/PlatformServices.h"
#include "tk/ServiceLocator.h"

namespace app {

namespace {

// Turns the application's values into ScriptCall objects, each naming one page function and
// carrying its arguments as plat::Value. The helpers here decide what counts as missing, and the
// builders combine them with a function name from BridgeNames.h. Nothing is sent from here: the
// caller hands the finished call on, as the handlers do with ScriptReplyChannel. The builders keep
// no state between calls, so they need no order; covers alone depend on something outside the
// arguments, the registered FileService.
plat::Value TextOrMissing(const OptText& text) {
    if (!text || text->empty()) return BridgeCommandNames::MissingValueText();
    return plat::Value::fromUtf8(*text);
}

// JSON has no form for NaN or infinity, so such a number becomes null here.
plat::Value NumberValue(double number) {
    return std::isfinite(number) ? plat::Value(number) : BridgeCommandNames::MissingValueText();
}

// Plain widening of 0.1f gives 0.10000000149011612, so a float goes through FloatAsShortestDouble
// before it becomes a double value.
plat::Value DecimalValue(float number) { return NumberValue(FloatAsShortestDouble(number)); }

// Selects the conversion in CoverValue: List takes ConvertForPage, Book takes
// ConvertLocationForPage.
enum class CoverUse { List, Book };

// The cover value of a stored cover location: resolved to a path, then
// converted for the page the way the list or the single book shows it.
plat::Value CoverValue(const OptText& coverPath, CoverUse use) {
    if (!coverPath || coverPath->empty()) return BridgeCommandNames::MissingValueText();
    auto files = plat::tk::ServiceLocator::get<FileService>();
    if (!files) return BridgeCommandNames::MissingValueText();
    std::string location = files->ResolvePath(*coverPath);
    std::string value = use == CoverUse::List ? files->ConvertForPage(location) : files->ConvertLocationForPage(location);
    // A conversion that yields an empty text also counts as a missing cover.
    return TextOrMissing(value);
}

ScriptCall Call(const char* function, std::vector<plat::Value> args = {}) { return ScriptCall{function, std::move(args)}; }

}  // namespace

ScriptCall BridgeCommandNames::BuildCall5() { return Call(bridge::kAnswer5); }

ScriptCall BridgeCommandNames::BuildCall6(const std::optional<TransferProgress>& progress) {
    // Without progress the page gets one null instead of three arguments. A download without a
    // name also starts with null, but still brings its fraction and finished flag.
    if (!progress) return Call(bridge::kOnTransferProgress, {MissingValueText()});
    return Call(bridge::kOnTransferProgress,
                {TextOrMissing(progress->Name), DecimalValue(progress->Fraction()), plat::Value(progress->Finished)});
}

ScriptCall BridgeCommandNames::BuildCall7(const std::optional<FileInfo>& file) {
    if (!file) return Call(bridge::kOnBook, {MissingValueText()});
    return Call(bridge::kOnBook, {TextOrMissing(file->BookName), TextOrMissing(file->InfoText1),
                                  TextOrMissing(file->InfoText2), TextOrMissing(file->InfoText3),
                                  plat::Value(file->InfoTime), plat::Value(file->AddedTime),
                                  CoverValue(file->CoverPath, CoverUse::Book)});
}

// Sends the books by column: entry i of every column belongs to files[i]. Two books give eight
// arguments, the count 2 and seven arrays of two entries. An empty list gives the count 0 and
// seven empty arrays.
ScriptCall BridgeCommandNames::BuildCall8(const std::vector<FileInfo>& files) {
    // Must equal the number of pushes in the loop below; a new column also changes what the page
    // function receives.
    constexpr int kColumns = 7;
    std::shared_ptr<plat::Array> columns[kColumns];
    // Each column needs an array of its own, as the entries are pushed through these pointers.
    for (auto& column : columns) column = plat::Array::make();
    for (const FileInfo& f : files) {
        // A missing value is pushed as null, not left out, because skipping it would shift the
        // later books of that column.
        columns[0]->push(TextOrMissing(f.BookName));
        columns[1]->push(TextOrMissing(f.InfoText1));
        columns[2]->push(TextOrMissing(f.InfoText2));
        columns[3]->push(TextOrMissing(f.InfoText3));
        columns[4]->push(plat::Value(f.InfoTime));
        columns[5]->push(plat::Value(f.AddedTime));
        columns[6]->push(CoverValue(f.CoverPath, CoverUse::List));
    }
    std::vector<plat::Value> args;
    args.reserve(1 + kColumns);
    args.emplace_back(static_cast<int64_t>(files.size()));
    for (auto& column : columns) args.emplace_back(std::move(column));
    return Call(bridge::kOnBookList, std::move(args));
}

// A single null says there is no list at all, which the page can tell from the count 0 of an empty
// list.
ScriptCall BridgeCommandNames::BuildCall8(std::nullopt_t) { return Call(bridge::kOnBookList, {MissingValueText()}); }

// The name goes as it is, so an empty one arrives as an empty string; only absent numbers or a
// decimal that is not finite become null.
ScriptCall BridgeCommandNames::BuildCall9(std::string_view name, const std::optional<FileNumbers>& numbers) {
    return Call(bridge::kOnBookNumbers, {plat::Value::fromUtf8(name),
                                         numbers ? DecimalValue(numbers->Decimal3) : MissingValueText()});
}

ScriptCall BridgeCommandNames::BuildCall10(std::string_view name, const std::optional<FileInfo>& file) {
    return Call(bridge::kOnBookStatus,
                {plat::Value::fromUtf8(name), file ? plat::Value(file->State) : MissingValueText()});
}

ScriptCall BridgeCommandNames::BuildCall11(const OptText& text) {
    return Call(bridge::kOnCommandUnavailable, {TextOrMissing(text)});
}

ScriptCall BridgeCommandNames::BuildCall12(bool value) { return Call(bridge::kOnWifiStatus, {plat::Value(value)}); }

ScriptCall BridgeCommandNames::BuildCall13() { return Call(bridge::kOnServiceValue); }

ScriptCall BridgeCommandNames::BuildCall14(const OptText& text) { return Call(bridge::kOnFilePicked, {TextOrMissing(text)}); }

ScriptCall BridgeCommandNames::BuildCall15(const OptText& text) { return Call(bridge::kAnswer15, {TextOrMissing(text)}); }

// The two arguments go missing independently: an empty text with the number 2 arrives as null and
// 2.
ScriptCall BridgeCommandNames::BuildCall16(const OptText& text, double number) {
    return Call(bridge::kAnswer16, {TextOrMissing(text), NumberValue(number)});
}

ScriptCall BridgeCommandNames::BuildCall17() { return Call(bridge::kAnswer17); }

ScriptCall BridgeCommandNames::BuildCall18() { return Call(bridge::kAnswer18); }

ScriptCall BridgeCommandNames::BuildCall19(double number) { return Call(bridge::kOnServiceNumber, {NumberValue(number)}); }

ScriptCall BridgeCommandNames::BuildCall20() { return Call(bridge::kAnswer20); }

ScriptCall BridgeCommandNames::BuildCall21(const plat::Value& value) { return Call(bridge::kAnswer21, {value}); }

ScriptCall BridgeCommandNames::BuildCall22(std::string_view commandName, std::string_view message) {
    return Call(bridge::kOnCommandError, {plat::Value::fromUtf8(commandName), plat::Value::fromUtf8(message)});
}

}  // namespace app
