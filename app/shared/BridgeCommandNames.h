// The answers the application sends its web pages: each builder makes the
// call of one page function (BridgeNames.h) with its argument values. Texts,
// numbers, dates (ISO 8601 UTC text) and yes/no go as JSON literals, never
// spliced into script: a book title reaches the page as the same string.
// `MissingValueText` (JSON null) stands for a text that is none or empty and
// for a record that is none; a number that is not finite goes as null too.
//
// Cover values come from the platform's FileService (resolve, then convert
// for the page), looked up at each call; without one a cover is missing.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/Value.h"
#include "shared/CatalogueRecords.h"
#include "shared/ScriptReplyChannel.h"
#include "shared/TransferProgress.h"

namespace app {

class BridgeCommandNames {
public:
    // What stands for a none or empty text and a none record.
    static plat::Value MissingValueText() { return plat::Value(); }

    static ScriptCall BuildCall5();
    // The name, the fraction received and whether the download is finished.
    static ScriptCall BuildCall6(const std::optional<TransferProgress>& progress);
    // One book: name, three information texts, information time, added
    // time, cover.
    static ScriptCall BuildCall7(const std::optional<FileInfo>& file);
    // The list: its count and seven columns (names, three information texts,
    // information times, added times, covers), each a JSON array.
    static ScriptCall BuildCall8(const std::vector<FileInfo>& files);
    static ScriptCall BuildCall8(std::nullopt_t);
    // The name and the numbers' third decimal.
    static ScriptCall BuildCall9(std::string_view name, const std::optional<FileNumbers>& numbers);
    // The name and the book's state.
    static ScriptCall BuildCall10(std::string_view name, const std::optional<FileInfo>& file);
    static ScriptCall BuildCall11(const OptText& text);
    static ScriptCall BuildCall12(bool value);
    static ScriptCall BuildCall13();
    static ScriptCall BuildCall14(const OptText& text);
    static ScriptCall BuildCall15(const OptText& text);
    static ScriptCall BuildCall16(const OptText& text, double number);
    static ScriptCall BuildCall17();
    static ScriptCall BuildCall18();
    static ScriptCall BuildCall19(double number);
    static ScriptCall BuildCall20();
    // The value as it is (no missing check).
    static ScriptCall BuildCall21(const plat::Value& value);
    // The error call: a command name and a message (no missing check).
    static ScriptCall BuildCall22(std::string_view commandName, std::string_view message);
};

}  // namespace app
