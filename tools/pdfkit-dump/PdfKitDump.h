// What pdfkit-dump prints about a PDF file as the kit's file parser sees it:
// Size, Root, the cross-reference kind, whether the repair scan ran, the
// linearization and encryption flags, and one line per object.
#pragma once

#include <ostream>

class CPDFParser;

namespace pdfkitdump {

// Writes the report of an opened parser (a null parser reports a file
// without a header). Each object line reads
//   NUMBER GENERATION ENTRY [KIND [/TYPE] [length STORED]]
// where ENTRY is "free", "offset N" or "objstm S", KIND the loaded value's
// kind (null, integer, real, boolean, name, ref, string, dict, array,
// stream), TYPE the Type of a dictionary or stream dictionary and STORED a
// stream's stored data length.
void Dump(CPDFParser* parser, std::ostream& out);

}  // namespace pdfkitdump
