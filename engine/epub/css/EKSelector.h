// The parsed form of a CSS selector: the subject (an element, an optional
// class or id name and attribute conditions) with its ancestor and sibling
// steps, nearest first.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/UnicodeString.h"

// An attribute condition: [name], or the attribute's value equal to the
// text (=), one of its blank-separated words (~=), the text or the text and
// a hyphen at its start (|=), starting with (^=), ending with ($=) or
// containing (*=) the text. A namespace prefix ("epub|type") is compared
// with the attribute's own prefix ("epub:type"); "*|" takes any prefix, and
// no prefix only an attribute without one.
struct EKAttributeCondition {
    CUnicodeString prefix;  // "*" for any
    CUnicodeString name;
    wchar_t match = 0;      // 0 for presence, else '=', '~', '|', '^', '$' or '*'
    CUnicodeString value;

    bool operator==(const EKAttributeCondition& other) const
    {
        return prefix == other.prefix && name == other.name && match == other.match && value == other.value;
    }
};

// The name a step with attribute conditions but no class or id is filed and
// matched under; the chapter parser gives it to every element that has
// attributes, so that attribute selectors weigh as much as class selectors.
inline constexpr wchar_t kEKAttributeToken[] = L"[";

// One step before the subject. combinator is the character that followed the
// step in the selector text: ' ' (an ancestor), '>' (the parent), '+' (the
// sibling closed just before) or '~' (an earlier sibling).
struct EKSelectorStep {
    int32_t elementId = 0;  // 0 any element, 1 an unknown name, else an element identifier
    CUnicodeString name;    // ".class" or "#id", kEKAttributeToken for conditions alone; empty when none
    int32_t combinator = 0;
    std::vector<EKAttributeCondition> attributes;
};

// The pseudo-element a selector's subject names.
enum : int32_t {
    kEKPseudoNone = 0,
    kEKPseudoFirstLine = 1,  // ::first-line (or :first-line) of a block
};

struct EKSelector {
    int32_t elementId = 0;
    CUnicodeString name;
    int32_t combinator = 0;                // 0 for the subject
    std::vector<EKSelectorStep> ancestors;  // nearest first
    std::vector<EKAttributeCondition> attributes;
    int32_t pseudo = kEKPseudoNone;
};
