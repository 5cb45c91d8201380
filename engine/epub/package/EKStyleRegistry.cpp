/*
 * Files parsed style rules by the subject of their selectors and works out from them the style of
 * an element. RegisterStyleRule puts an entry into the list that ListFor picks and stores its
 * style under a new serial; Compute gathers the entries that match a stack of open elements,
 * orders them and merges their styles. MergeStyleStack joins the styles of nested elements, named
 * by serial, into one inherited style. Results are cached by the serials they were made from, so
 * equal matches share an object. The rules of a sheet belong in before elements that use it are
 * computed, because a cached result is not rebuilt.
 */
#include "epub/package/EKStyleRegistry.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "epub/book/KitRoutines.h"
#include "epub/css/KitStyles.h"
#include "epub/xhtml/EKElementFrame.h"

namespace {

// Parts of a match key, each kept inside its own bits so that a huge sheet
// or a deep document cannot carry into the part above.
constexpr uint64_t kKeyPartMax = 0xFFFF;

// Clamps instead of wrapping: 70000 becomes 65535, so very late rules tie rather than start again
// at the low end.
uint64_t KeyPart(uint64_t value)
{
    return std::min(value, kKeyPartMax);
}

// The separator keeps neighbours apart: 1 then 23 and 12 then 3 would otherwise both read "123".
// The 24 characters have room for the 20 digits of the largest 64-bit value.
void AppendNumber(std::wstring& out, uint64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
    out += L'\x1';
}

bool SameAsciiLetters(const CUnicodeString& a, const CUnicodeString& b)
{
    if (a.GetLength() != b.GetLength())
        return false;
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
    for (uint32_t i = 0; i < a.GetLength(); ++i)
        if (lower(a.GetBuffer()[i]) != lower(b.GetBuffer()[i]))
            return false;
    return true;
}

bool ValueMatches(const EKAttributeCondition& condition, const std::wstring& value)
{
    const std::wstring wanted(condition.value.GetBuffer(), condition.value.GetLength());
    switch (condition.match) {
    case 0: return true;
    case L'=': return value == wanted;
    // "en" accepts "en" and "en-US" but not "english"; rfind from position 0 tests only the start
    // of the value.
    case L'|': return value == wanted || value.rfind(wanted + L'-', 0) == 0;
    // An empty wanted text is refused here and in the cases below, because every string would
    // otherwise begin with, end with or contain it.
    case L'^': return !wanted.empty() && value.rfind(wanted, 0) == 0;
    case L'$':
        return !wanted.empty() && value.size() >= wanted.size() &&
               value.compare(value.size() - wanted.size(), wanted.size(), wanted) == 0;
    case L'*': return !wanted.empty() && value.find(wanted) != std::wstring::npos;
    case L'~': {
        if (wanted.empty() || wanted.find_first_of(L" \t\n\r\f") != std::wstring::npos)
            return false;
        size_t at = 0;
        while (at < value.size()) {
            const size_t start = value.find_first_not_of(L" \t\n\r\f", at);
            if (start == std::wstring::npos)
                break;
            // find_first_of gives npos on the last word, and min turns that into the value's end.
            // In "a note" the words span 0 to 1 and 2 to 6.
            const size_t stop = std::min(value.find_first_of(L" \t\n\r\f", start), value.size());
            if (value.compare(start, stop - start, wanted) == 0)
                return true;
            at = stop;
        }
        return false;
    }
    default: return false;
    }
}

// Whether one of the element's attributes meets the condition.
bool AttributeMatches(const EKAttributeCondition& condition, const EKElementFrame& frame)
{
    for (const auto& [qualified, value] : frame.attributes) {
        // "epub:type" splits into the prefix "epub" and the name "type". Without a colon the
        // prefix is empty, so a condition with an empty prefix takes a plain "type" but passes
        // over "epub:type".
        const int32_t colon = qualified.Find(L':');
        const CUnicodeString prefix = colon < 0 ? CUnicodeString() : qualified.Left(uint32_t(colon));
        const CUnicodeString name =
            colon < 0 ? qualified : qualified.Mid(uint32_t(colon + 1), qualified.GetLength() - uint32_t(colon + 1));
        if (!SameAsciiLetters(name, condition.name))
            continue;
        if (!(condition.prefix == L"*") && !SameAsciiLetters(prefix, condition.prefix))
            continue;
        if (ValueMatches(condition, std::wstring(value.GetBuffer(), value.GetLength())))
            return true;
    }
    return false;
}

bool AttributesMatch(const std::vector<EKAttributeCondition>& conditions, const EKElementFrame& frame)
{
    return std::all_of(conditions.begin(), conditions.end(),
                       [&frame](const EKAttributeCondition& c) { return AttributeMatches(c, frame); });
}

// Tests one selector step against one frame: element 0 and an empty name make no demand, while a
// given name has to equal one of the frame's tokens.
bool StepMatches(const EKSelectorStep& step, const EKElementFrame* frame)
{
    if (!frame)
        return false;
    if (step.elementId != 0 && step.elementId != frame->elementId)
        return false;
    if (!AttributesMatch(step.attributes, *frame))
        return false;
    if (step.name.IsEmpty())
        return true;
    for (const EKSelectorToken& token : frame->tokens)
        if (token.text == step.name)
            return true;
    return false;
}

void AppendConditions(std::wstring& signature, const std::vector<EKAttributeCondition>& conditions)
{
    AppendNumber(signature, conditions.size());
    for (const EKAttributeCondition& c : conditions) {
        for (const CUnicodeString* text : {&c.prefix, &c.name, &c.value}) {
            AppendNumber(signature, text->GetLength());
            signature.append(text->GetBuffer(), text->GetLength());
        }
        AppendNumber(signature, static_cast<uint32_t>(c.match));
    }
}

// Face matching: italic (2) only with italic; the same weight, or 400 with
// unset.
bool StyleFits(int32_t a, int32_t b)
{
    return (a == 2) == (b == 2);
}

bool WeightFits(int32_t face, int32_t wanted)
{
    return face == wanted || (face == 400 && wanted == 0) || (face == 0 && wanted == 400);
}

// 600 itself counts as light: 500 and 600 are on one side, 700 on the other.
bool SameSideOf600(int32_t a, int32_t b)
{
    return (a <= 600) == (b <= 600);
}

// A family's name with its runs of white space collapsed.
CUnicodeString FamilyName(const CUnicodeString& name)
{
    CUnicodeString collapsed = name;
    wchar_t* text = collapsed.GetWritableBuffer();
    if (!text)
        return collapsed;
    // The text is collapsed in place, and the returned length cuts off what is left behind it; a
    // negative result is taken as 0 and gives an empty name.
    const int32_t length = CollapseWhitespace(text, static_cast<int32_t>(collapsed.GetLength()), 1, nullptr);
    return collapsed.Left(static_cast<uint32_t>(std::max(length, 0)));
}

// Family names match ignoring ASCII case as well, so that a rule's "stix"
// finds the faces an @font-face rule declared as "STIX".
CUnicodeString FamilyKey(const CUnicodeString& name)
{
    CUnicodeString key = FamilyName(name);
    wchar_t* text = key.GetWritableBuffer();
    for (uint32_t i = 0; text && i < key.GetLength(); ++i)
        if (text[i] >= L'A' && text[i] <= L'Z')
            text[i] = wchar_t(text[i] - L'A' + L'a');
    return key;
}

}  // namespace

