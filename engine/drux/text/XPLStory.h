// Stories of the logical structure: trees of sections whose leaves are
// paragraphs. A story's sections may also come from a story part of their
// own, read when the story's element closes.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/schema/Enumerations.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

// A section: paragraphs and sub-sections in one list, in document order.
class CXPLSection : public CXPLObject {
public:
    CXPLSection() = default;
    ~CXPLSection() override;

    int32_t GetObjectKind() const override;

    CUnicodeString Name;
    XEK_SECTION_TYPE Type = XEK_SECTION_TYPE(0);
    CUnicodeString CustomType;
    // CXPLParagraph and CXPLSection objects (GetObjectKind tells them
    // apart); owned.
    std::vector<CXPLObject*> Components;
};

class CXPLStory : public CXPLObject {
public:
    CXPLStory() = default;
    ~CXPLStory() override;

    int32_t GetObjectKind() const override;

    // The end hook: a named story part is read at once into this story
    // (its sections follow those read so far); its result is not reported.
    // 0.
    int CompleteLoad();

    CUnicodeString Name;
    CUnicodeString StoryRoot;  // location of a story part; empty when none
    std::vector<CXPLSection*> Sections;  // owned
};
