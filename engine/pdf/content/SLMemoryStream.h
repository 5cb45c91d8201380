// CSLMemoryStream, bytes the content layer holds in memory (the data of an
// inline image): the kit's memory stream.
#pragma once

#include "pdf/parser/PDFMemoryStream.h"

using CSLMemoryStream = CPDFMemoryStream;
