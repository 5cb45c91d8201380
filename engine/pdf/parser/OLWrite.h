// The text forms through which PDF objects are written back to a file:
// WriteValue for any handle, and the pieces the object classes share
// (numbers, references and names). Every function writes through the
// file operation's Write and answers the number of bytes written.
// Numbers are formatted without the locale.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstddef>
#include <cstdint>

class IDPKCBFileOP;

// The text of a value held in a handle:
//   null "null ", integer "%d ", inline real rounded to single precision
//   with six decimals and a blank ("0.500000 "), boolean "true "/"false ",
//   name "/escaped ", inline reference "n g R ", keyword "kw " (nothing when
//   empty), an object its WriteIndirect text. Other kinds write nothing.
int32_t WriteValue(const CDPKObjectHandle& handle, IDPKCBFileOP* file);

// A member of an array or dictionary: an indirect object as "n g R"
// followed by the given text, anything else as WriteValue.
int32_t OLWriteMember(const CDPKObjectHandle& handle, IDPKCBFileOP* file, const char* afterReference);

// Raw bytes and zero-terminated text.
int32_t OLWriteBytes(IDPKCBFileOP* file, const void* bytes, size_t count);
int32_t OLWriteText(IDPKCBFileOP* file, const char* text);
// The decimal integer followed by the given text (may be "").
int32_t OLWriteInteger(IDPKCBFileOP* file, int64_t value, const char* after);
// "n g R" followed by the given text.
int32_t OLWriteReference(IDPKCBFileOP* file, int32_t number, int32_t generation, const char* after);
// "/", the name with every byte outside 33..126 and every delimiter or "#"
// written as "#" and two lower-case hexadecimal digits, then one blank.
// Names of any length are written, the empty name as "/ ".
int32_t OLWriteName(IDPKCBFileOP* file, const char* name);

// Formats a real with three decimals, trailing zeros and a trailing point
// removed ("2.5", "3", "-0"); a value that is not finite gives "0". Returns
// the length written into the buffer, which needs kOLRealTextSize bytes.
constexpr size_t kOLRealTextSize = 400;
size_t OLFormatReal3(double value, char* buffer);
