/*
 * Builds name objects that keep the interned pointer they are given, with a null pointer replaced
 * by empty text.
 */
#include "pdf/parser/OLName.h"

#include "pdf/parser/OLWrite.h"

CDPKObjectHandle COLName::Create(CPDFParser* parser, bool indirect, int32_t number,
                                 int32_t generation, const char* interned)
{
    return CDPKObjectHandle(new COLName(parser, indirect, number, generation, interned ? interned : ""));
}

int32_t COLName::Write(IDPKCBFileOP* file) { return OLWriteName(file, m_name); }