EKStyleRegistry::EKStyleRegistry(CEKIDGenerator& ids) : m_ids(ids) {}

EKStyleRegistry::~EKStyleRegistry()
{
    // Merged styles may share records with the kit's default style only;
    // computed and rule styles own all of theirs.
    m_mergedCache.clear();
    m_mergedStyles.clear();
    m_computedCache.clear();
    m_stylesBySerial.clear();
}

std::wstring EKStyleRegistry::Signature(const EKRuleList& list, int64_t sheetKey, const EKSelector& selector)
{
    // The list, the sheet, the subject's attribute conditions, then each
    // step's element, name and conditions; combinators are not part of it.
    // Numbers end with a separator and each text follows its length, so no
    // two signatures collide.
    std::wstring signature;
    // The list's address stands for the selector's own element, name and pseudo, which ListFor has
    // turned into that choice. This works only while lists stay where they were created.
    AppendNumber(signature, reinterpret_cast<uintptr_t>(&list));
    AppendNumber(signature, static_cast<uint64_t>(sheetKey));
    AppendConditions(signature, selector.attributes);
    for (const EKSelectorStep& step : selector.ancestors) {
        AppendNumber(signature, static_cast<uint32_t>(step.elementId));
        AppendNumber(signature, step.name.GetLength());
        signature.append(step.name.GetBuffer(), step.name.GetLength());
        AppendConditions(signature, step.attributes);
    }
    return signature;
}

