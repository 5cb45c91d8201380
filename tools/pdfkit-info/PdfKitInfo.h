// pdfkit-info's report of an opened PDF document: the header version, the
// page count, the encryption and owner flags and the permissions, each
// page's boxes, rotation and user unit, and the document information, one
// "key: value" line each.
#pragma once

#include <ostream>
#include <string>

class CDLDoc;

namespace pdfkitinfo {

// Writes the report of an opened document.
void Report(CDLDoc& document, std::ostream& out);
// A number as the shortest text that reads back as the same double.
std::string Number(double value);

}  // namespace pdfkitinfo
