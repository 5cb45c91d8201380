/*
 * Builds the array that maps an element identifier to the action object run for that element. The
 * constructor looks names up in the style tables' element table and stores one action per
 * identifier; Find then reads the array by index. The actions' handlers are const and work on the
 * parser passed to them, so one object can serve many elements.
 */
#include "epub/xhtml/EKTagActionTable.h"

#include "epub/css/EKStyleTables.h"
#include "epub/xhtml/EKBodyTagAction.h"
#include "epub/xhtml/EKChapterContent.h"
#include "epub/xhtml/EKControlTagAction.h"
#include "epub/xhtml/EKCtrlPieceTagAction.h"
#include "epub/xhtml/EKHyperlinkTagAction.h"
#include "epub/xhtml/EKImageTagAction.h"
#include "epub/xhtml/EKSVGBlockTagAction.h"
#include "epub/xhtml/EKSVGImageTagAction.h"
#include "epub/xhtml/EKSVGTagAction.h"

namespace {

// The element table's names, so that the actions are tied to names rather
// than to numbers written twice.
struct PieceEntry {
    // Room for ten names; shorter rows leave null entries, which the constructor skips. A longer
    // group needs another row of the same kind, as the block elements have.
    const wchar_t* names[10];
    uint32_t kind;
};

const PieceEntry kPieces[] = {
    {{L"h1", L"h2", L"h3", L"h4", L"h5", L"h6", L"p", L"div", L"blockquote", L"pre"}, kEKContentBlockStart},
    // Blocks, as a browser shows them.
    {{L"article", L"aside", L"details", L"figcaption", L"figure", L"footer", L"header", L"hgroup", L"main"},
     kEKContentBlockStart},
    {{L"nav", L"section", L"summary"}, kEKContentBlockStart},
    {{L"dl", L"ol", L"ul"}, kEKContentListStart},
    {{L"dt", L"dd", L"li"}, kEKContentItemStart},
    {{L"table"}, kEKContentTableStart},
    {{L"caption", L"tr", L"th", L"td", L"thead", L"tfoot", L"tbody"}, kEKContentTablePartStart},
    {{L"br", L"hr"}, kEKContentEmpty},
    {{L"ruby"}, kEKContentRubyStart},
    {{L"rt", L"rb", L"rtc", L"rbc", L"rp"}, kEKContentRubyPartStart},
};

const wchar_t* const kControls[] = {L"strong", L"b",   L"em",    L"i",   L"cite", L"sub", L"sup",
                                    L"dfn",    L"strike", L"span", L"big", L"small", L"del", L"ins",
                                    L"code",   L"tt",  L"kbd",   L"var", L"samp"};
const wchar_t* const kShapes[] = {L"rect", L"circle", L"ellipse", L"line", L"polyline", L"polygon", L"path",
                                  L"svg:rect", L"svg:circle", L"svg:ellipse", L"svg:line", L"svg:polyline",
                                  L"svg:polygon", L"svg:path"};

}  // namespace

EKTagActionTable::EKTagActionTable(const EKStyleTables& names)
{
    // The result of the lookup is not tested here: id starts at 0, an identifier that put refuses.
    const auto idOf = [&names](const wchar_t* name) {
        int32_t id = 0;
        EKStyleTables::Find(names.elements, name, &id);
        return id;
    };
    // Identifiers 1 to kEKElemLast are accepted, and slot 0 stays null. A second action for the
    // same identifier replaces and frees the first.
    const auto put = [this](int32_t id, std::unique_ptr<CEKXMLTagActionBase> action) {
        if (id > 0 && id <= kEKElemLast)
            m_actions[static_cast<size_t>(id)] = std::move(action);
    };
    // The action gets its own identifier as well as the slot, along with the content kind of its
    // row.
    for (const PieceEntry& entry : kPieces)
        for (const wchar_t* name : entry.names)
            if (name)
                put(idOf(name), std::make_unique<CEKCtrlPieceTagAction>(idOf(name), entry.kind));
    for (const wchar_t* name : kControls)
        put(idOf(name), std::make_unique<CEKControlTagAction>(idOf(name)));
    put(idOf(L"img"), std::make_unique<CEKImageTagAction>(idOf(L"img"), L"src"));
    // Same action as img, but the source is read from the data attribute.
    put(idOf(L"object"), std::make_unique<CEKImageTagAction>(idOf(L"object"), L"data"));
    put(idOf(L"body"), std::make_unique<CEKBodyTagAction>(idOf(L"body")));
    put(idOf(L"a"), std::make_unique<CEKHyperlinkTagAction>(idOf(L"a")));
    for (const wchar_t* name : {L"svg", L"svg:svg"})
        put(idOf(name), std::make_unique<CEKSVGBlockTagAction>(idOf(name)));
    for (const wchar_t* name : {L"image", L"svg:image"})
        put(idOf(name), std::make_unique<CEKSVGImageTagAction>(idOf(name)));
    // Plain and prefixed shapes share a class but not an object: the action tells its shape by its
    // identifier, and maps the prefixed ones back to the plain ones itself.
    for (const wchar_t* name : kShapes)
        put(idOf(name), std::make_unique<CEKSVGTagAction>(idOf(name)));
}

EKTagActionTable::~EKTagActionTable() = default;

// The table keeps ownership, so the pointer is good only while the table lives. Null comes back
// both for an identifier out of range, such as 0 or 130, and for an element without an action.
const CEKXMLTagActionBase* EKTagActionTable::Find(int32_t elementId) const
{
    if (elementId <= 0 || elementId > kEKElemLast)
        return nullptr;
    return m_actions[static_cast<size_t>(elementId)].get();
}
