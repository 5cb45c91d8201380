// CE2DPageStyleParser, the book's reader of CSS text: linked and imported
// sheets, style elements, the rules the chapter parser makes of style and
// presentational attributes, and the kit's built-in sheet. It keeps no rules
// itself: each rule becomes one sparse EKStyle with its parsed selectors,
// handed to the book's style registry; @font-face rules become font faces
// and @import adds the imported sheet to the book's sheets.
//
// The reader is small and forgiving: it knows no quoted strings while it
// splits the text, ignores priority markers, knows no media queries (an
// @media block is dropped whole) and reads a fixed set of 82 properties.
// Text it cannot use is skipped without a message. It walks the text once,
// and every loop advances through the text, so any input ends.
#pragma once

#include <cstdint>
#include <vector>

#include "epub/css/EKSelector.h"
#include "epub/css/EKStyle.h"
#include "epub/xhtml/KeyOrderings.h"
#include "foundation/UnicodeString.h"

struct EpubPackage;
struct EKResource;
struct EKStyleSheet;
struct EKStyleTables;

// Rules of one text beyond this count are skipped: the cascade orders rules
// of a sheet by a 16-bit index, and a hostile sheet must not cost more time
// than a real one.
inline constexpr int32_t kEKMaxRulesPerSheet = 65536;

// Result codes of Parse besides 0.
enum : int {
    kEKStyleNoTables = 7200,      // the kit's style tables are not built
    kEKStyleNoText = 51023718,    // the text is null or empty
};

// What one Parse reads and where its results go.
struct EKStyleParseInput {
    const wchar_t* text = nullptr;                        // NUL-terminated
    const CUnicodeString* basePath = nullptr;             // references resolve against it
    int64_t sheetKey = 0;                                 // 0 for the built-in sheet
    EKStyleSheet* sheet = nullptr;                        // receives @import's sheets; may be null
    std::vector<EKStyleSheet*>* pendingSheets = nullptr;  // sheets first met by @import; null ignores @import
};

// One declaration of the current rule: ranges into the text, empty until set.
struct EKDeclaration {
    EKCharRange name;
    EKCharRange value;
};

class CE2DPageStyleParser {
public:
    // The context owns the style registry, the resource table and the
    // container the parser consults; it outlives the parser.
    explicit CE2DPageStyleParser(EpubPackage* context);
    virtual ~CE2DPageStyleParser();

    CE2DPageStyleParser(const CE2DPageStyleParser&) = delete;
    CE2DPageStyleParser& operator=(const CE2DPageStyleParser&) = delete;

    // Reads the text to its end: 0 (also when parts were skipped, or an
    // unterminated comment or a rule without its closing brace ended it),
    // 51023718 for a null or empty text, 7200 when the kit is not started.
    int Parse(const EKStyleParseInput& input);

    // The "url(" references of a value, resolved against the base path, with
    // the resource of each that the book has (made with kind when the
    // container holds the file but the table had no record yet). Both lists
    // are emptied first.
    void CollectUrls(EKCharRange value, int32_t kind, std::vector<CUnicodeString>& paths,
                     std::vector<EKResource*>& resources);
    // The selectors of a selector text.
    void ParseSelectors(EKCharRange text, std::vector<EKSelector>& selectors) const;

private:
    enum State : int32_t { kSelector = 1, kName = 2, kValue = 3, kPriority = 4, kError = 5 };

    const wchar_t* RunAtRule(const wchar_t* at, const wchar_t** tokenStart);
    void FinishRule(int32_t& ruleCounter);
    void ApplyRule(int32_t ruleIndex);
    void ApplyFontFace();
    // Parses one declaration's value into the style's record of the property.
    void ApplyProperty(EKStyle& style, int32_t property, EKCharRange value);

    EpubPackage* m_context = nullptr;
    const EKStyleTables* m_tables = nullptr;
    EKStyleParseInput m_input;
    int32_t m_state = kSelector;
    EKCharRange m_selector;
    std::vector<EKDeclaration> m_declarations;
};
