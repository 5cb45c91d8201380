/*
 * Keeps one set of style objects in a function-local static and hands out plain pointers into it.
 * InitStyleTables fills the set in dependency order and records the outcome in two flags; the
 * getters look at the success flag alone, so a partly built set is not handed out. FreeStyleTables
 * empties the set and clears both flags, which makes another build possible. Flags and pointers
 * have no lock, so building and freeing must not overlap with each other or with a getter. The
 * built-in sheet is constant text and does not depend on this state.
 */
#include "epub/css/KitStyles.h"

#include <memory>
#include <new>

#include "epub/xhtml/EKTagActionTable.h"

namespace {

// Two flags, because a build can be untried, failed or succeeded. built without succeeded marks a
// failed attempt, which InitStyleTables does not repeat until FreeStyleTables has cleared both.
struct KitStyleState {
    bool built = false;
    bool succeeded = false;
    std::unique_ptr<EKStyleTables> tables;
    std::unique_ptr<EKStyle> emptyStyle;
    std::unique_ptr<EKStyle> defaultStyle;
    std::unique_ptr<EKTagActionTable> tagActions;
};

KitStyleState& State()
{
    // Constructed on the first call, so code that runs during static initialisation cannot meet it
    // before it exists.
    static KitStyleState state;
    return state;
}

EKStyleEdges ZeroPixelEdges()
{
    EKStyleEdges edges;
    edges.left = edges.top = edges.right = edges.bottom = EKLength{kEKUnitPx, 0.0};
    return edges;
}

// Every sub-record present, with the values a chapter falls back to.
std::unique_ptr<EKStyle> MakeDefaultStyle()
{
    // Only this allocation reports failure by returning null. The sub-records below use plain new
    // and throw std::bad_alloc, which InitStyleTables catches.
    auto style = std::unique_ptr<EKStyle>(new (std::nothrow) EKStyle);
    if (!style)
        return nullptr;
    const EKLength initial{kEKUnitInitial, 0.0};

    auto* font = new EKStyleFont;
    font->fontStyle = 1;
    font->fontWeight = 400;
    font->fontSize = EKLength{kEKUnitEm, 1.0};
    font->fontVariant = 1;
    font->lineHeight = initial;
    style->font = font;

    auto* text = new EKStyleText;
    // Decoration values are bits, so 16 is one bit, whereas the 1s around it are plain codes.
    text->textDecoration = 16;
    text->textTransform = 1;
    text->textIndent = text->wordSpacing = text->letterSpacing = initial;
    text->whiteSpace = 1;
    text->direction = 1;
    style->text = text;

    auto* list = new EKStyleList;
    list->type = 2;
    list->position = 2;
    style->list = list;

    auto* table = new EKStyleTable;
    table->borderCollapse = 1;
    table->captionSide = 1;
    table->emptyCells = 2;
    table->tableLayout = 1;
    style->table = table;

    // Three separate objects, so extra edges, padding and margin share no record and one can
    // change without the others.
    style->extraEdges = new EKStyleEdges(ZeroPixelEdges());
    style->padding = new EKStyleEdges(ZeroPixelEdges());
    style->margin = new EKStyleEdges(ZeroPixelEdges());

    auto* box = new EKStyleBox;
    box->display = 1;
    box->floatMode = 1;
    box->width = box->minWidth = box->maxWidth = initial;
    box->height = box->minHeight = box->maxHeight = initial;
    style->box = box;

    auto* background = new EKStyleBackground;
    background->color = EKColor{kEKColorDefaultBackground, 255, 0, 0, 0};
    background->repeat = 1;
    background->attachment = 1;
    background->positionX = background->positionY = EKLength{kEKUnitPercent, 0.0};
    style->background = background;

    auto* border = new EKStyleBorder;
    // Loops over addresses so that the border's own sides are changed, not copies. Their style and
    // colour stay as EKStyleBorder constructs them, while the outline below sets all three.
    for (EKBorderSide* side : {&border->left, &border->top, &border->right, &border->bottom})
        side->widthKind = kEKBorderWidthMedium;
    style->border = border;

    auto* outline = new EKStyleOutline;
    outline->side.widthKind = kEKBorderWidthMedium;
    outline->side.style = 1;
    outline->side.color = EKColor{kEKColorDefaultOutline, 255, 0, 0, 0};
    style->outline = outline;

    auto* pageBreak = new EKStylePageBreak;
    pageBreak->before = pageBreak->inside = pageBreak->after = 1;
    style->pageBreak = pageBreak;

    auto* ruby = new EKStyleRuby;
    ruby->position = 1;
    ruby->align = 1;
    style->ruby = ruby;
    return style;
}

}  // namespace

