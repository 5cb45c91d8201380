// The binary-schema generator: an in-memory schema model, the writer of
// ".bsg" files, and a compact text description as one front end.
//
// The model is deliberately plain so that other front ends (the DRUX schema
// trees) can fill it directly. Node indices are positions in `nodes`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class BsgKind : uint8_t {
    Attribute = 1,
    Element = 2,
    Sequence = 3,
    Choice = 4,
    All = 5,
};

// Value types: 0 boolean, 1 integer, 2 and 3 floating point, 4 to 6 text,
// 7 and above no value.
enum : uint8_t {
    kBsgBool = 0,
    kBsgInt = 1,
    kBsgFloat = 2,
    kBsgDouble = 3,
    kBsgText = 4,
    kBsgNone = 7,
};

constexpr int32_t kBsgUnbounded = -1;

struct BsgNode {
    BsgKind kind = BsgKind::Element;
    std::u32string name;            // attributes and elements only
    uint8_t valueType = kBsgText;   // attributes and elements only
    bool required = false;          // attributes only
    int32_t minOccurs = 1;          // elements and groups
    int32_t maxOccurs = 1;          // kBsgUnbounded: no limit
    bool mixed = false;             // elements only
    std::vector<uint32_t> attributes;  // elements only
    std::vector<uint32_t> children;    // elements and groups
};

struct BsgSchema {
    // Derived from the content by BsgWrite when not given.
    bool hasIdentifier = false;
    std::array<uint8_t, 16> identifier{};
    std::vector<BsgNode> nodes;
    std::vector<uint32_t> roots;
};

// The file's bytes, laid out exactly as the engine reads them: 22 bytes of
// file signature, the identifier, the node count and records, the roots.
// The model is written as it stands (indices are not checked), so damaged
// files can be made on purpose. Without an identifier the MD5 digest of
// everything after the identifier field is used, so each distinct schema
// gets its own identifier and the same schema always the same one.
std::string BsgWrite(const BsgSchema& schema);

// The identifier BsgWrite would use.
std::array<uint8_t, 16> BsgIdentifierOf(const BsgSchema& schema);

// Checks indices, kinds of list entries and roots, and refuses the choices
// whose documents the encoder cannot give back (see README.md); false with a
// message naming the node, or the element that holds the choice.
bool BsgValidate(const BsgSchema& schema, std::string* error);

// Reads the text description (see README.md); false with a message naming
// the line. A description refused only by BsgValidate leaves the model
// complete, so that it can still be written on purpose.
bool BsgParse(const std::string& text, BsgSchema& schema, std::string* error);

// Validates and writes a file; false with a message.
bool BsgWriteFile(const BsgSchema& schema, const std::string& path, std::string* error);