EKRuleList& EKStyleRegistry::ListFor(const EKSelector& selector)
{
    // Anything but first-line goes to the ordinary tables. With element 7 and name "x" the list is
    // names["x"].byElement[7], with the name alone names["x"].anyElement, and with neither it is
    // universal. Indexing creates a list that is not there yet.
    RuleTables& tables = selector.pseudo == kEKPseudoFirstLine ? m_firstLineRules : m_rules;
    if (selector.name.IsEmpty()) {
        if (selector.elementId == 0)
            return tables.universal;
        return tables.elements[selector.elementId];
    }
    EKNameRules& rules = tables.names[selector.name];
    if (selector.elementId == 0)
        return rules.anyElement;
    return rules.byElement[selector.elementId];
}

// The serial map owns the style and the cache only borrows it. Both keys are read from the style
// here, so serial and ruleSerials have to be set before the call.
void EKStyleRegistry::KeepStyle(std::unique_ptr<EKStyle> style)
{
    EKStyle* raw = style.get();
    m_computedCache[raw->ruleSerials] = raw;
    m_stylesBySerial[raw->serial] = std::move(style);
}

void EKStyleRegistry::MergeInto(EKStyle* slot, const EKStyle* style)
{
    // Taken before the merge, which may give the slot its first font; faces that arrive that way
    // are not left over from older families.
    const bool hadFont = slot->font != nullptr;
    MergeStyle(slot, style, false);
    // New families make the faces found for the old ones stale.
    if (style->font && hadFont && !slot->font->families.empty())
        slot->font->faces.clear();
    if (slot->font && !slot->font->families.empty())
        RegisterFontFace(slot->font, nullptr, false);
}

// Fills an empty slot with a style of its own, or merges into the one already there. A counter of
// 0 means the original has not been given away yet; it is then moved, leaving the caller's pointer
// null. If a copy cannot be made, the slot stays null and the counter unchanged.
void EKStyleRegistry::AccumulateStyle(std::unique_ptr<EKStyle>& style, EKStyle*& slot, int& counter)
{
    if (slot) {
        MergeInto(slot, style.get());
        return;
    }
    std::unique_ptr<EKStyle> kept;
    if (counter == 0)
        kept = std::move(style);
    else
        kept.reset(CloneStyle(style.get(), 0));
    if (!kept)
        return;
    ++counter;
    kept->serial = m_ids.TakeNext();
    kept->ruleSerials.assign(1, kept->serial);
    slot = kept.get();
    KeepStyle(std::move(kept));
    if (slot->font && !slot->font->families.empty())
        RegisterFontFace(slot->font, nullptr, false);
}

