// CMKTXTCatalog: the table of contents of a plain-text book, found by
// scanning the file line by line for Chinese chapter headings (第, a numeral,
// a unit word such as 章 or 回, then an optional title). Each heading becomes
// an entry {"title": the trimmed line, "hasChild": NO, "page": the file
// offset of the line's first byte}, in file order.
//
// The outline is stored as a property list "<directoryOfCatalog>/<file
// name>.plist", so that later openings load it instead of scanning; books of
// one file name share it. A scan that finds no heading removes the stored
// file; a scan stopped through the stop flag stores nothing.
//
// The scan runs on the engine's outline thread with positioned reads of its
// own; it reports progress every 20 accepted lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engines/base/CMKDocCatalog.h"
#include "core/Files.h"

class CMKTXTCatalog : public CMKDocCatalog {
public:
    // Lines longer than this many bytes (line feed included) are never
    // headings.
    static constexpr int64_t kLineChunk = 998;
    // Accepted lines between two progress reports.
    static constexpr int32_t kProgressLines = 20;

    CMKTXTCatalog(const plat::Str& path, int32_t coding);
    ~CMKTXTCatalog() override;

    // The stored outline when there is one, else a scan's.
    std::shared_ptr<plat::Array> getOutline() override;
    // Whether the stored outline exists.
    bool didGeneratingCatalog() override;
    bool hasGeneratedOutlines(const plat::Str& path) const;
    // Reads the stored outline into the entries (replacing them); false when
    // there is none or it does not read as an array.
    bool loadOutlineWithCoding(const plat::Str& path, int32_t coding);
    bool loadOutlineData(const plat::Str& path);
    // Writes the entries atomically over the stored outline.
    bool saveOutlineDataWithData(const plat::Str& path, const std::shared_ptr<plat::Array>& entries);
    // Empties the entries and removes the stored outline.
    void deleteOutline(const plat::Str& path);
    // Scans the file; the entries are published when it ends.
    void analyseCatalogFromFile(const plat::Str& path);
    // The title of the last heading at or before the offset; none before
    // the first.
    std::optional<plat::Str> getCatalogTextByPageIndex(int64_t offset) const;

    // The stored outline's path, empty without a folder.
    plat::Str outlinePath(const plat::Str& path) const;
    // A decoded line as the scan accepts it: 3 to 49 UTF-16 units before
    // trimming, then tab, line feed, carriage return, space and U+3000
    // trimmed from both ends; nullopt when refused or nothing is left.
    static std::optional<plat::Str> formatLineText(const plat::Str& line);
    // Whether a trimmed line is a chapter heading.
    static bool analyseLineText(std::u16string_view line);
    static bool isBlankCharEx(char16_t c);
    static bool isNumberChar(char16_t c);
    static bool isFirstChar(char16_t c);
    static bool isLastChar(char16_t c);

    int32_t textCoding() const { return textCoding_; }

private:
    plat::Str filePath_;
    int32_t textCoding_;
    int64_t fileStartPos_;
};
