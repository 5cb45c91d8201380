// Object kinds (GetObjectKind) of the classes of the logical structure and
// of the flow content of its paragraphs.
#pragma once

#include <cstdint>

constexpr int32_t kXPLObjectReferenceObjList = 48;
constexpr int32_t kXPLObjectRuby = 49;
constexpr int32_t kXPLObjectPiece = 50;
constexpr int32_t kXPLObjectMarker = 51;
constexpr int32_t kXPLObjectRubyGroup = 53;
constexpr int32_t kXPLObjectQuoteAnnot = 63;
constexpr int32_t kXPLObjectFragment = 64;
constexpr int32_t kXPLObjectParagraph = 65;
constexpr int32_t kXPLObjectSection = 66;
constexpr int32_t kXPLObjectStory = 67;
constexpr int32_t kXPLObjectStyleTable = 68;