// Returns whether a new style was made, so false is also the answer when every selector was merged
// into an earlier entry.
bool EKStyleRegistry::RegisterStyleRule(std::unique_ptr<EKStyle> style, const std::vector<EKSelector>& selectors,
                                        int64_t sheetKey, int32_t ruleIndex)
{
    if (!style)
        return false;
    // The object itself goes to the first new entry; later ones get copies,
    // so copies are made from the untouched object while it is still here.
    EKStyle* source = style.get();
    std::unique_ptr<EKStyle> owned = std::move(style);
    int counter = 0;
    for (const EKSelector& selector : selectors) {
        EKRuleList& list = ListFor(selector);
        // The entry of the same selector, found through an index rather than
        // a walk of the list, so that a sheet of many rules for one element
        // costs no quadratic time.
        const std::wstring signature = Signature(list, sheetKey, selector);
        const auto same = m_sameSelector.find(signature);
        if (same != m_sameSelector.end() && same->second->style) {
            MergeInto(same->second->style, source);
            continue;
        }
        auto fresh = std::make_unique<EKRuleEntry>();
        fresh->sheetKey = sheetKey;
        fresh->ruleIndex = ruleIndex;
        fresh->ancestors = selector.ancestors;
        fresh->attributes = selector.attributes;
        if (counter == 0) {
            AccumulateStyle(owned, fresh->style, counter);
        } else {
            std::unique_ptr<EKStyle> copy(CloneStyle(source, 0));
            if (copy)
                AccumulateStyle(copy, fresh->style, counter);
        }
        // The index borrows the entry, so it is filled before the move empties fresh. The entry
        // keeps its address when the list grows, because the list holds pointers.
        if (fresh->style)
            m_sameSelector[signature] = fresh.get();
        list.push_back(std::move(fresh));
    }
    return counter != 0;
}

// Asking twice for a path gives the same sheet and key, and that key is what ties a rule to a
// document's sheetKeys. The registry keeps ownership; created may be null.
EKStyleSheet* EKStyleRegistry::FindOrAddStyleSheet(const CUnicodeString& path, bool* created)
{
    auto it = m_sheets.find(path);
    if (it != m_sheets.end()) {
        if (created)
            *created = false;
        return it->second.get();
    }
    auto sheet = std::make_unique<EKStyleSheet>();
    sheet->key = m_ids.TakeNext();
    sheet->path = path;
    EKStyleSheet* raw = sheet.get();
    m_sheets.emplace(path, std::move(sheet));
    if (created)
        *created = true;
    return raw;
}

void EKStyleRegistry::RegisterFontFace(EKStyleFont* font, const std::vector<EKResource*>* files, bool front)
{
    if (!font)
        return;
    // Noted before the loop because the loop itself adds faces. With two families and an empty
    // list both faces are appended; a test inside the loop would stop after the first.
    const bool facesWereEmpty = font->faces.empty();
    const EKStyleTables* tables = GetStyleTables();
    for (const CUnicodeString& name : font->families) {
        int32_t generic = 0;
        if (tables && !name.IsEmpty() &&
            !EKStyleTables::Find(tables->genericFamilies, EKStyleTables::RangeOf(name.GetBuffer()), &generic))
            generic = 0;

        const CUnicodeString key = FamilyKey(name);
        std::unique_ptr<EKFontFamily>& slot = m_families[key];
        if (!slot) {
            slot = std::make_unique<EKFontFamily>();
            slot->name = FamilyName(name);
        }
        EKFontFamily* family = slot.get();

        EKFontFace* face = nullptr;
        for (const auto& f : family->faces) {
            if (StyleFits(f->fontStyle, font->fontStyle) && WeightFits(f->fontWeight, font->fontWeight)) {
                face = f.get();
                break;
            }
        }
        if (!face) {
            auto fresh = std::make_unique<EKFontFace>();
            fresh->id = m_ids.TakeNext();
            // Points into the family, which sits behind a unique_ptr and so keeps its address as
            // the map grows.
            fresh->familyName = &family->name;
            fresh->genericCode = generic;
            fresh->fontStyle = font->fontStyle;
            fresh->fontWeight = font->fontWeight;
            fresh->family = family;
            face = fresh.get();
            family->faces.push_back(std::move(fresh));
        }
        if (facesWereEmpty)
            font->faces.push_back(face);

        if (files && files != &face->files) {
            face->files = *files;
        } else if (!files && face->files.empty() && family->faces.size() >= 2) {
            // A face without files of its own borrows a sibling's on the same
            // side of weight 600, preferring one of a fitting style.
            const EKFontFace* lender = nullptr;
            for (const auto& s : family->faces)
                if (s.get() != face && !s->files.empty() && StyleFits(s->fontStyle, face->fontStyle) &&
                    SameSideOf600(s->fontWeight, face->fontWeight)) {
                    lender = s.get();
                    break;
                }
            // The second pass drops the style: an italic 700 face that found no italic lender may
            // take the files of an upright 700, but not those of a 400.
            if (!lender)
                for (const auto& s : family->faces)
                    if (s.get() != face && !s->files.empty() && SameSideOf600(s->fontWeight, face->fontWeight)) {
                        lender = s.get();
                        break;
                    }
            if (lender)
                face->files = lender->files;
        }
        if (!face->files.empty())
            face->hasFiles = true;
        if (front && !font->faces.empty() && font->faces.front() != face)
            font->faces.insert(font->faces.begin(), face);
    }
}

