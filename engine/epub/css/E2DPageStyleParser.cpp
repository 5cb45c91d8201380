/*
 * Scans a style sheet once, character by character, and turns its rules into EKStyle objects
 * registered with the package context. Parse drives a small state machine (selector, name, value,
 * priority, error) whose tokens are ranges pointing into the caller's text, not copies. RunAtRule
 * takes over at an '@' and queues imported sheets for the caller; at each '}' FinishRule hands the
 * collected selector and declarations to ApplyFontFace or ApplyRule, then resets both. The member
 * state is valid only while Parse runs, and one parser handles one sheet at a time.
 */
#include "epub/css/E2DPageStyleParser.h"

#include <cwchar>
#include <memory>
#include <string>
#include <string_view>

#include "epub/book/KitRoutines.h"
#include "epub/css/KitStyles.h"
#include "epub/css/StyleValueReaders.h"
#include "epub/package/EpubPackage.h"

namespace {

bool IsAsciiSpace(wchar_t ch)
{
    return ch == L' ' || (ch >= L'\t' && ch <= L'\r');
}

bool IsSelectorSeparator(wchar_t ch)
{
    return ch == L' ' || ch == L'+' || ch == L'>' || ch == L'~';
}

// True for an empty range too, so an at-rule directly behind a delimiter qualifies.
bool OnlySpaceBetween(const wchar_t* from, const wchar_t* to)
{
    for (; from < to; ++from)
        if (!IsAsciiSpace(*from))
            return false;
    return true;
}

// A statement of @charset, @namespace or @import ends at its first ';', line
// feed or carriage return.
bool EndsStatement(wchar_t ch)
{
    return ch == L';' || ch == L'\n' || ch == L'\r';
}

// The position after the ']' that closes the bracket at open (quoted text
// inside may hold any character), or end.
const wchar_t* SkipBracket(const wchar_t* open, const wchar_t* end)
{
    // Holds the quote character that opened the current string, 0 outside one. Only the same
    // character closes it, so in [title="it's ]"] neither the apostrophe nor the first ']' ends
    // anything.
    wchar_t quote = 0;
    for (const wchar_t* p = open + 1; p < end; ++p) {
        if (quote) {
            if (*p == quote)
                quote = 0;
        } else if (*p == L'\'' || *p == L'"') {
            quote = *p;
        } else if (*p == L']') {
            return p + 1;
        }
    }
    return end;
}

std::wstring Trimmed(const wchar_t* begin, const wchar_t* end)
{
    while (begin < end && IsAsciiSpace(*begin))
        ++begin;
    while (end > begin && IsAsciiSpace(end[-1]))
        --end;
    return std::wstring(begin, end);
}

// Takes a trailing "::first-line" (or the older ":first-line") off a step:
// kEKPseudoFirstLine when there was one.
int32_t CutFirstLine(std::wstring& step)
{
    // The longer form has to be tried first: "p::first-line" also ends with ":first-line", and
    // cutting that would leave "p:" as the element. Letters are folded by hand for A to Z only,
    // which keeps the match independent of the locale.
    for (const wchar_t* form : {L"::first-line", L":first-line"}) {
        const size_t length = std::wcslen(form);
        if (step.size() < length)
            continue;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i) {
            wchar_t c = step[step.size() - length + i];
            if (c >= L'A' && c <= L'Z')
                c = wchar_t(c - L'A' + L'a');
            same = c == form[i];
        }
        if (same) {
            step.resize(step.size() - length);
            return kEKPseudoFirstLine;
        }
    }
    return kEKPseudoNone;
}

// The condition between '[' and ']'; false when it names no attribute.
bool ReadAttributeCondition(const wchar_t* begin, const wchar_t* end, EKAttributeCondition& condition)
{
    const wchar_t* equals = begin;
    while (equals < end && *equals != L'=' && *equals != L'\'' && *equals != L'"')
        ++equals;
    const wchar_t* nameEnd = equals;
    condition.match = 0;
    if (equals < end && *equals == L'=') {
        condition.match = L'=';
        if (equals > begin && std::wstring_view(L"~|^$*").find(equals[-1]) != std::wstring_view::npos) {
            condition.match = equals[-1];
            // The operator leaves the name before the search for a prefix, so the '|' of lang|=en
            // is not mistaken for a prefix separator.
            --nameEnd;
        }
        std::wstring value = Trimmed(equals + 1, end);
        if (value.size() >= 2 && (value.front() == L'\'' || value.front() == L'"')) {
            // A quoted value ends at its matching quote and whatever follows is dropped; without a
            // closing quote it runs to the end of the condition.
            const size_t close = value.find(value.front(), 1);
            value = value.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
        } else if (const size_t blank = value.find(L' '); blank != std::wstring::npos) {
            value.resize(blank);  // a case flag behind the value
        }
        condition.value = CUnicodeString(value.c_str());
    }
    std::wstring name = Trimmed(begin, nameEnd);
    const size_t bar = name.find(L'|');
    condition.prefix = CUnicodeString(bar == std::wstring::npos ? L"" : name.substr(0, bar).c_str());
    if (bar != std::wstring::npos)
        name = name.substr(bar + 1);
    condition.name = CUnicodeString(name.c_str());
    return !name.empty();
}

}  // namespace

