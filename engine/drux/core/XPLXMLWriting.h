// Small steps of writing the model's XML parts, shared by the writers of
// the main entry and of the document information.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>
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

// Writes one attribute: starts it, lets `value` write the value, ends it.
// 0, or the result of the first step that fails.
template <typename WriteValue>
inline int XPLWriteAttributeWith(IEosXMLSAXWriter* writer, const wchar_t* name, WriteValue value)
{
    int rc = writer->StartAttribute(name);
    if (rc != 0)
        return rc;
    rc = value();
    if (rc != 0)
        return rc;
    return writer->EndAttribute();
}

inline int XPLWriteAttribute(IEosXMLSAXWriter* writer, const wchar_t* name, const CUnicodeString& text)
{
    return XPLWriteAttributeWith(writer, name, [&] { return writer->WriteString(text); });
}

inline int XPLWriteIntAttribute(IEosXMLSAXWriter* writer, const wchar_t* name, int32_t value)
{
    return XPLWriteAttributeWith(writer, name, [&] { return writer->WriteInt(value); });
}

inline int XPLWriteLongAttribute(IEosXMLSAXWriter* writer, const wchar_t* name, int64_t value)
{
    return XPLWriteAttributeWith(writer, name, [&] { return writer->WriteLong(value); });
}

inline int XPLWriteDoubleAttribute(IEosXMLSAXWriter* writer, const wchar_t* name, double value)
{
    return XPLWriteAttributeWith(writer, name, [&] { return writer->WriteDouble(value); });
}

// Writes <name> with the value written by `value` as its text. 0, or the
// result of the first step that fails.
template <typename WriteValue>
inline int XPLWriteElementWith(IEosXMLSAXWriter* writer, const wchar_t* name, WriteValue value)
{
    int rc = writer->StartElement(name, nullptr);
    if (rc != 0)
        return rc;
    rc = value();
    if (rc != 0)
        return rc;
    return writer->EndElement(name, nullptr);
}
