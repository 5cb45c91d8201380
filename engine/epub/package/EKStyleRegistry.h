// EKStyleRegistry, the part of a book's package context that keeps its CSS:
// the rule styles filed under their selectors, the computed style of an
// element from the rules that match it (cached by the rules' serials), the
// merged styles of stacks of elements (cached by the stack), the style sheet
// records, and the font families and faces that family lists name.
//
// Nothing is ever removed before the registry is destroyed, so a chapter
// parsed again finds its rules and styles in place. Every serial, sheet key
// and face identifier comes from the book's one identifier generator. The
// registry has no lock: the book's lock covers every call.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "epub/css/EKSelector.h"
#include "epub/css/EKStyle.h"
#include "epub/xhtml/EKIDGenerator.h"
#include "epub/xhtml/KeyOrderings.h"
#include "foundation/UnicodeString.h"

struct EKElementFrame;
struct EKResource;

// One selector's filing of a rule.
struct EKRuleEntry {
    int64_t sheetKey = 0;                   // 0 for the built-in sheet
    int32_t ruleIndex = 0;                  // the rule's position in its sheet
    std::vector<EKSelectorStep> ancestors;  // nearest first
    std::vector<EKAttributeCondition> attributes;  // the subject's
    EKStyle* style = nullptr;               // owned by the styles-by-serial table
};

using EKRuleList = std::vector<std::unique_ptr<EKRuleEntry>>;

// The rules of one class or id name.
struct EKNameRules {
    EKRuleList anyElement;
    std::map<int32_t, EKRuleList> byElement;
};

struct EKStyleSheet {
    int64_t key = 0;
    CUnicodeString path;
    std::vector<EKStyleSheet*> imports;  // not owned
    bool loaded = false;                 // set by the chapter parser once read
};

struct EKFontFamily;

struct EKFontFace {
    int64_t id = 0;
    const CUnicodeString* familyName = nullptr;  // the owning family's name
    int32_t genericCode = 0;                     // serif 1 to monospace 5; 0 for other names
    int32_t fontStyle = 0;
    int32_t fontWeight = 0;
    bool hasFiles = false;                       // set once files arrive, never cleared
    std::vector<EKResource*> files;              // font resources; not owned
    EKFontFamily* family = nullptr;
};

struct EKFontFamily {
    CUnicodeString name;  // white space collapsed
    std::vector<std::unique_ptr<EKFontFace>> faces;
};

class EKStyleRegistry {
public:
    explicit EKStyleRegistry(CEKIDGenerator& ids);
    ~EKStyleRegistry();

    EKStyleRegistry(const EKStyleRegistry&) = delete;
    EKStyleRegistry& operator=(const EKStyleRegistry&) = delete;

    // Files a rule style under each selector: into the entry of the same
    // selector of the same sheet (same steps' elements and names; combinators
    // are not compared), whose style it overrides, or into a new entry. True
    // when the registry kept the style object or a copy of it; false when it
    // only merged it into existing entries (or the style was null), in which
    // case the style is destroyed here.
    bool RegisterStyleRule(std::unique_ptr<EKStyle> style, const std::vector<EKSelector>& selectors,
                           int64_t sheetKey, int32_t ruleIndex);
    // The record of a style sheet path, made (with a new key) when missing.
    EKStyleSheet* FindOrAddStyleSheet(const CUnicodeString& path, bool* created);
    // Finds or makes the face of every family of the font record for its
    // style and weight, gives the faces the files (or lets a face without
    // files borrow a sibling's), and fills the record's faces when it had
    // none; with front, the last face moves to the front of that list.
    void RegisterFontFace(EKStyleFont* font, const std::vector<EKResource*>* files, bool front);
    // The style the matching rules give the innermost frame of the stack
    // (outermost first); the kit's empty style when nothing matches.
    const EKStyle* ComputeElementStyle(const std::vector<EKElementFrame*>& stack,
                                       const std::vector<int64_t>& sheetKeys);
    // The style the rules of ::first-line give the innermost frame's first
    // line, in the same order; null when none matches.
    const EKStyle* ComputeFirstLineStyle(const std::vector<EKElementFrame*>& stack,
                                         const std::vector<int64_t>& sheetKeys);
    // The style of content inside the elements whose computed styles'
    // serials form the stack (outermost first; 0 stands for the empty
    // style): font, text, list and table inherited outwards, everything else
    // from the kit's default style. The same stack answers the same object,
    // with the usage bits of every call. Null when nothing is known.
    EKStyle* MergeStyleStack(const std::vector<int64_t>& stack, uint16_t usage, bool withDefault);

    const EKStyle* FindStyle(int64_t serial) const;
    const EKFontFamily* FindFamily(const CUnicodeString& name) const;
    const std::map<CUnicodeString, std::unique_ptr<EKStyleSheet>, CUnicodeStringLess>& StyleSheets() const
    {
        return m_sheets;
    }

private:
    using SerialList = std::vector<int64_t>;
    struct Match {
        uint64_t key = 0;
        EKStyle* style = nullptr;
    };

    void AccumulateStyle(std::unique_ptr<EKStyle>& style, EKStyle*& slot, int& counter);
    void MergeInto(EKStyle* slot, const EKStyle* style);
    void KeepStyle(std::unique_ptr<EKStyle> style);
    // Appends the entries that match the innermost frame, with their keys.
    void MatchRuleEntries(const EKRuleList& entries, std::vector<Match>& list,
                          const std::vector<EKElementFrame*>& stack, const std::vector<int64_t>& sheetKeys);
    static void OrderBlock(std::vector<Match>& list, size_t blockStart);
    EKRuleList& ListFor(const EKSelector& selector);
    static std::wstring Signature(const EKRuleList& list, int64_t sheetKey, const EKSelector& selector);

    // The rules of one kind of subject: elements, or their first lines.
    struct RuleTables {
        EKRuleList universal;
        std::map<int32_t, EKRuleList> elements;
        std::map<CUnicodeString, EKNameRules, CUnicodeStringLess> names;
    };
    // The style the tables' matching rules give the innermost frame; null
    // when none matches.
    const EKStyle* Compute(const RuleTables& tables, const std::vector<EKElementFrame*>& stack,
                           const std::vector<int64_t>& sheetKeys);

    CEKIDGenerator& m_ids;
    RuleTables m_rules;
    RuleTables m_firstLineRules;
    std::unordered_map<std::wstring, EKRuleEntry*> m_sameSelector;  // by Signature
    std::map<int64_t, std::unique_ptr<EKStyle>> m_stylesBySerial;
    std::map<SerialList, EKStyle*, StyleStackOrder> m_computedCache;
    std::vector<std::unique_ptr<EKStyle>> m_mergedStyles;
    std::map<SerialList, EKStyle*, StyleStackOrder> m_mergedCache;
    std::map<CUnicodeString, std::unique_ptr<EKStyleSheet>, CUnicodeStringLess> m_sheets;
    std::map<CUnicodeString, std::unique_ptr<EKFontFamily>, CUnicodeStringLess> m_families;
};
