// CPDFDocEncoding, the table from bytes of the PDF document encoding to
// Unicode values, and the kit-wide instance that the text-string decoder
// uses. Its records come from the kit's resources; until they are installed
// the table is empty and every byte is unmapped.
#pragma once

#include "pdf/text/CodeMap.h"

class CPDFDocEncoding : public CCodeMap {
};

// The kit-wide table, made on first use; ReleasePDFDocEncoding deletes it
// (at kit termination) and the next use makes a new one.
CPDFDocEncoding* GetPDFDocEncoding();
void ReleasePDFDocEncoding();