// Adds a match for each entry whose attribute conditions, sheet and ancestor steps hold for the
// last frame of the stack; the choice of list has already settled the subject's element and name.
// Entries are walked from newest to oldest, and OrderBlock later reverses this.
void EKStyleRegistry::MatchRuleEntries(const EKRuleList& entries, std::vector<Match>& list,
                                       const std::vector<EKElementFrame*>& stack,
                                       const std::vector<int64_t>& sheetKeys)
{
    const size_t frames = stack.size();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const EKRuleEntry& entry = **it;
        if (!entry.style)
            continue;
        if (!entry.attributes.empty() &&
            (frames == 0 || !stack.back() || !AttributesMatch(entry.attributes, *stack.back())))
            continue;
        uint64_t sheetPosition = 0;
        // An entry with sheet key 0 applies whatever sheets are in use and ranks below them at
        // position 0. Any other sheet has to be listed in sheetKeys, where a later place ranks
        // higher.
        if (entry.sheetKey != 0) {
            const auto found = std::find(sheetKeys.begin(), sheetKeys.end(), entry.sheetKey);
            if (found == sheetKeys.end())
                continue;
            sheetPosition = static_cast<uint64_t>(found - sheetKeys.begin()) + 1;
        }
        // Rule 5 of the second sheet gives 2 * 65536 + 5 = 131077. Both parts together stay below
        // bit 32, which leaves the upper half to the ancestor parts.
        uint64_t key = KeyPart(sheetPosition) * 65536 + KeyPart(static_cast<uint64_t>(std::max(entry.ruleIndex, 0)));

        if (!entry.ancestors.empty()) {
            if (frames < 2)
                continue;
            // reference is the frame the next step is measured from, and sibling the last child
            // used beside it, -1 for none. Steps run from the subject outwards.
            size_t reference = frames - 1;
            int64_t sibling = -1;
            size_t farthest = 0;
            bool matched = true;
            for (const EKSelectorStep& step : entry.ancestors) {
                if (step.combinator == L'+' || step.combinator == L'~') {
                    if (reference == 0 || !stack[reference - 1]) {
                        matched = false;
                        break;
                    }
                    const auto& children = stack[reference - 1]->children;
                    bool found = false;
                    // k counts back from the last child: with 3 children, k = 0 is index 2. '+'
                    // looks at a single k, while '~' goes on to earlier ones. Starting past
                    // sibling keeps a chain of such steps moving backwards.
                    for (int64_t k = sibling + 1; k < static_cast<int64_t>(children.size()); ++k) {
                        const EKElementFrame* child = children[children.size() - 1 - static_cast<size_t>(k)].get();
                        if (StepMatches(step, child)) {
                            sibling = k;
                            found = true;
                            break;
                        }
                        if (step.combinator == L'+')
                            break;
                    }
                    if (!found) {
                        matched = false;
                        break;
                    }
                    continue;
                }
                // '>' tries the parent only; ' ' the nearest matching ancestor.
                bool found = false;
                // The test comes before the decrement, so the first a is the parent and the last
                // is 0, without wrapping below it.
                for (size_t a = reference; a-- > 0;) {
                    if (StepMatches(step, stack[a])) {
                        reference = a;
                        found = true;
                        break;
                    }
                    if (step.combinator == L'>')
                        break;
                }
                if (!found) {
                    matched = false;
                    break;
                }
                sibling = -1;
                farthest = frames - 1 - reference;
            }
            if (!matched)
                continue;
            // With 4 frames, a match on the parent has reference 2, farthest 1 and nearness 4; on
            // the grandparent nearness is 3. Sibling steps alone leave farthest at 0 and give 5.
            // Nearness is at least 2, so an entry with ancestors outranks one without in the same
            // block.
            const uint64_t nearness = frames + 1 - farthest;
            key += (KeyPart(nearness) << 48) + (KeyPart(entry.ancestors.size()) << 32);
        }

        list.push_back(Match{key, entry.style});
    }
}

