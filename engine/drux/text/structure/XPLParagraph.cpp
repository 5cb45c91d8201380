/*
 * Ties together a paragraph's fragments, each on one page, their components with boxes, and the
 * flat list of display pieces built from them. BuildDispPieces fills the list, ends the paragraph,
 * drops inner page breaks and passes styles on. The position queries then walk fragments,
 * components and pieces in step, relying on each component's PieceCount to tell which pieces are
 * its own, so counts and list must change together. The paragraph list gathers the paragraphs of
 * the stories and marks itself as their Source, which a dying paragraph uses to take itself out.
 * The editor changes fragments and table, announces each change, and writes, copies or removes by
 * page range.
 */
#include "drux/text/structure/XPLParagraph.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowTable.h"
#include "drux/reflow/XPLFlowTableEditor.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/flow/XPLFragment.h"
#include "drux/text/structure/XPLStory.h"
#include "foundation/Geometry2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The paragraph source's code for an index past the end of its paragraphs.
constexpr int kXPLParagraphListNoSuchParagraph = 21440143;

// Only the general code 1 is replaced by the code that names the failed step; any other result
// passes through. In Write, a 1 from StartElement becomes kXPLParagraphWriteFragmentOpen, while a
// 5 stays 5.
int ParagraphStepCode(int rc, int code)
{
    return rc == 1 ? code : rc;
}

// A component has a box unless its box is a single point.
bool ComponentHasBox(const CXPLFragmentComponent& component)
{
    const __DK_BOX& box = component.Box;
    // A box without width but with height still counts as a box.
    return !(box.x0 == box.x1 && box.y0 == box.y1);
}

// The running values of the walk over a paragraph's fragments and their
// components: the index of the next display piece and the offset of its
// first character.
struct ParagraphRun {
    // Borrowed: the list must stay alive and unchanged for as long as the run is used.
    const std::vector<CXPLDispPiece*>& Pieces;
    size_t Piece = 0;
    uint32_t Offset = 0;

    // The characters of the next `count` pieces (cut at the end of the
    // list), which the run steps over.
    uint32_t Step(int32_t count)
    {
        // With pieces of 3, 0 and 5 characters, Step(2) from the start returns 3 and leaves Piece
        // at 2 and Offset at 3. A count of 0 or less steps over nothing.
        uint32_t chars = 0;
        for (int32_t i = 0; i < count && Piece < Pieces.size(); ++i, ++Piece)
            chars += static_cast<uint32_t>(std::max(0, Pieces[Piece]->GetCharCount()));
        Offset += chars;
        return chars;
    }
    // The characters of the next `count` pieces without stepping.
    uint32_t Peek(int32_t count) const
    {
        uint32_t chars = 0;
        for (size_t p = Piece; p < Piece + static_cast<size_t>(std::max(0, count)) && p < Pieces.size(); ++p)
            chars += static_cast<uint32_t>(std::max(0, Pieces[p]->GetCharCount()));
        return chars;
    }
    bool AtEnd() const { return Piece >= Pieces.size(); }
};

// True without a context or a structure root; otherwise the root decides.
bool ParagraphBuildFlag(const CXPLDocContext* context)
{
    return context == nullptr || context->StructureRoot == nullptr || context->StructureRoot->GetBuildFlag();
}

}  // namespace

// ---- Section components and the paragraph list ------------------------------------------------

void* CXPLSectionComponent::QueryInterface(int32_t identifier)
{
    return identifier == kXEKSelf ? this : nullptr;
}

// The list does not own its paragraphs, which may outlive it. Their Source is cleared so that
// their destructors do not call into a dead list; a paragraph that another list has taken since is
// left alone.
CXPLParagraphList::~CXPLParagraphList()
{
    for (CXPLParagraph* paragraph : Paragraphs) {
        if (paragraph->Source == this)
            paragraph->Source = nullptr;
    }
}

// Only remembers the root; the list stays as it is until Rebuild or AddParagraph fills it.
int CXPLParagraphList::Start(CXPLStructureRoot* root)
{
    if (root == nullptr)
        return 5;
    Root = root;
    return 0;
}

// Loads nothing: it only tells whether the index names a paragraph of the list.
int CXPLParagraphList::Prepare(uint32_t index, CXPLPageHolder*)
{
    return index < Paragraphs.size() ? 0 : kXPLParagraphListNoSuchParagraph;
}

IXPLParagraph* CXPLParagraphList::GetParagraph(uint32_t index)
{
    return index < Paragraphs.size() ? Paragraphs[index] : nullptr;
}

// The list keeps a borrowed pointer and does not look for duplicates. Null is ignored and still
// answers 0.
int CXPLParagraphList::AddParagraph(CXPLParagraph* paragraph)
{
    if (paragraph == nullptr)
        return 0;
    Paragraphs.push_back(paragraph);
    paragraph->Source = this;
    return 0;
}

int CXPLParagraphList::Rebuild()
{
    // Without a root there is nothing to gather from, and the present list is kept.
    if (Root == nullptr)
        return 0;
    // The old paragraphs are released first: one that no story hands back would otherwise go on
    // naming this list as its source. The pointers are still good here, because a listed paragraph
    // that dies takes itself out through ForgetParagraph.
    for (CXPLParagraph* paragraph : Paragraphs) {
        if (paragraph->Source == this)
            paragraph->Source = nullptr;
    }
    Paragraphs.clear();
    // The order of the stories, and of the paragraphs within each, becomes the paragraph index.
    for (CXPLStory* story : Root->Stories)
        story->CollectParagraphs(Paragraphs);
    for (CXPLParagraph* paragraph : Paragraphs)
        paragraph->Source = this;
    return 0;
}

