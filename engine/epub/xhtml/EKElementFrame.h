// EKElementFrame, one open element of a chapter's body as the chapter parser
// keeps it on its stack, with what the style registry matches selectors
// against: the element, its class and id tokens, its attributes, and its
// closed direct children (for sibling selectors).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/UnicodeString.h"

struct EKStyle;

// A class or id of an element: "." + class or "#" + id, with the group of
// the attribute it came from (0 id, 1 style attribute, 2 class attribute,
// 3 presentational attributes).
struct EKSelectorToken {
    CUnicodeString text;
    int32_t group = 0;
};

struct EKElementFrame {
    int32_t elementId = 0;
    int64_t styleDepth = 0;          // size of the style stack when the element opened
    uint32_t flags = 0;
    const EKStyle* style = nullptr;  // computed by the style registry; not owned
    bool styleComputed = false;      // style holds the element's computed style
    std::vector<EKSelectorToken> tokens;
    // The element's attributes, name as written ("epub:type") and value,
    // for attribute selectors.
    std::vector<std::pair<CUnicodeString, CUnicodeString>> attributes;
    // The closed direct children, in document order; each keeps no children
    // of its own.
    std::vector<std::unique_ptr<EKElementFrame>> children;
};
