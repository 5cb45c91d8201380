/*
 * Supplies the counting, numbering, indirect framing and reference walking shared by the object
 * kinds. A walk goes from Visit through VisitHandle into held objects and ends in VisitReference,
 * which resolves a reference and hands the result to the visitor without descending into it.
 */
#include "pdf/parser/OLObject.h"

#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLNameTable.h"
#include "pdf/parser/OLWrite.h"
#include "pdf/parser/PDFParser.h"

IOLVisitor::~IOLVisitor() = default;

COLObject::COLObject(CPDFParser* parser, bool indirect, int32_t number, int32_t generation)
    : m_indirect(indirect ? 1 : 0),
      m_parser(parser),
      m_number(number),
      m_generation(generation),
      m_refCount(0)
{
}

COLObject::~COLObject() = default;

void COLObject::Visit(IOLVisitor*) {}

void COLObject::Destroy() { delete this; }

void COLObject::Release()
{
    if (--m_refCount <= 0) {
        // The count is put back to 0 because Destroy may do nothing, as for constants, and the
        // object then lives on.
        m_refCount = 0;
        Destroy();
    }
}

void COLObject::SetIndirect(int32_t number, int32_t generation)
{
    m_indirect = 1;
    m_number = number;
    m_generation = generation;
}

void COLObject::SetDirect()
{
    m_indirect = 0;
    m_number = 0;
    m_generation = 0;
}

int32_t COLObject::WriteIndirect(IDPKCBFileOP* file)
{
    if (!m_indirect)
        return Write(file);
    // Object 12 of generation 0 starts with "12 0 obj\r".
    int32_t total = OLWriteInteger(file, m_number, " ");
    total += OLWriteInteger(file, m_generation, " obj\r");
    total += Write(file);
    total += OLWriteText(file, "endobj\r");
    return total;
}

void COLObject::VisitHandle(IOLVisitor* visitor, const CDPKObjectHandle& handle)
{
    // Only an inline reference has this kind; a held COLRef takes the other branch, and its own
    // Visit leads to VisitReference as well.
    if (handle.GetKind() == kOLKindRef)
        VisitReference(visitor, handle.GetRefNumber(), handle.GetRefGeneration());
    else if (handle.HoldsObject())
        handle.GetObject()->Visit(visitor);
}

void COLObject::VisitReference(IOLVisitor* visitor, int32_t number, int32_t generation)
{
    // The filter runs before the parser is asked, so a refused number costs no object load.
    if (!visitor || !visitor->ShouldVisit(number, generation))
        return;
    CPDFParser* parser = visitor->GetParser();
    if (!parser)
        return;
    CDPKObjectHandle object = parser->GetObject(number, generation);
    if (!object.HasValue())
        return;
    // A page dictionary is never added, so a walk does not spread from one
    // page to the others through Parent.
    if (object.GetKind() == kOLKindDict + 1) {
        const CDPKObjectHandle type = static_cast<COLDict*>(object.GetObject())->Get("Type");
        // Comparing pointers is enough because "Page" is a well-known name.
        if (type.IsName() && type.GetName() == COLNameTable::FindWellKnown("Page"))
            return;
    }
    visitor->Add(object);
}