void CXPLParagraphList::ForgetParagraph(CXPLParagraph* paragraph)
{
    // Only compares the pointer, so it can be called from the paragraph's destructor. Paragraphs
    // behind it move down by one index.
    Paragraphs.erase(std::remove(Paragraphs.begin(), Paragraphs.end(), paragraph), Paragraphs.end());
}

// ---- Paragraph ------------------------------------------------------------------------------

CXPLParagraph::~CXPLParagraph()
{
    // A listed paragraph leaves its source and the structure's cache of
    // built paragraphs (which holds listed paragraphs only: one never
    // listed may go on the parse thread and touches neither).
    if (Source != nullptr) {
        Source->ForgetParagraph(this);
        if (Context != nullptr && Context->StructureRoot != nullptr)
            Context->StructureRoot->ForgetParagraph(this);
    }
    // Name, fragments, table and pieces are owned here, and go only after the source and the cache
    // have let go of the paragraph.
    delete Name;
    for (CXPLFragment*& fragment : Fragments) {
        delete fragment;
        fragment = nullptr;
    }
    delete FlowTable;
    XPLDeleteDispPieces(Pieces);
}

int32_t CXPLParagraph::GetObjectKind() const { return kXPLObjectParagraph; }

CXPLEditorObject* CXPLParagraph::GetEditor()
{
    return EnsureEditor<CXPLParagraphEditor>(this);
}