void EKStyleRegistry::OrderBlock(std::vector<Match>& list, size_t blockStart)
{
    // Descending keys; among equal keys the match found later comes first,
    // as if each new match went before those whose key is not greater.
    const auto begin = list.begin() + static_cast<std::ptrdiff_t>(blockStart);
    std::reverse(begin, list.end());
    std::stable_sort(begin, list.end(), [](const Match& a, const Match& b) { return a.key > b.key; });
}

// Falls back to the kit's empty style when nothing matches, whereas ComputeFirstLineStyle passes
// the null on, so its caller can tell that no such rule applies.
const EKStyle* EKStyleRegistry::ComputeElementStyle(const std::vector<EKElementFrame*>& stack,
                                                    const std::vector<int64_t>& sheetKeys)
{
    const EKStyle* style = Compute(m_rules, stack, sheetKeys);
    return style ? style : GetEmptyStyle();
}

const EKStyle* EKStyleRegistry::ComputeFirstLineStyle(const std::vector<EKElementFrame*>& stack,
                                                      const std::vector<int64_t>& sheetKeys)
{
    return Compute(m_firstLineRules, stack, sheetKeys);
}

// Builds the list strongest first, out of blocks that are ordered only within themselves. For
// element 7 with token "a" in one group and "b" in the next, the blocks are "a" on 7, "a" on any
// element, "b" on 7, "b" on any element, element 7, and universal. A high key does not lift a
// match out of its block.
const EKStyle* EKStyleRegistry::Compute(const RuleTables& tables, const std::vector<EKElementFrame*>& stack,
                                        const std::vector<int64_t>& sheetKeys)
{
    if (stack.empty() || !stack.back())
        return nullptr;
    const EKElementFrame& frame = *stack.back();

    std::vector<Match> list;
    // Token groups: runs of tokens with the same group number.
    size_t first = 0;
    while (first < frame.tokens.size()) {
        size_t end = first + 1;
        while (end < frame.tokens.size() && frame.tokens[end].group == frame.tokens[first].group)
            ++end;
        // Each pass is one block of the list.
        if (frame.elementId != 0) {
            const size_t blockStart = list.size();
            for (size_t t = first; t < end; ++t) {
                const auto rules = tables.names.find(frame.tokens[t].text);
                if (rules == tables.names.end() || rules->second.byElement.empty())
                    continue;
                const auto byElement = rules->second.byElement.find(frame.elementId);
                if (byElement != rules->second.byElement.end())
                    MatchRuleEntries(byElement->second, list, stack, sheetKeys);
            }
            OrderBlock(list, blockStart);
        }
        const size_t blockStart = list.size();
        for (size_t t = first; t < end; ++t) {
            const auto rules = tables.names.find(frame.tokens[t].text);
            if (rules != tables.names.end())
                MatchRuleEntries(rules->second.anyElement, list, stack, sheetKeys);
        }
        OrderBlock(list, blockStart);
        first = end;
    }
    if (frame.elementId != 0) {
        const auto rules = tables.elements.find(frame.elementId);
        if (rules != tables.elements.end()) {
            const size_t blockStart = list.size();
            MatchRuleEntries(rules->second, list, stack, sheetKeys);
            OrderBlock(list, blockStart);
        }
    }
    const size_t universalStart = list.size();
    MatchRuleEntries(tables.universal, list, stack, sheetKeys);
    OrderBlock(list, universalStart);

    if (list.empty())
        return nullptr;
    // A lone match needs no merging: the rule's own style is returned, not a copy.
    if (list.size() == 1)
        return list.front().style;

    // Weakest first: the list read backwards.
    SerialList serials;
    serials.reserve(list.size());
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        serials.push_back(it->style->serial);
    const auto cached = m_computedCache.find(serials);
    if (cached != m_computedCache.end())
        return cached->second;

    auto computed = std::make_unique<EKStyle>();
    computed->serial = m_ids.TakeNext();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        MergeInto(computed.get(), it->style);
    computed->ruleSerials = std::move(serials);
    EKStyle* raw = computed.get();
    KeepStyle(std::move(computed));
    return raw;
}

