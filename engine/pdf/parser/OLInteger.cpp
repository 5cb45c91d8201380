/*
 * Creates integer objects and writes them in decimal; the indirect flag picks the ending, so 42
 * becomes "42\r" or "42 ".
 */
#include "pdf/parser/OLInteger.h"

#include "pdf/parser/OLWrite.h"

CDPKObjectHandle COLInteger::Create(CPDFParser* parser, bool indirect, int32_t number,
                                    int32_t generation, int32_t value)
{
    return CDPKObjectHandle(new COLInteger(parser, indirect, number, generation, value));
}

int32_t COLInteger::Write(IDPKCBFileOP* file)
{
    return OLWriteInteger(file, m_value, IsIndirect() ? "\r" : " ");
}
