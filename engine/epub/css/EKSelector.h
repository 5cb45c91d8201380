// The parsed form of a CSS selector: the subject (an element and an optional
// class or id name) with its ancestor and sibling steps, nearest first.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/UnicodeString.h"

// One step before the subject. combinator is the character that followed the
// step in the selector text: ' ' (an ancestor), '>' (the parent), '+' (the
// sibling closed just before) or '~' (an earlier sibling).
struct EKSelectorStep {
    int32_t elementId = 0;  // 0 any element, 1 an unknown name, else an element identifier
    CUnicodeString name;    // ".class" or "#id"; empty when none
    int32_t combinator = 0;
};

struct EKSelector {
    int32_t elementId = 0;
    CUnicodeString name;
    int32_t combinator = 0;                // 0 for the subject
    std::vector<EKSelectorStep> ancestors;  // nearest first
};