void* CXPLParagraph::QueryInterface(int32_t identifier)
{
    // The result is a bare void pointer, so each case first casts to the very interface asked for:
    // with several bases, their addresses within the object can differ.
    switch (identifier) {
    case kXEKSelf:
        // Callers that cast this back to CXPLParagraph, as MoveFragmentFrom does, depend on it
        // being the class pointer itself.
        return this;
    case kXEKIIDSectionComp:
        return static_cast<IXEKSectionComp*>(this);
    case kXEKIIDParagraph:
        return static_cast<IXEKParagraph*>(this);
    case kXEKIIDParagraphEditor: {
        auto* editor = static_cast<CXPLParagraphEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKParagraphEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

// A style on the paragraph, or having no fragments, settles the answer at once. Otherwise every
// fragment must be complete and the table, if there is one, fully styled.
bool CXPLParagraph::IsComplete() const
{
    if (StyleID != 0 || Fragments.empty())
        return true;
    for (const CXPLFragment* fragment : Fragments) {
        if (!fragment->IsComplete())
            return false;
    }
    return FlowTable != nullptr ? FlowTable->IsFullyStyled() : true;
}

// The parser is reached through the context's structure root; a missing context and a missing
// parser have codes of their own.
int CXPLParagraph::RegisterWithParser()
{
    if (Context == nullptr)
        return kXPLParagraphNoContext;
    IXPLStructureParser* parser =
        Context->StructureRoot != nullptr ? Context->StructureRoot->GetStructureParser() : nullptr;
    if (parser == nullptr)
        return kXPLParagraphNoParser;
    parser->AddParagraph(this);
    return 0;
}

// An empty name answers null just as a missing one does, so a name set to null through the editor
// reads back as null.
const wchar_t* CXPLParagraph::GetName()
{
    return Name != nullptr && !Name->IsEmpty() ? Name->GetBuffer() : nullptr;
}

CXPLFragment* CXPLParagraph::GetFragment(uint32_t index)
{
    return index < Fragments.size() ? Fragments[index] : nullptr;
}

IXEKFlowTable* CXPLParagraph::GetTable()
{
    return FlowTable;
}

// IDs not above 0 name no unit and are refused before the components are searched.
bool CXPLParagraph::HoldsUnit(int64_t blockID, int64_t unitID) const
{
    if (Fragments.empty() || blockID <= 0 || unitID <= 0)
        return false;
    for (const CXPLFragment* fragment : Fragments) {
        for (const CXPLFragmentComponent* component : fragment->Components) {
            if (component->HoldsUnit(blockID, unitID))
                return true;
        }
    }
    return false;
}

// Only the first fragment decides; a paragraph that merely continues on the page is found by
// ContainsPage.
bool CXPLParagraph::StartsOnPage(int64_t pageID)
{
    return !Fragments.empty() && Fragments.front()->PageID == pageID;
}

bool CXPLParagraph::ContainsPage(int64_t pageID)
{
    return std::any_of(Fragments.begin(), Fragments.end(),
                       [pageID](const CXPLFragment* fragment) { return fragment->PageID == pageID; });
}

// False until the pieces are built. After a build only the last piece can be a page break, since
// RemovePageBreaks drops the earlier ones.
bool CXPLParagraph::EndsWithPageBreak()
{
    return Pieces != nullptr && !Pieces->empty() && Pieces->back()->GetType() == kXPLDispPageBreak;
}

void CXPLParagraph::FreeDispPieces()
{
    // The remembered walk points into the list and must go with it: a later list could be
    // allocated at the same address and be mistaken for the one the walk was made on.
    ForgetCharWalk();
    XPLDeleteDispPieces(Pieces);
    CharCount = 0;
}

void CXPLParagraph::ForgetDispPieces()
{
    ForgetCharWalk();
    // Only the list is deleted. The pieces live on, so the caller must already hold them
    // elsewhere; FreeDispPieces is the one that destroys them.
    delete Pieces;
    Pieces = nullptr;
    CharCount = 0;
}

// Unlike IsComplete this does not ask the fragments: without a style of its own, the paragraph
// needs a fully styled table.
bool CXPLParagraph::IsFullyStyled() const
{
    if (StyleID != 0)
        return true;
    return FlowTable != nullptr && FlowTable->IsFullyStyled();
}

void CXPLParagraph::RemovePageBreaks()
{
    // The last piece may be a break and stays, so a list of fewer than two pieces has none to
    // drop.
    if (Pieces == nullptr || Pieces->size() < 2)
        return;
    // The component each piece came from, so that a dropped break leaves
    // the piece counts in step with the list.
    std::vector<CXPLFragmentComponent*> owners(Pieces->size(), nullptr);
    size_t at = 0;
    // The pieces of a table come from no component, so their owners stay null. So do those of
    // pieces beyond the components' counts.
    if (FlowTable == nullptr) {
        for (CXPLFragment* fragment : Fragments) {
            for (CXPLFragmentComponent* component : fragment->Components) {
                for (int32_t i = 0; i < component->PieceCount && at < owners.size(); ++i)
                    owners[at++] = component;
            }
        }
    }
    // Starts at the last piece but one and goes backward, so that an erase moves only pieces
    // already looked at. From text, break, text, break it drops the piece at index 1 and leaves
    // text, text, break.
    for (size_t i = Pieces->size() - 1; i-- > 0;) {
        CXPLDispPiece* piece = (*Pieces)[i];
        if (piece->GetType() != kXPLDispPageBreak)
            continue;
        if (owners[i] != nullptr)
            --owners[i]->PieceCount;
        delete piece;
        Pieces->erase(Pieces->begin() + static_cast<std::ptrdiff_t>(i));
        owners.erase(owners.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::vector<CXPLDispPiece*>* CXPLParagraph::BuildDispPieces(CXPLPageHolder* pageHolder, bool buildFlag)
{
    // A list with pieces is handed back as it is, so a new build needs FreeDispPieces first. An
    // empty one is built again, which gives a paragraph whose pages were not available another
    // chance.
    if (Pieces != nullptr && !Pieces->empty())
        return Pieces;
    FreeDispPieces();
    // Set again at the end of the build; the early returns leave it null.
    ParagraphStyle = nullptr;
    Pieces = new std::vector<CXPLDispPiece*>();
    // Without a page holder the caller still gets a list, an empty one, and not null.
    if (pageHolder == nullptr)
        return Pieces;
    if (FlowTable != nullptr) {
        FlowTable->BuildDispPieces(pageHolder, buildFlag, *Pieces);
    } else if (!Fragments.empty()) {
        for (CXPLFragment* fragment : Fragments) {
            const int64_t pageID = fragment->PageID;
            // The page is fetched only when the holder reports it available; the other fragments
            // are built all the same.
            CXPLPage* page = pageHolder->IsPageAvailable(pageID) != 0 ? fragment->GetPage(pageHolder) : nullptr;
            if (page == nullptr) {
                // The fragment contributes nothing; its components say so.
                for (CXPLFragmentComponent* component : fragment->Components)
                    component->PieceCount = 0;
                continue;
            }
            fragment->BuildDispPieces(*Pieces, pageID, page, buildFlag);
        }
    } else {
        return Pieces;
    }

    // The paragraph end: the last piece's, else the last fragment's. A
    // table ends its paragraph itself (its caption paragraph has ended
    // already).
    if (FlowTable == nullptr && !Pieces->empty() && Pieces->back()->AppendLineFeed() == 0)
        Fragments.back()->AppendParagraphEnd(*Pieces);
    // Must follow the paragraph end, because only then is it settled which piece is last, and
    // precede the styles and the count, which should see just the pieces that remain.
    RemovePageBreaks();

    // Styles pass on to the pieces that have none: from the last styled
    // piece before each, and backward from the first styled piece.
    const CXPLDispPiece* lastStyled = nullptr;
    const CXPLDispPiece* firstStyled = nullptr;
    // With styles none, A, none, B, none, this pass gives none, A, A, B, B, and the next one fills
    // the first piece from A. Only pieces with a style of their own become lastStyled.
    for (CXPLDispPiece* piece : *Pieces) {
        if (piece->Style != nullptr) {
            lastStyled = piece;
            if (firstStyled == nullptr)
                firstStyled = piece;
        } else {
            piece->InheritStyle(lastStyled);
        }
    }
    // Stops at the first styled piece, since the pieces after it were served by the pass above.
    if (firstStyled != nullptr) {
        for (CXPLDispPiece* piece : *Pieces) {
            if (piece == firstStyled)
                break;
            piece->InheritStyle(firstStyled);
        }
    }
    const CXPLPieceStyle* firstStyle = firstStyled != nullptr ? firstStyled->Style : nullptr;

    // The style found by the paragraph's own ID goes first. The first styled piece's style stands
    // in when there is no table or the lookup gives null, and the result can still be null when no
    // piece is styled.
    if (const CXPLStyleTable* table = XPLContextStyleTable(Context))
        ParagraphStyle = table->FindStyle(StyleID);
    if (ParagraphStyle == nullptr)
        ParagraphStyle = firstStyle;

    // A table counts its own characters, and its pieces do not get this paragraph's style set on
    // them.
    if (FlowTable != nullptr) {
        CharCount = static_cast<uint32_t>(std::max(0, FlowTable->GetCharCount()));
        return Pieces;
    }
    CharCount = 0;
    for (CXPLDispPiece* piece : *Pieces) {
        piece->ParagraphStyle = ParagraphStyle;
        CharCount += static_cast<uint32_t>(std::max(0, piece->GetCharCount()));
    }
    return Pieces;
}

bool CXPLParagraph::HitTest(int64_t pageID, double* distance, uint32_t* charIndex, double x, double y)
{
    if (Pieces == nullptr || Pieces->empty() || Fragments.empty() || pageID <= 0 || distance == nullptr ||
        charIndex == nullptr)
        return false;
    // The first component whose box holds the point wins at once. Until then the nearest box is
    // remembered, to be answered with its component's first character.
    double best = DBL_MAX;
    uint32_t bestIndex = 0;
    ParagraphRun run{*Pieces};
    const __DK_POS point{x, y};
    for (const CXPLFragment* fragment : Fragments) {
        if (fragment->PageID != pageID) {
            // Fragments on other pages are stepped over, not skipped, because the index counts
            // from the start of the paragraph.
            run.Step(fragment->GetPieceCount());
            continue;
        }
        for (const CXPLFragmentComponent* component : fragment->Components) {
            if (run.AtEnd())
                break;
            const uint32_t first = run.Offset;
            // Stepped before the box is looked at, so that a component without a box still moves
            // the offset on.
            const uint32_t chars = run.Step(component->PieceCount);
            if (!ComponentHasBox(*component))
                continue;
            const __DK_BOX& box = component->Box;
            if (x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1) {
                const double height = std::fabs(box.y1 - box.y0);
                // The share of the height above the point picks the character: with 20 characters
                // from index 100 and a box from y 50 to 90, a point at y 60 gives 0.25 and index
                // 105. A box without height gives the first character instead of a division by 0.
                const double f = height > 0 ? std::clamp((y - box.y0) / height, 0.0, 1.0) : 0.0;
                *distance = 0;
                *charIndex = first + static_cast<uint32_t>(chars * f);
                return true;
            }
            const double d = PointToDKBoxDistance(point, box);
            // The strict comparison keeps the earlier component when two are equally near.
            if (d < best) {
                best = d;
                bestIndex = first;
            }
        }
    }
    // No component with a box lies on the page; the caller's values are left as they were.
    if (best == DBL_MAX)
        return false;
    *distance = best;
    *charIndex = bestIndex;
    return true;
}

// Turns a place in the page's content into a character index: the component finds the index within
// itself, and the characters before the component are added. It needs built pieces, without which
// there is nothing to count.
bool CXPLParagraph::LocateUnit(CXPLPage* page, int64_t pageID, int64_t blockID, const XPLDispSourceRef* position,
                               uint32_t* charIndex)
{
    if (Pieces == nullptr || Pieces->empty() || Fragments.empty() || pageID <= 0 || blockID <= 0 ||
        position == nullptr || charIndex == nullptr)
        return false;
    const bool buildFlag = ParagraphBuildFlag(Context);
    ParagraphRun run{*Pieces};
    for (const CXPLFragment* fragment : Fragments) {
        if (fragment->PageID != pageID) {
            run.Step(fragment->GetPieceCount());
            continue;
        }
        for (CXPLFragmentComponent* component : fragment->Components) {
            const uint32_t first = run.Offset;
            run.Step(component->PieceCount);
            if (!component->HoldsUnit(blockID, position->UnitID))
                continue;
            uint32_t index = 0;
            // A component that holds the unit but not this position does not end the search; a
            // later one may have it.
            if (component->FindPosition(page, buildFlag, *position, index)) {
                *charIndex = first + index;
                return true;
            }
        }
    }
    return false;
}

bool CXPLParagraph::GetPageCharOffset(int64_t pageID, uint32_t* offset)
{
    if (Fragments.empty() || offset == nullptr)
        return false;
    *offset = 0;
    // Without pieces there are no characters to count: the answer tells only whether the page
    // occurs, and the offset stays 0.
    if (Pieces == nullptr)
        return std::any_of(Fragments.begin(), Fragments.end(),
                           [pageID](const CXPLFragment* fragment) { return fragment->PageID == pageID; });
    // The offset is the number of characters before the first fragment on the page. When no
    // fragment is on it, the offset ends up as that of all fragments' pieces and the answer is
    // false.
    ParagraphRun run{*Pieces};
    for (const CXPLFragment* fragment : Fragments) {
        if (fragment->PageID == pageID) {
            *offset = run.Offset;
            return true;
        }
        run.Step(fragment->GetPieceCount());
    }
    *offset = run.Offset;
    return false;
}

int CXPLParagraph::GetCharPosition(uint32_t charIndex, int64_t* pageID, __DK_POS* point)
{
    if (Pieces == nullptr || Pieces->empty() || Fragments.empty())
        return kXPLParagraphNoPieces;
    // Stands for the page until a component with a box is met.
    int64_t page = Fragments.front()->PageID;
    // The last component with a box up to the character. Components without one borrow its place.
    const CXPLFragmentComponent* current = nullptr;
    double fraction = 0;
    bool passed = false;  // a piece was passed since the current component began
    bool held = false;
    ParagraphRun run{*Pieces};
    size_t firstFragment = 0;
    size_t firstComponent = 0;
    int32_t firstInComponent = 0;
    // Resume where the last walk found its piece when this character lies
    // at or after it, and the fragment, component and piece are still there.
    const CharWalk& last = Walk;
    // Each bounds test comes before the lookup it guards, and ComponentAt is read only once it has
    // proved to be the component still in the list. An index before the remembered offset fails
    // the test and walks from the front.
    if (last.List == Pieces && charIndex >= last.Offset && last.Fragment < Fragments.size() &&
        last.Component < Fragments[last.Fragment]->Components.size() &&
        Fragments[last.Fragment]->Components[last.Component] == last.ComponentAt &&
        last.InComponent < last.ComponentAt->PieceCount && last.Piece < Pieces->size() &&
        (*Pieces)[last.Piece] == last.PieceAt) {
        // Copied out now, because last refers to Walk, which is overwritten when the piece is
        // found.
        firstFragment = last.Fragment;
        firstComponent = last.Component;
        firstInComponent = last.InComponent;
        run.Piece = last.Piece;
        run.Offset = last.Offset;
        page = last.Page;
        current = last.Current;
        passed = last.Passed;
    }
    for (size_t f = firstFragment; f < Fragments.size(); ++f) {
        const CXPLFragment* fragment = Fragments[f];
        const size_t fromComponent = f == firstFragment ? firstComponent : 0;
        for (size_t c = fromComponent; c < fragment->Components.size(); ++c) {
            const CXPLFragmentComponent* component = fragment->Components[c];
            const bool hasBox = ComponentHasBox(*component);
            // In the middle of a component, current, page and passed already hold the restored
            // values and must not be reset. A resume at its first piece may run the reset again,
            // as that gives the same values.
            const bool resumed = f == firstFragment && c == firstComponent && firstInComponent > 0;
            if (hasBox && !resumed) {
                current = component;
                page = fragment->PageID;
                fraction = 0;
                passed = false;
            }
            const int32_t fromPiece = f == firstFragment && c == firstComponent ? firstInComponent : 0;
            for (int32_t i = fromPiece; i < component->PieceCount && !run.AtEnd(); ++i) {
                const size_t pieceIndex = run.Piece;
                const uint32_t s = run.Offset;
                // The walk must remember the state from before this piece, since a resume goes
                // through the piece again.
                const bool passedBefore = passed;
                const uint32_t n = run.Step(1);
                if (charIndex < s + n) {
                    // For a piece of 10 characters starting at 40, characters 40 and 41 give 0 and
                    // character 46 gives 5 / 10. In a component without a box, the character goes
                    // to the bottom of the current box if a piece was passed since that box began,
                    // else to its top.
                    if (n > 0 && hasBox)
                        fraction = charIndex == s ? 0.0 : (double(charIndex) - s - 1) / n;
                    else
                        fraction = passed ? 1.0 : 0.0;
                    held = true;
                    Walk = CharWalk{Pieces, f, c, component, i, pieceIndex, (*Pieces)[pieceIndex],
                                    s, page, current, passedBefore};
                    break;
                }
                passed = true;
            }
            if (held)
                break;
        }
        if (held)
            break;
    }
    // The character lies past the end: it is placed at the bottom of the last box if pieces were
    // passed since, else at its top. The remembered walk is left as it was.
    if (!held)
        fraction = passed ? 1.0 : 0.0;
    if (pageID != nullptr)
        *pageID = page;
    // The point lies on the left edge of the box. If no component had a box it is (0, 0), and the
    // result is still 0.
    if (point != nullptr) {
        if (current != nullptr) {
            const __DK_BOX& box = current->Box;
            point->x = box.x0;
            point->y = box.y0 + std::clamp(fraction, 0.0, 1.0) * std::fabs(box.y1 - box.y0);
        } else {
            *point = __DK_POS{0, 0};
        }
    }
    return 0;
}

// Finds the piece that holds the character and asks its component for the place in the page's
// content. The page must be obtainable from the holder; otherwise the answer is
// kXPLParagraphLocateFailed.
int CXPLParagraph::LocateChar(CXPLPageHolder* pageHolder, uint32_t charIndex, int64_t* pageID,
                              XPLDispSourceRef* position)
{
    if (pageHolder == nullptr)
        return 5;
    if (Pieces == nullptr || Pieces->empty() || Fragments.empty())
        return kXPLParagraphLocateEmpty;
    int64_t page = Fragments.front()->PageID;
    if (pageID != nullptr)
        *pageID = page;
    const bool buildFlag = ParagraphBuildFlag(Context);
    bool visited = false;
    ParagraphRun run{*Pieces};
    for (const CXPLFragment* fragment : Fragments) {
        for (CXPLFragmentComponent* component : fragment->Components) {
            visited = true;
            page = fragment->PageID;
            // Follows the walk, so that a page is reported even when no position is found.
            if (pageID != nullptr)
                *pageID = page;
            const uint32_t first = run.Offset;
            const bool hasBox = ComponentHasBox(*component);
            for (int32_t i = 0; i < component->PieceCount && !run.AtEnd(); ++i) {
                const uint32_t s = run.Offset;
                const uint32_t n = run.Step(1);
                // Characters of a component without a box have no place on the page, so the walk
                // goes on past them.
                if (n == 0 || !hasBox || charIndex < s || charIndex >= s + n)
                    continue;
                CXPLPage* fixedPage = pageHolder->GetPageByID(page);
                XPLDispSourceRef found;
                // The component wants the index counted from its own first character, not from the
                // piece's: with the component at 30 and the piece at 34, character 36 is asked for
                // as 6.
                if (fixedPage == nullptr ||
                    !component->GetPosition(fixedPage, buildFlag, charIndex >= first ? charIndex - first : 0, found))
                    return kXPLParagraphLocateFailed;
                if (position != nullptr)
                    *position = found;
                return 0;
            }
        }
    }
    // Having met any component is enough for 0. In that case pageID names the last component's
    // page and position is untouched, so a caller cannot tell from the result alone that a
    // position was filled in.
    return visited ? 0 : kXPLParagraphLocateNothing;
}

IXEKFragmentComp* CXPLParagraph::GetComponentAtChar(uint32_t charIndex)
{
    if (Pieces == nullptr)
        return nullptr;
    // First the character is turned into a piece index, then the piece index into a component
    // through the piece counts.
    size_t pieceIndex = 0;
    uint32_t chars = 0;
    for (; pieceIndex < Pieces->size(); ++pieceIndex) {
        chars += static_cast<uint32_t>(std::max(0, (*Pieces)[pieceIndex]->GetCharCount()));
        // The sum is the end of this piece, so the first sum above the index marks the piece that
        // holds it. Pieces without characters are never chosen.
        if (chars > charIndex)
            break;
    }
    if (pieceIndex >= Pieces->size())
        return nullptr;
    size_t counted = 0;
    for (CXPLFragment* fragment : Fragments) {
        const size_t fragmentPieces = static_cast<size_t>(std::max(0, fragment->GetPieceCount()));
        // Fragments that end before the piece are passed as a whole. With fragments of 3 and 4
        // pieces and piece 5, the first is passed; if the second has components of 1 and 3 pieces,
        // the sums 4 and 7 pick the latter.
        if (counted + fragmentPieces <= pieceIndex) {
            counted += fragmentPieces;
            continue;
        }
        for (CXPLFragmentComponent* component : fragment->Components) {
            counted += static_cast<size_t>(std::max(0, component->PieceCount));
            if (counted > pieceIndex)
                return component;
        }
        // The piece falls within this fragment's count but beyond those of its components, so no
        // component answers for it.
        return nullptr;
    }
    return nullptr;
}

// The range runs from the paragraph's start to the start of the next: paragraph 4 gives (4, 0) to
// (5, 0). Both ends are set to (0, 0) before the lookup and stay so when the root does not list
// the paragraph.
int CXPLParagraph::GetFlowRange(__DK_FLOWPOSITION* start, __DK_FLOWPOSITION* end)
{
    if (start == nullptr || end == nullptr)
        return 5;
    CXPLStructureRoot* root = Context != nullptr ? Context->StructureRoot : nullptr;
    if (root == nullptr)
        return kXPLParagraphNoStructure;
    *start = __DK_FLOWPOSITION(0, 0);
    *end = __DK_FLOWPOSITION(0, 0);
    uint32_t index = 0;
    if (root->FindParagraphIndex(this, nullptr, index) != 0)
        return kXPLParagraphNotListed;
    *start = __DK_FLOWPOSITION(index, 0);
    *end = __DK_FLOWPOSITION(index + 1, 0);
    return 0;
}

int CXPLParagraph::GetFragmentFlowRange(uint32_t fragmentIndex, __DK_FLOWPOSITION* start, __DK_FLOWPOSITION* end)
{
    int rc = GetFlowRange(start, end);
    if (rc != 0)
        return ParagraphStepCode(rc, kXPLParagraphFragmentRange);
    // GetFlowRange ends at the next paragraph, but a fragment's range stays within this one. The
    // failures below therefore leave both ends at the paragraph's start.
    end->nParaIndex = start->nParaIndex;
    if (fragmentIndex >= Fragments.size())
        return kXPLParagraphNoFragment;
    if (Pieces == nullptr || Pieces->empty())
        return kXPLParagraphFragmentNoPieces;
    ParagraphRun run{*Pieces};
    for (uint32_t i = 0; i < fragmentIndex; ++i)
        run.Step(Fragments[i]->GetPieceCount());
    // In paragraph 4 with fragments of 12 and 30 characters, fragment 1 runs from (4, 12) to (4,
    // 42).
    start->nElemIndex = run.Offset;
    run.Step(Fragments[fragmentIndex]->GetPieceCount());
    end->nElemIndex = run.Offset;
    return 0;
}

int CXPLParagraph::GetComponentFlowRange(uint32_t fragmentIndex, uint32_t componentIndex, __DK_FLOWPOSITION* start,
                                         __DK_FLOWPOSITION* end)
{
    int rc = GetFlowRange(start, end);
    if (rc != 0)
        return ParagraphStepCode(rc, kXPLParagraphComponentRange);
    end->nParaIndex = start->nParaIndex;
    if (fragmentIndex >= Fragments.size())
        return kXPLParagraphComponentFragment;
    const CXPLFragment* fragment = Fragments[fragmentIndex];
    if (componentIndex >= fragment->Components.size())
        return kXPLParagraphNoComponent;
    if (Pieces == nullptr || Pieces->empty())
        return kXPLParagraphComponentNoPieces;
    ParagraphRun run{*Pieces};
    for (uint32_t i = 0; i < fragmentIndex; ++i)
        run.Step(Fragments[i]->GetPieceCount());
    // Counts on from the fragment's start: if 12 characters lie before the fragment and its
    // components have 5 and 7, component 1 runs from 17 to 24.
    for (uint32_t i = 0; i < componentIndex; ++i)
        run.Step(fragment->Components[i]->PieceCount);
    start->nElemIndex = run.Offset;
    run.Step(fragment->Components[componentIndex]->PieceCount);
    end->nElemIndex = run.Offset;
    return 0;
}

// ---- Its editor ------------------------------------------------------------------------------

void* CXPLParagraphEditor::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDParagraphEditor)
        return static_cast<IXEKParagraphEditor*>(this);
    // Anything but the editor's own interface is answered by the paragraph, so either object leads
    // to the other.
    return GetParagraph()->QueryInterface(identifier);
}

int CXPLParagraphEditor::SetName(const wchar_t* name)
{
    CXPLParagraph* paragraph = GetParagraph();
    // The string is made on the first naming. A null name empties it and does not remove it;
    // GetName and Write treat an empty name as none.
    if (paragraph->Name == nullptr)
        paragraph->Name = new CUnicodeString();
    *paragraph->Name = name != nullptr ? name : L"";
    NotifyChanged();
    return 0;
}

int CXPLParagraphEditor::SetStyleID(int64_t id)
{
    // Only the ID is stored here; BuildDispPieces looks the style up from it.
    GetParagraph()->StyleID = id;
    NotifyChanged();
    return 0;
}

int CXPLParagraphEditor::InsertFragment(uint32_t index, IXEKFragment** fragment)
{
    CXPLParagraph* paragraph = GetParagraph();
    auto* created = new CXPLFragment();
    created->SetOwner(paragraph);
    // An index past the end appends.
    const size_t at = std::min<size_t>(index, paragraph->Fragments.size());
    paragraph->Fragments.insert(paragraph->Fragments.begin() + static_cast<std::ptrdiff_t>(at), created);
    // Handed out as a borrowed pointer: the paragraph owns the fragment and deletes it.
    if (fragment != nullptr)
        *fragment = created;
    NotifyChanged();
    return 0;
}

int CXPLParagraphEditor::CreateTable(IXEKFlowTable** table)
{
    CXPLParagraph* paragraph = GetParagraph();
    // A paragraph has at most one table, so pointers to the earlier one are dead after this call.
    delete paragraph->FlowTable;
    paragraph->FlowTable = new CXPLFlowTable();
    paragraph->FlowTable->SetOwner(paragraph);
    if (table != nullptr)
        *table = paragraph->FlowTable;
    NotifyChanged();
    return 0;
}

int CXPLParagraphEditor::MoveFragment(uint32_t from, uint32_t to)
{
    std::vector<CXPLFragment*>& fragments = GetParagraph()->Fragments;
    if (fragments.empty())
        return kXPLParagraphMoveNoFragments;
    if (from >= fragments.size() || to >= fragments.size() || from == to)
        return 5;
    CXPLFragment* moved = fragments[from];
    fragments.erase(fragments.begin() + from);
    // The target counts in the list without the moved fragment, which makes it the final index:
    // moving 0 to 2 in A, B, C, D gives B, C, A, D. The erase leaves room for the largest index
    // allowed, which then appends.
    fragments.insert(fragments.begin() + to, moved);
    NotifyChanged();
    return 0;
}

int CXPLParagraphEditor::MoveFragmentFrom(uint32_t index, IXEKParagraph* source, uint32_t sourceIndex)
{
    if (source == nullptr)
        return 5;
    auto* sourceParagraph = static_cast<CXPLParagraph*>(source->QueryInterface(kXEKSelf));
    // A move within one paragraph is refused, as MoveFragment does that. The source index is
    // checked here so that it can be used directly below.
    if (sourceParagraph == nullptr || sourceParagraph == GetParagraph() || sourceParagraph->GetFragment(sourceIndex) == nullptr)
        return 5;
    // Fetched before either list is touched, so that a failure leaves both paragraphs as they
    // were.
    auto* sourceEditor = static_cast<CXPLParagraphEditor*>(sourceParagraph->GetEditor());
    if (sourceEditor == nullptr)
        return kXPLParagraphMoveSourceNoEditor;
    CXPLFragment* fragment = sourceParagraph->Fragments[sourceIndex];
    CXPLParagraph* paragraph = GetParagraph();
    const size_t at = std::min<size_t>(index, paragraph->Fragments.size());
    paragraph->Fragments.insert(paragraph->Fragments.begin() + static_cast<std::ptrdiff_t>(at), fragment);
    fragment->SetOwner(paragraph);
    NotifyChanged();
    // For a moment both paragraphs list the fragment. The source drops its entry without
    // destroying the fragment, which now belongs to this paragraph.
    sourceEditor->RemoveFragmentAt(sourceIndex, false);
    return 0;
}

// With destroy false the fragment is only taken out, and the caller must own it from then on. An
// empty paragraph answers 1 and an index past the end 5.
int CXPLParagraphEditor::RemoveFragmentAt(uint32_t index, bool destroy)
{
    std::vector<CXPLFragment*>& fragments = GetParagraph()->Fragments;
    if (fragments.empty())
        return 1;
    if (index >= fragments.size())
        return 5;
    CXPLFragment* fragment = fragments[index];
    // Out of the list before the change is announced and the fragment deleted, so that nobody
    // finds a dying fragment through the paragraph.
    fragments.erase(fragments.begin() + index);
    NotifyChanged();
    if (destroy) {
        // The pieces leave the page's piece manager (made ready first when
        // the page has an editor) before they die.
        CXPLDocContext* context = GetParagraph()->Context;
        CXPLStructureRoot* root = context != nullptr ? context->StructureRoot : nullptr;
        if (root != nullptr && root->Document != nullptr) {
            CXPLPageHolder holder(root->Document);
            CXPLPage* page = holder.GetPageByID(fragment->PageID);
            if (page != nullptr && page->HasEditor()) {
                if (auto* editor = static_cast<CXPLFragmentEditor*>(fragment->GetEditor()))
                    editor->ForgetPieces(page);
            }
        }
        delete fragment;
    }
    return 0;
}

int CXPLParagraphEditor::RemoveTable()
{
    CXPLParagraph* paragraph = GetParagraph();
    delete paragraph->FlowTable;
    paragraph->FlowTable = nullptr;
    NotifyChanged();
    return 0;
}

int CXPLParagraphEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLParagraph* paragraph = GetParagraph();
    // The attributes go out before any child element, because a streaming writer cannot add them
    // to an element once its content has begun.
    if (paragraph->Name != nullptr && !paragraph->Name->IsEmpty() &&
        XPLWriteAttribute(writer, L"Name", *paragraph->Name) != 0)
        return kXPLParagraphWriteName;
    // A style ID of 0 means no style and is not written.
    if (version > 0x101 && paragraph->StyleID != 0 &&
        XPLWriteLongAttribute(writer, L"StyleID", paragraph->StyleID) != 0)
        return kXPLParagraphWriteStyleID;
    for (CXPLFragment* fragment : paragraph->Fragments) {
        auto* editor = static_cast<CXPLFragmentEditor*>(fragment->GetEditor());
        if (editor == nullptr)
            return kXPLParagraphWriteFragmentNoEditor;
        // A failure in any step ends the writing at once, with the elements begun so far left open
        // in the writer.
        int rc = writer->StartElement(L"Fragment", nullptr);
        if (rc != 0)
            return ParagraphStepCode(rc, kXPLParagraphWriteFragmentOpen);
        rc = editor->Write(writer, subset, version);
        if (rc != 0)
            return ParagraphStepCode(rc, kXPLParagraphWriteFragment);
        rc = writer->EndElement(L"Fragment", nullptr);
        if (rc != 0)
            return ParagraphStepCode(rc, kXPLParagraphWriteFragmentClose);
    }
    // At version 0x102 a paragraph gets its StyleID but no Table, which starts with 0x103.
    if (version < 0x103 || paragraph->FlowTable == nullptr)
        return 0;
    auto* table = static_cast<CXPLFlowTableEditor*>(paragraph->FlowTable->GetEditor());
    if (table == nullptr)
        return kXPLParagraphWriteTableNoEditor;
    int rc = writer->StartElement(L"Table", nullptr);
    if (rc != 0)
        return ParagraphStepCode(rc, kXPLParagraphWriteTableOpen);
    rc = table->WriteXML(writer, subset, version);
    if (rc != 0)
        return ParagraphStepCode(rc, kXPLParagraphWriteTable);
    rc = writer->EndElement(L"Table", nullptr);
    return rc != 0 ? ParagraphStepCode(rc, kXPLParagraphWriteTableClose) : 0;
}

// The copy belongs to the caller and to the target's context, but is in no paragraph list yet.
// Null means that there is no page lookup or that no fragment was copied.
CXPLParagraph* CXPLParagraphEditor::CopyPageRange(CXPLDocContext* target, uint32_t firstPage, uint32_t endPage)
{
    const CXPLParagraph* source = GetParagraph();
    const IXPLPageLookup* pages = source->Context != nullptr ? source->Context->PageLookup : nullptr;
    if (pages == nullptr)
        return nullptr;
    auto* copy = new CXPLParagraph();
    copy->Context = target;
    if (source->Name != nullptr)
        copy->Name = new CUnicodeString(*source->Name);
    copy->StyleID = source->StyleID;
    for (CXPLFragment* fragment : source->Fragments) {
        const uint32_t page = pages->GetPageNum(fragment->PageID);
        // The end page is excluded: a range of 2 to 5 takes pages 2, 3 and 4.
        if (page < firstPage || page >= endPage)
            continue;
        auto* editor = static_cast<CXPLFragmentEditor*>(fragment->GetEditor());
        CXPLFragment* fragmentCopy = editor != nullptr ? editor->Copy(target) : nullptr;
        if (fragmentCopy == nullptr)
            break;
        fragmentCopy->Owner = copy;
        copy->Fragments.push_back(fragmentCopy);
    }
    if (copy->Fragments.empty()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void CXPLParagraphEditor::RemapIDs(const CXPLIDRemapTable& table)
{
    // The paragraph only passes the table on; each fragment's editor changes its own IDs.
    for (CXPLFragment* fragment : GetParagraph()->Fragments) {
        if (auto* editor = static_cast<CXPLFragmentEditor*>(fragment->GetEditor()))
            editor->RemapIDs(table);
    }
}

bool CXPLParagraphEditor::RemovePageRange(uint32_t firstPage, uint32_t endPage)
{
    CXPLParagraph* paragraph = GetParagraph();
    const IXPLPageLookup* pages = paragraph->Context != nullptr ? paragraph->Context->PageLookup : nullptr;
    if (pages == nullptr)
        return true;
    // The index moves on only past a fragment that stays, since a removal brings the next one to
    // the same place. For fragments on pages 1, 2, 3 and 7 and a range of 2 to 4, index 1 is
    // removed twice and pages 1 and 7 remain.
    for (uint32_t i = 0; i < paragraph->Fragments.size();) {
        const uint32_t page = pages->GetPageNum(paragraph->Fragments[i]->PageID);
        if (page >= firstPage && page < endPage)
            RemoveFragment(i);
        else
            ++i;
    }
    // A paragraph that holds a table is not empty: the table stays.
    return paragraph->Fragments.empty() && paragraph->FlowTable == nullptr;
}