bool InitStyleTables()
{
    KitStyleState& state = State();
    if (state.built)
        return state.succeeded;
    // Set before the work starts, so a failed build counts as tried: a second call returns false
    // at once instead of allocating everything again.
    state.built = true;
    try {
        state.tables = std::make_unique<EKStyleTables>();
        state.tables->Build();
        state.emptyStyle = std::make_unique<EKStyle>();
        state.defaultStyle = MakeDefaultStyle();
        // Takes the filled tables as its argument, so it has to come after Build.
        state.tagActions = std::make_unique<EKTagActionTable>(*state.tables);
    } catch (const std::bad_alloc&) {
        // Dropping the tables makes the check below fail. Objects finished before the exception
        // stay in the state, out of reach of the getters, until FreeStyleTables.
        state.tables.reset();
    }
    // Needed besides the catch: MakeDefaultStyle can return null without an exception, and then
    // the tag actions are still built but the result must be false.
    state.succeeded = state.tables && state.emptyStyle && state.defaultStyle && state.tagActions;
    return state.succeeded;
}

// Pointers obtained from the getters dangle after this call, so their users must be done with
// them. With nothing built it changes nothing, as resetting an empty pointer has no effect.
void FreeStyleTables()
{
    KitStyleState& state = State();
    state.emptyStyle.reset();
    state.tables.reset();
    state.defaultStyle.reset();
    state.tagActions.reset();
    state.built = false;
    state.succeeded = false;
}

const EKStyle* GetEmptyStyle()
{
    // Tests the flag and not the pointer, because the empty style can exist after a build that
    // failed at a later step.
    return State().succeeded ? State().emptyStyle.get() : nullptr;
}

const EKStyle* GetDefaultStyle()
{
    return State().succeeded ? State().defaultStyle.get() : nullptr;
}

const EKStyleTables* GetStyleTables()
{
    return State().succeeded ? State().tables.get() : nullptr;
}

const EKTagActionTable* GetTagActions()
{
    return State().succeeded ? State().tagActions.get() : nullptr;
}

// Tokens are separated by spaces only, so every selector list splits at its
// commas.
const wchar_t kEKDefaultStyleSheet[] =
    L"li { display: list-item } "
    L"table { display: table } "
    L"tr { display: table-row } "
    L"thead { display: table-header-group } "
    L"tbody { display: table-row-group } "
    L"tfoot { display: table-footer-group } "
    L"col { display: table-column } "
    L"colgroup { display: table-column-group } "
    L"td, th { display: table-cell } "
    L"caption { display: table-caption } "
    L"th { font-weight: bolder; text-align: center } "
    L"caption { text-align: center } "
    L"body { margin: 8px } "
    L"h1 { font-size: 2em; margin: .67em 0 } "
    L"h2 { font-size: 1.5em; margin: .75em 0 } "
    L"h3 { font-size: 1.17em; margin: .83em 0 } "
    L"h4, p, blockquote, ul, fieldset, form, ol, dl, dir, menu { margin: 1.12em 0 } "
    L"h5 { font-size: .83em; margin: 1.5em 0 } "
    L"h6 { font-size: .75em; margin: 1.67em 0 } "
    L"h1, h2, h3, h4, h5, h6, b, strong { font-weight: bold } "
    L"blockquote { margin-left: 40px; margin-right: 40px } "
    L"i, cite, em, var, address { font-style: italic } "
    L"pre, tt, code, kbd, samp { font-family: monospace } "
    L"pre { white-space: pre } "
    L"button, textarea, input, select { display: inline-block } "
    L"sub { vertical-align: sub } "
    L"sup { vertical-align: super } "
    L"table { border-spacing: 2px } "
    L"thead, tbody, tfoot { vertical-align: middle } "
    L"td, th, tr { vertical-align: inherit } "
    L"s, strike, del { text-decoration: line-through } "
    L"hr { margin: 0.5em 0; border: 1px inset } "
    L"ol, ul, dir, menu, dd { margin-left: 40px } "
    L"ol { list-style-type: decimal } "
    L"ol ul, ul ol, ul ul, ol ol { margin-top: 0; margin-bottom: 0 } "
    L"u, ins { text-decoration: underline } "
    L"center { text-align: center } "
    L"a { text-decoration: underline; color: blue } "
    L"big { font-size: larger } "
    L"small { font-size: smaller }";
