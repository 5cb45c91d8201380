/*
 * Holds a reference as an object and follows references to their target. Resolve asks the parser
 * for one object at a time and remembers each pair of numbers it has followed, so damaged chains
 * end in the null handle.
 */
#include "pdf/parser/OLRef.h"

#include "pdf/parser/OLWrite.h"
#include "pdf/parser/PDFParser.h"

CDPKObjectHandle COLRef::Create(int32_t number, int32_t generation)
{
    return CDPKObjectHandle(new COLRef(nullptr, false, -1, 0, number, generation));
}

CDPKObjectHandle COLRef::Create(CPDFParser* parser, bool indirect, int32_t ownNumber,
                                int32_t ownGeneration, int32_t number, int32_t generation)
{
    return CDPKObjectHandle(new COLRef(parser, indirect, ownNumber, ownGeneration, number, generation));
}

CDPKObjectHandle COLRef::Resolve(const CDPKObjectHandle& handle, CPDFParser* parser)
{
    if (!handle.IsReference())
        return handle;
    if (!parser)
        return CDPKObjectHandle::Null();
    // The references followed so far; a repeat means a cycle.
    int32_t numbers[kMaxHops];
    int32_t generations[kMaxHops];
    CDPKObjectHandle result = handle;
    for (int hop = 0; result.IsReference(); ++hop) {
        // Tested before the arrays are written, so hop stays a valid index; 32 references can be
        // followed, and a 33rd gives null.
        if (hop == kMaxHops)
            return CDPKObjectHandle::Null();
        const int32_t number = result.GetRefNumber();
        const int32_t generation = result.GetRefGeneration();
        // With 5 pointing to 7 and 7 back to 5, the pairs for 5 and 7 are stored and hop 2 finds 5
        // again.
        for (int i = 0; i < hop; ++i) {
            if (numbers[i] == number && generations[i] == generation)
                return CDPKObjectHandle::Null();
        }
        numbers[hop] = number;
        generations[hop] = generation;
        result = parser->GetObject(number, generation);
    }
    return result;
}

void COLRef::Visit(IOLVisitor* visitor) { VisitReference(visitor, m_refNumber, m_refGeneration); }

int32_t COLRef::Write(IDPKCBFileOP* file)
{
    return OLWriteReference(file, m_refNumber, m_refGeneration, " ");
}
