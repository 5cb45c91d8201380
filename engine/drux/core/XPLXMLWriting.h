// Small steps of writing the model's XML parts, shared by the writers of
// the main entry and of the document information.
#pragma once

#include "foundation/UnicodeString.h"
#include "package/xml/XMLWriter.h"

// Writes <name>text</name>; any failure gives the code.
inline int XPLWriteTextElement(IEosXMLSAXWriter* writer, const wchar_t* name,
                               const CUnicodeString& text, int code)
{
    if (writer->StartElement(name, nullptr) != 0 || writer->WriteString(text) != 0 ||
        writer->EndElement(name, nullptr) != 0)
        return code;
    return 0;
}

// Writes <name>path</name> with the path made relative to the writer's base
// folder; any failure gives the code.
inline int XPLWritePathElement(IEosXMLSAXWriter* writer, const wchar_t* name,
                               const CUnicodeString& path, int code)
{
    CUnicodeString relative = path;
    writer->MakeRelativePath(relative);
    return XPLWriteTextElement(writer, name, relative, code);
}