// A null context is accepted here; Parse then answers kEKStyleNoTables.
CE2DPageStyleParser::CE2DPageStyleParser(EpubPackage* context) : m_context(context) {}

CE2DPageStyleParser::~CE2DPageStyleParser() = default;

// Needs zero-terminated text. Once scanning starts the answer is 0, even when rules were dropped
// as malformed, so the result does not tell whether any style was registered.
int CE2DPageStyleParser::Parse(const EKStyleParseInput& input)
{
    if (!input.text || !*input.text)
        return kEKStyleNoText;
    m_tables = GetStyleTables();
    if (!m_tables || !m_context)
        return kEKStyleNoTables;
    m_input = input;
    m_state = kSelector;
    m_selector = {};
    m_declarations.clear();

    int32_t ruleCounter = 0;
    const wchar_t* tokenStart = input.text;
    const wchar_t* p = input.text;
    while (*p) {
        const wchar_t ch = *p;
        // An at-rule starts where a rule could: behind the previous
        // delimiter, with nothing but white space between them. Sheets
        // commonly put @charset and @namespace on lines of their own.
        if (m_state == kSelector && ch == L'@' && OnlySpaceBetween(tokenStart, p)) {
            // RunAtRule returns a position beyond the '@' in every case, which keeps this loop
            // moving forward.
            p = RunAtRule(p, &tokenStart);
            continue;
        }
        if (ch == L'/' && p[1] == L'*') {
            // The comment closes at a "*/" whose '/' lies at least three
            // characters after the opening one.
            const wchar_t* close = p + 2;
            while (*close && !(close >= p + 3 && *close == L'/' && close[-1] == L'*'))
                ++close;
            // An unclosed comment swallows the rest of the sheet; rules finished before it stay
            // registered.
            if (!*close)
                break;
            p = close + 1;
            tokenStart = p;
            continue;
        }
        // ':' and '!' delimit only in the state that expects them. The colon of "a:hover"
        // therefore stays in the selector, and the one in "url(http:" stays in the value.
        const bool delimiter = ch == L'{' || ch == L'}' || ch == L';' || (ch == L':' && m_state == kName) ||
                               (ch == L'!' && m_state == kValue);
        if (!delimiter) {
            ++p;
            continue;
        }
        // The token belongs to the state that was current before this delimiter, so it is stored
        // before the switch changes m_state. Text behind a '!' is read in kPriority and matches no
        // branch, so it is discarded.
        const EKCharRange token = TrimCSS({tokenStart, p});
        if (!token.Empty()) {
            if (m_state == kValue && !m_declarations.empty())
                m_declarations.back().value = token;
            else if (m_state == kName && !m_declarations.empty())
                m_declarations.back().name = token;
            else if (m_state == kSelector)
                m_selector = token;
        }
        tokenStart = p + 1;
        switch (ch) {
        case L'!':
            m_state = kPriority;
            break;
        case L':':
            m_state = kValue;
            break;
        case L';':
            if (m_state == kName || m_state == kValue || m_state == kPriority) {
                m_state = kName;
                // Each '{' or ';' opens the declaration that the next name and value fill. A ';'
                // before the '}' therefore leaves a last one without a name, which ApplyRule
                // skips.
                m_declarations.emplace_back();
            } else {
                m_state = kError;
            }
            break;
        case L'{':
            if (m_state == kSelector) {
                m_state = kName;
                m_declarations.emplace_back();
            } else {
                // A '{' inside a block spoils the rule: kError lasts until the next '}', where
                // FinishRule drops everything collected.
                m_state = kError;
            }
            break;
        default:  // '}'
            FinishRule(ruleCounter);
            break;
        }
        ++p;
    }
    // The input, the selector and the declarations all point into memory of the caller, so none
    // may outlive this call.
    m_input = EKStyleParseInput{};
    m_selector = {};
    m_declarations.clear();
    return 0;
}

