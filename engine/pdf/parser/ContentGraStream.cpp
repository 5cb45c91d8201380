/*
 * A free-function front to CContentGraStream::Append that accepts a null list.
 */
#include "pdf/parser/ContentGraStream.h"

void SLPointListAppend(CContentGraStream* list, const SLPathRecord& record)
{
    if (list)
        list->Append(record);
}
