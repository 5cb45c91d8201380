// The attributes that animations and set operations change, by name and by
// their 32-bit identifier.
//
// An identifier is built from fields: bits 24-31 the group (0 attributes of
// the graphic reference or of any unit, 1 attributes of text, path, image,
// composite and pattern units, 2 attributes of shadings), bits 16-23 the
// number of the attribute within its group, bit 13 colour attribute, bit 12
// numeric attribute, bits 10-11 (groups 1 and 2) set for an indexed
// attribute, bits 0-9 the unit kinds that have it (group 0: bits 0-11 all
// set). Identifier 0 names no attribute. Indexed attributes are the
// elements of a list ("Ellipse[1].Center") and carry the element number as
// their index; every other attribute has index 0.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>

// The identifier of an attribute name, compared without regard to the case
// of the letters A to Z; 0 for a null, empty or unknown name. `index`
// (when not null) receives the element number of an indexed name and 0
// otherwise. An indexed name matches its form when the text before the
// bracket and the text from the closing bracket on are those of the form;
// the index is the run of decimal digits right after the bracket (no digits
// give 0, so "[]" and "[-1]" both give 0). An index above 2147483647 is not
// accepted: the name gives 0. A bracketed name that matches no indexed form
// gives 0; it is never taken for a plain name.
int32_t XPLAnimNameToAttr(const wchar_t* name, uint32_t* index);

// The name of an identifier: indexed attributes with the index put between
// the brackets ("Point[2].Color"), the others as they are (the index is
// ignored). 1 on success; 0 for an unknown identifier, which leaves the
// name empty.
int XPLAnimAttrToName(int32_t identifier, uint32_t index, CUnicodeString& name);

// The name form of an identifier (indexed ones with "%d" between their
// brackets), or null for an unknown identifier. `indexFlag` (when not
// null) receives bits 10 and 11 of a known identifier, 0 otherwise.
const wchar_t* XPLAnimAttrNameFormat(int32_t identifier, uint32_t* indexFlag);

// The identifier a type code stands for, and in `index` (when not null) the
// element it selects (0 for plain attributes). Unknown codes give 0 and
// index 0.
int32_t XPLAnimTypeToAttr(int32_t code, uint32_t* index);

// The type code of an identifier's value (0 when it has none): its first
// code; for indexed attributes the code of the element, elements beyond
// the listed codes taking the second one.
int32_t XPLAnimAttrValueKind(int32_t identifier, uint32_t index);
