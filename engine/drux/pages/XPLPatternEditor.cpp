/*
 * Changes a pattern in place and serialises it. The setters store the value as given, apart from
 * the reflect method, which the pattern limits, and then call NotifyChanged. The cell setters need
 * a cell, so CreateCellContent comes first for a new pattern. WriteXML puts out the attributes
 * before any child element and stops at the first failure, returning a code that tells which step
 * failed; what was written up to then stays in the writer.
 */
#include "drux/pages/XPLPatternEditor.h"

#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLContentEditor.h"
#include "drux/pages/XPLPatternCellContent.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

#include <cmath>

namespace {

// Origins and steps within this of their default are not written.
constexpr double kPatternWriteTolerance = 1e-4;

}  // namespace

void* CXPLPatternEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDPattern:
        return GetPattern() != nullptr ? static_cast<IXEKPattern*>(GetPattern()) : nullptr;
    case kXEKIIDPatternEditor:
        return static_cast<IXEKPatternEditor*>(this);
    default:
        return CXPLGraphicUnitEditor::QueryInterface(identifier);
    }
}

void CXPLPatternEditor::AttachContext(CXPLDocContext& context)
{
    if (CXPLPatternCellContent* cell = GetPattern()->CellContent) {
        if (CXPLEditorObject* editor = cell->GetEditor())
            editor->AttachContext(context);
    }
    CXPLGraphicUnitEditor::AttachContext(context);
}

int CXPLPatternEditor::CreateCellContent()
{
    CXPLPattern* pattern = GetPattern();
    // An existing cell is kept with its content; the change is still notified and 0 returned.
    if (pattern->CellContent == nullptr) {
        auto* cell = new CXPLPatternCellContent();
        // The pattern takes ownership before anything can fail, so its destructor frees the cell
        // even when one of the returns below is taken.
        pattern->CellContent = cell;
        cell->SetOwner(pattern);
        auto* editor = dynamic_cast<CXPLContentEditor*>(cell->GetEditor());
        if (editor == nullptr)
            return kXPLPatternCellNoEditor;
        if (int rc = editor->EnsureLayers(); rc != 0)
            return EosSiteCode(rc, kXPLPatternCellPrepare);
    }
    NotifyChanged();
    return 0;
}

int CXPLPatternEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLPattern* pattern = GetPattern();
    CXPLPatternCellContent* cell = pattern->CellContent;
    // Tested before any output, so a pattern without a cell leaves the writer untouched.
    if (cell == nullptr)
        return kXPLPatternWriteNoCell;
    // All attributes have to precede WriteCommonElements, since XML keeps them in the start tag,
    // which the first child element closes.
    if (int rc = WriteCommonAttributes(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLPatternWriteCommon);
    // The negated test refuses NaN as well as zero and negative sizes. SetWidth stores any value,
    // so this is where a bad one is caught.
    if (!(pattern->Width > 0))
        return kXPLPatternBadSize;
    if (XPLWriteDoubleAttribute(writer, L"Width", pattern->Width) != 0)
        return kXPLPatternWriteWidth;
    if (!(pattern->Height > 0))
        return kXPLPatternBadSize;
    if (XPLWriteDoubleAttribute(writer, L"Height", pattern->Height) != 0)
        return kXPLPatternWriteHeight;
    // One coordinate beyond the tolerance is enough to write both, so an origin of (0, 0.5) is
    // written in full.
    if (std::fabs(pattern->ViewportOrg.x) > kPatternWriteTolerance ||
        std::fabs(pattern->ViewportOrg.y) > kPatternWriteTolerance) {
        if (XPLWriteAttributeWith(writer, L"ViewportOrg", [&] { return writer->WritePos(&pattern->ViewportOrg); }) != 0)
            return kXPLPatternWriteOrigin;
    }
    // An absent step already reads back as the cell's width, so one that matches it is left out.
    // With a cell 20 wide, a step of 20.00005 is dropped and one of 25 is written.
    if (pattern->XStep != nullptr && *pattern->XStep > 0 &&
        std::fabs(*pattern->XStep - cell->CellWidth) > kPatternWriteTolerance) {
        if (XPLWriteDoubleAttribute(writer, L"XStep", *pattern->XStep) != 0)
            return kXPLPatternWriteXStep;
    }
    if (pattern->YStep != nullptr && *pattern->YStep > 0 &&
        std::fabs(*pattern->YStep - cell->CellHeight) > kPatternWriteTolerance) {
        if (XPLWriteDoubleAttribute(writer, L"YStep", *pattern->YStep) != 0)
            return kXPLPatternWriteYStep;
    }
    // Method 0 falls to the default case and writes nothing, which leaves the attribute absent.
    switch (static_cast<int32_t>(pattern->ReflectMethod)) {
    case 1:
        if (XPLWriteAttribute(writer, L"ReflectMethod", CUnicodeString(L"Row")) != 0)
            return kXPLPatternWriteRow;
        break;
    case 2:
        if (XPLWriteAttribute(writer, L"ReflectMethod", CUnicodeString(L"Column")) != 0)
            return kXPLPatternWriteColumn;
        break;
    case 3:
        if (XPLWriteAttribute(writer, L"ReflectMethod", CUnicodeString(L"RowAndColumn")) != 0)
            return kXPLPatternWriteRowAndColumn;
        break;
    default:
        break;
    }
    if (int rc = WriteCommonElements(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLPatternWriteElements);
    // The cell's editor is obtained before the element starts, so a refusal does not leave an
    // opened CellContent behind.
    auto* cellEditor = dynamic_cast<CXPLContentEditor*>(cell->GetEditor());
    if (cellEditor == nullptr)
        return kXPLPatternWriteNoCellEditor;
    if (writer->StartElement(L"CellContent", nullptr) != 0)
        return kXPLPatternWriteCellStart;
    // A cell fresh from CreateCellContent is 0 by 0 and is refused here until SetCellWidth and
    // SetCellHeight have given it a size.
    if (!(cell->CellWidth > 0))
        return kXPLPatternBadCell;
    if (XPLWriteDoubleAttribute(writer, L"CellWidth", cell->CellWidth) != 0)
        return kXPLPatternWriteCellWidth;
    if (!(cell->CellHeight > 0))
        return kXPLPatternBadCell;
    if (XPLWriteDoubleAttribute(writer, L"CellHeight", cell->CellHeight) != 0)
        return kXPLPatternWriteCellHeight;
    if (int rc = cellEditor->WriteLayers(writer, subset, version, nullptr); rc != 0)
        return EosSiteCode(rc, kXPLPatternWriteLayers);
    if (writer->EndElement(L"CellContent", nullptr) != 0)
        return kXPLPatternWriteCellEnd;
    return 0;
}

int CXPLPatternEditor::SetWidth(double width)
{
    GetPattern()->Width = width;
    NotifyChanged();
    // The pattern's boundary is built from Width and Height, so only the two size setters refresh
    // the cached one; origin, steps, reflection and cell size do not enter it.
    UpdateCachedBoundary();
    return 0;
}

int CXPLPatternEditor::SetHeight(double height)
{
    GetPattern()->Height = height;
    NotifyChanged();
    UpdateCachedBoundary();
    return 0;
}

int CXPLPatternEditor::SetViewportOrg(const __DK_POS& origin)
{
    GetPattern()->ViewportOrg = origin;
    NotifyChanged();
    return 0;
}

int CXPLPatternEditor::SetXStep(double step)
{
    GetPattern()->SetXStep(step);
    NotifyChanged();
    return 0;
}

int CXPLPatternEditor::SetYStep(double step)
{
    GetPattern()->SetYStep(step);
    NotifyChanged();
    return 0;
}

int CXPLPatternEditor::SetReflectMethod(int32_t method)
{
    // A method outside 0 to 3 is stored as 0 and still reported as success.
    GetPattern()->SetReflectMethod(method);
    NotifyChanged();
    return 0;
}

int CXPLPatternEditor::SetCellWidth(double width)
{
    CXPLPatternCellContent* cell = GetPattern()->CellContent;
    // The setter does not make a missing cell; it returns 5 and notifies nobody.
    if (cell == nullptr)
        return 5;
    cell->CellWidth = width;
    NotifyChanged();
    return 0;
}

int CXPLPatternEditor::SetCellHeight(double height)
{
    CXPLPatternCellContent* cell = GetPattern()->CellContent;
    if (cell == nullptr)
        return 5;
    cell->CellHeight = height;
    NotifyChanged();
    return 0;
}
