/*
 * Creates boolean objects and writes them as a PDF keyword whose trailing blank separates it from
 * the next token.
 */
#include "pdf/parser/OLBoolean.h"

#include "pdf/parser/OLWrite.h"

CDPKObjectHandle COLBoolean::Create(CPDFParser* parser, bool indirect, int32_t number,
                                    int32_t generation, bool value)
{
    return CDPKObjectHandle(new COLBoolean(parser, indirect, number, generation, value));
}

int32_t COLBoolean::Write(IDPKCBFileOP* file)
{
    return OLWriteText(file, m_value ? "true " : "false ");
}