// Joins the styles named by serial, the innermost last, and lets the result inherit from the
// default style. Serial 0 stands for the empty style, and unknown serials are passed over; if none
// is left and withDefault is false, the result is null and nothing is cached.
EKStyle* EKStyleRegistry::MergeStyleStack(const std::vector<int64_t>& stack, uint16_t usage, bool withDefault)
{
    SerialList key = stack;
    // {3, 7} is looked up as {3, 7, 0} when the default is asked for, which keeps the two variants
    // of one stack apart.
    if (withDefault)
        key.push_back(0);
    const auto cached = m_mergedCache.find(key);
    if (cached != m_mergedCache.end()) {
        cached->second->usage |= usage;
        return cached->second;
    }

    const EKStyle* empty = GetEmptyStyle();
    const EKStyle* defaults = GetDefaultStyle();
    if (!empty || !defaults)
        return nullptr;

    std::unique_ptr<EKStyle> result;
    int merged = 0;
    if (withDefault) {
        result.reset(CloneStyle(empty, m_ids.TakeNext()));
        if (!result)
            return nullptr;
        result->ruleSerials = key;
        result->usage = usage;
        merged = 1;
    }
    bool web = false;
    bool plain = false;
    std::vector<const EKStyle*> innermostFirst;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const EKStyle* style = *it == 0 ? empty : FindStyle(*it);
        if (!style)
            continue;
        innermostFirst.push_back(style);
        if (!result) {
            result.reset(CloneStyle(style, m_ids.TakeNext()));
            if (!result)
                return nullptr;
            result->ruleSerials = stack;
            result->usage = usage;
            merged = 1;
            continue;
        }
        const bool hadFont = result->font != nullptr;
        MergeFontAndText(result.get(), style, true, true);
        ++merged;
        if (style->font && hadFont && !result->font->faces.empty()) {
            // Over the whole loop both flags may become set: web once a merged list of faces has
            // one with files, plain once a list has none. Below, plain drops the old faces before
            // new ones are found, and web asks for the new ones in front.
            const bool hasFiles = std::any_of(result->font->faces.begin(), result->font->faces.end(),
                                              [](const EKFontFace* f) { return f && f->hasFiles; });
            (hasFiles ? web : plain) = true;
        }
    }
    if (!result)
        return nullptr;
    // A relative line height is inherited as the length it is where it is
    // declared.
    if (result->font && result->font->lineHeight.IsSet())
        result->font->lineHeight = InheritedLineHeight(innermostFirst);

    if (merged > 1 && result->font && !result->font->families.empty() &&
        (result->font->faces.empty() || plain || web)) {
        if (plain)
            result->font->faces.clear();
        RegisterFontFace(result->font, nullptr, web);
    }
    // Comes last because the result may share records with the default style, and the font changes
    // above must not reach those.
    InheritStyle(result.get(), defaults);

    EKStyle* raw = result.get();
    m_mergedStyles.push_back(std::move(result));
    // The key is read through raw because result is null after the move; it equals the key looked
    // up at the start.
    m_mergedCache[raw->ruleSerials] = raw;
    return raw;
}

// Finds rule and computed styles; merged ones are held in a separate list, so their serials give
// null.
const EKStyle* EKStyleRegistry::FindStyle(int64_t serial) const
{
    const auto it = m_stylesBySerial.find(serial);
    return it == m_stylesBySerial.end() ? nullptr : it->second.get();
}

const EKFontFamily* EKStyleRegistry::FindFamily(const CUnicodeString& name) const
{
    const auto it = m_families.find(FamilyKey(name));
    return it == m_families.end() ? nullptr : it->second.get();
}
