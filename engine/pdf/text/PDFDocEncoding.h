// CPDFDocEncoding, the table from bytes of the PDF document encoding to
// Unicode values, and the kit-wide instance that the text-string decoder
// uses. Its records come from "DocEncoding.dat" of the text resources; when
// that is missing every byte is unmapped.
#pragma once

#include "pdf/text/CodeMap.h"

class CPDFDocEncoding : public CCodeMap {
public:
    CPDFDocEncoding() : CCodeMap("DocEncoding.dat") {}
};

// The kit-wide table, made on first use; ReleasePDFDocEncoding deletes it
// (at kit termination) and the next use makes a new one.
CPDFDocEncoding* GetPDFDocEncoding();
void ReleasePDFDocEncoding();
