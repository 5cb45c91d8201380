/*
 * Creates real objects without a parser and writes them as short decimal text.
 */
#include "pdf/parser/OLDouble.h"

#include "pdf/parser/OLWrite.h"

CDPKObjectHandle COLDouble::Create(int32_t number, int32_t generation, double value)
{
    return CDPKObjectHandle(new COLDouble(number != -1, number, generation, value));
}

int32_t COLDouble::Write(IDPKCBFileOP* file)
{
    char buffer[kOLRealTextSize + 2];
    size_t length = OLFormatReal3(m_value, buffer);
    // The blank goes right after the text: 2.5 gives length 3, so 4 bytes are written.
    buffer[length++] = ' ';
    return OLWriteBytes(file, buffer, length);
}