// Returns where Parse goes on. Statements handled here also move *tokenStart, so their text does
// not leak into the next selector. For other keywords *tokenStart stays put, and "@font-face"
// becomes an ordinary selector token that FinishRule recognizes.
const wchar_t* CE2DPageStyleParser::RunAtRule(const wchar_t* at, const wchar_t** tokenStart)
{
    const wchar_t* keywordEnd = at + 1;
    while (*keywordEnd && !IsAsciiSpace(*keywordEnd))
        ++keywordEnd;
    int32_t code = 0;
    if (keywordEnd == at + 1 || !*keywordEnd || !EKStyleTables::Find(m_tables->atRules, {at, keywordEnd}, &code))
        return at + 1;

    if (code == kEKAtCharset || code == kEKAtNamespace) {
        const wchar_t* q = keywordEnd;
        while (*q && !EndsStatement(*q))
            ++q;
        if (*q)
            ++q;
        *tokenStart = q;
        return q;
    }
    if (code != kEKAtImport)
        return at + 1;

    // The URL is the text inside parentheses or inside the first pair of
    // double quotes; single quotes are ordinary characters.
    const wchar_t* urlStart = nullptr;
    const wchar_t* urlEnd = nullptr;
    bool quoteOpen = false;
    bool quoteClosed = false;
    const wchar_t* q = keywordEnd;
    for (; *q && !EndsStatement(*q); ++q) {
        if (quoteClosed)
            continue;
        if (*q == L'"') {
            if (!quoteOpen) {
                // A double quote overrides a start set by '('. In url("a.css") the start first
                // lies on the quote, then moves to the 'a'; the second quote sets the end, and
                // quoteClosed makes the ')' and any media list be ignored.
                urlStart = q + 1;
                quoteOpen = true;
            } else {
                if (!urlEnd)
                    urlEnd = q;
                quoteClosed = true;
            }
        } else if (*q == L'(' && !urlStart && !quoteOpen) {
            urlStart = q + 1;
        } else if (*q == L')' && !quoteOpen && !urlEnd) {
            urlEnd = q;
        }
    }
    if (*q)
        ++q;
    *tokenStart = q;

    if (urlStart && urlEnd && urlStart < urlEnd && m_input.pendingSheets) {
        const CUnicodeString reference(std::wstring(urlStart, urlEnd).c_str());
        CUnicodeString resolved;
        ResolveReference(resolved, reference, m_input.basePath ? *m_input.basePath : CUnicodeString());
        bool created = false;
        EKStyleSheet* sheet = m_context->styles.FindOrAddStyleSheet(resolved, &created);
        if (sheet) {
            if (m_input.sheet)
                m_input.sheet->imports.push_back(sheet);
            // Only a newly created sheet is queued, so sheets that import each other are not
            // queued again and again. The import link above is recorded either way.
            if (created)
                m_input.pendingSheets->push_back(sheet);
        }
    }
    return q;
}

// Font-face blocks use up no rule number. Rules beyond kEKMaxRulesPerSheet are dropped, while font
// faces are still applied.
void CE2DPageStyleParser::FinishRule(int32_t& ruleCounter)
{
    if (m_state != kError && !m_selector.Empty()) {
        int32_t code = 0;
        if (EKStyleTables::Find(m_tables->atRules, m_selector, &code) && code == kEKAtFontFace)
            ApplyFontFace();
        else if (ruleCounter < kEKMaxRulesPerSheet)
            ApplyRule(ruleCounter++);
    }
    m_state = kSelector;
    m_selector = {};
    m_declarations.clear();
}

// Builds one EKSelector per comma-separated part, reading steps left to right. For "div.note >
// p.x" the steps are div with name ".note" and combinator '>', then p with name ".x"; the last
// becomes the subject and the others its ancestors.
void CE2DPageStyleParser::ParseSelectors(EKCharRange text, std::vector<EKSelector>& selectors) const
{
    selectors.clear();
    const EKStyleTables* tables = GetStyleTables();
    if (text.Empty() || !tables)
        return;
    // Commas inside parentheses do not split. An empty part (a stray comma)
    // is dropped, so it never becomes a selector of every element.
    const std::vector<EKCharRange> parts = SplitCSSValue(text, true);
    for (const EKCharRange& part : parts) {
        std::vector<EKSelectorStep> steps;
        int32_t subjectPseudo = kEKPseudoNone;
        const wchar_t* p = part.begin;
        // Separators are skipped here and again behind each step, so every pass of the loop below
        // starts on a step character and consumes something.
        while (p < part.end && IsSelectorSeparator(*p))
            ++p;
        while (p < part.end) {
            // Attribute conditions in brackets come out of the step; what
            // they hold (a '~', a '.', blanks) separates nothing.
            EKSelectorStep step;
            std::wstring plain;
            while (p < part.end && !IsSelectorSeparator(*p)) {
                if (*p != L'[') {
                    plain += *p++;
                    continue;
                }
                const wchar_t* close = SkipBracket(p, part.end);
                EKAttributeCondition condition;
                if (ReadAttributeCondition(p + 1, close[-1] == L']' ? close - 1 : close, condition))
                    step.attributes.push_back(std::move(condition));
                p = close;
            }
            int32_t combinator = 0;
            for (; p < part.end && IsSelectorSeparator(*p); ++p)
                if (combinator == 0 || (combinator == L' ' && *p != L' '))
                    combinator = *p;
            // A first-line pseudo-element ends the subject; anywhere else it
            // leaves the step's element unknown.
            if (p >= part.end)
                subjectPseudo = CutFirstLine(plain);

            const wchar_t* stepBegin = plain.c_str();
            const wchar_t* stepEnd = stepBegin + plain.size();
            const wchar_t* nameBegin = stepBegin;
            while (nameBegin < stepEnd && *nameBegin != L'#' && *nameBegin != L'.')
                ++nameBegin;
            // A step without an element, such as ".x" or "[type]", matches any element, like "*".
            // The name keeps its leading '.' or '#', which tells class from id.
            if (nameBegin == stepBegin || (nameBegin - stepBegin == 1 && *stepBegin == L'*'))
                step.elementId = kEKElementAny;
            else if (!EKStyleTables::Find(tables->wideElements, {stepBegin, nameBegin}, &step.elementId))
                step.elementId = kEKElementUnknown;
            if (nameBegin < stepEnd)
                step.name = CUnicodeString(std::wstring(nameBegin, stepEnd).c_str());
            else if (!step.attributes.empty())
                step.name = kEKAttributeToken;
            step.combinator = combinator;
            steps.push_back(std::move(step));
        }
        if (steps.empty())
            continue;
        EKSelector selector;
        selector.elementId = steps.back().elementId;
        selector.name = steps.back().name;
        selector.attributes = std::move(steps.back().attributes);
        selector.pseudo = subjectPseudo;
        // Ancestors are stored nearest first: "a b c" gives the subject c with b, then a. The
        // first decrement steps over the subject, and a single step yields no ancestors.
        for (size_t i = steps.size() - 1; i-- > 0;)
            selector.ancestors.push_back(std::move(steps[i]));
        selectors.push_back(std::move(selector));
    }
}

// Applies declarations in source order, so a repeated property is handled again with its later
// value. Unknown properties are skipped.
void CE2DPageStyleParser::ApplyRule(int32_t ruleIndex)
{
    std::vector<EKSelector> selectors;
    ParseSelectors(m_selector, selectors);
    auto style = std::make_unique<EKStyle>();
    bool styled = false;
    for (const EKDeclaration& declaration : m_declarations) {
        int32_t property = 0;
        if (declaration.name.Empty() || !EKStyleTables::Find(m_tables->properties, declaration.name, &property))
            continue;
        // src alone does not make a style: a rule with nothing else known is not registered,
        // though it has used up its rule number.
        if (property != kEKPropSrc)
            styled = true;
        ApplyProperty(*style, property, declaration.value);
    }
    if (styled)
        m_context->styles.RegisterStyleRule(std::move(style), selectors, m_input.sheetKey, ruleIndex);
}

// Fills paths with every resolved url(...) of the value, and resources with those that are known
// or present in the container. The two lists can differ in length, so they must not be paired by
// index.
void CE2DPageStyleParser::CollectUrls(EKCharRange value, int32_t kind, std::vector<CUnicodeString>& paths,
                                      std::vector<EKResource*>& resources)
{
    paths.clear();
    resources.clear();
    if (value.Empty() || !m_context)
        return;
    const std::wstring text(value.begin, value.end);
    const CUnicodeString base = m_input.basePath ? *m_input.basePath : CUnicodeString();
    size_t from = 0;
    for (;;) {
        const size_t open = text.find(L"url(", from);
        if (open == std::wstring::npos)
            break;
        const size_t close = text.find(L')', open + 4);
        if (close == std::wstring::npos)
            break;
        size_t begin = open + 4;
        size_t end = close;
        while (begin < end && (text[begin] == L'"' || text[begin] == L' '))
            ++begin;
        while (end > begin && (text[end - 1] == L'"' || text[end - 1] == L' '))
            --end;
        const CUnicodeString reference(text.substr(begin, end - begin).c_str());
        CUnicodeString path;
        ResolveReference(path, reference, base);
        paths.push_back(path);

        EKResource* resource = m_context->FindResource(path);
        if (resource) {
            // Only a resource still of kind kEKResourceOther takes the new kind; one already
            // classified keeps its own.
            if (resource->kind == kEKResourceOther)
                resource->kind = kind;
        } else if (!path.IsEmpty() && m_context->container && m_context->container->HasEntry(path.GetBuffer())) {
            auto fresh = std::make_unique<EKResource>();
            fresh->path = path;
            fresh->kind = kind;
            // The raw pointer is taken before the move below hands ownership to the context's
            // resources; callers must not delete what they receive.
            resource = fresh.get();
            m_context->resources.emplace(path, std::move(fresh));
        }
        if (resource)
            resources.push_back(resource);
        from = close + 1;
    }
}
