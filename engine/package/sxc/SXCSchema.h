// Binary schemas of the binary-XML codec: the node table read from a ".bsg"
// file, the handle a codec holds, and the process-wide cache of loaded
// definitions keyed by the schema's 16-byte identifier.
//
// Loading reads and checks the whole file before anything enters the cache:
// counts and indices are checked against the bytes really present, a root
// must be an element, cycles of groups and content cycles that the decoder
// could follow without consuming input are refused. A definition is shared
// only with loads of the very same content, so a schema that arrives with a
// book can never replace, or be handed out in place of, a schema of the
// application's bundle that carries the same identifier.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSXCLibStream;

// Node kinds.
enum : uint8_t {
    kSXCAttribute = 1,
    kSXCElement = 2,
    kSXCSequence = 3,
    kSXCChoice = 4,
    kSXCAll = 5,
};

// Value types (7 and above: no value).
enum : uint8_t {
    kSXCBool = 0,
    kSXCInt = 1,
    kSXCFloat = 2,
    kSXCDouble = 3,
    kSXCText = 4,
    kSXCNoValue = 7,
};

constexpr int32_t kSXCUnbounded = -1;

struct SXCNode {
    std::wstring name;      // empty for groups
    std::string nameUTF8;   // the same name in UTF-8
    uint8_t kind = 0;
    uint8_t valueType = kSXCText;
    // References into the same table, in file order; empty means absent.
    std::vector<const SXCNode*> attributes;
    std::vector<const SXCNode*> children;
    int32_t minOccurs = 1;
    int32_t maxOccurs = 1;  // kSXCUnbounded: no limit
    bool mixed = false;
    int32_t index = 0;
    // Attribute-list entries whose minimum occurrence is 0 or less, and
    // child-list entries whose minimum occurrence is 0 or less.
    int32_t optionalAttributes = 0;
    int32_t optionalChildren = 0;

    bool IsOptional() const { return minOccurs <= 0; }
    bool IsGroup() const { return kind >= kSXCSequence; }
    // An attribute, or an element that is mixed or has no child list.
    bool CarriesValues() const
    {
        return kind == kSXCAttribute || (kind == kSXCElement && (mixed || children.empty()));
    }
    bool HasTextValue() const { return valueType >= 4 && valueType <= 6; }
    // The occurrence count is not stored when the maximum is bounded and
    // either 1 or equal to the minimum.
    bool HasImplicitCount() const
    {
        return maxOccurs != kSXCUnbounded && (maxOccurs == 1 || maxOccurs == minOccurs);
    }
};

// A loaded, checked schema: the node table (index = position) and the root
// list sorted by name.
class CSXCSchemaDef {
public:
    std::vector<SXCNode> nodes;
    std::vector<const SXCNode*> roots;
    uint8_t identifier[16] = {};
    uint8_t digest[16] = {};   // of the whole file's content
    bool bundled = false;      // loaded from the bundle's schema folder
    std::string sourcePath;    // canonical path of a bundled file
};

// A codec's handle on a cached definition (which it keeps alive).
class CSXCSchema {
public:
    CSXCSchema();
    ~CSXCSchema();

    // Opens the file read-only through the codec's file stream (raising
    // "CFileStream -- Cannot open file!" when it cannot) and loads it.
    bool LoadFile(const wchar_t* path);
    // Reads the identifier at offset 22, then the whole stream; false (the
    // handle has no definition) for a short, oversized or damaged schema.
    bool LoadStream(CSXCLibStream* stream);
    // True when the identifier names one cached definition: the bundle's,
    // or else the only content loaded under it.
    bool Attach(const uint8_t identifier[16]);

    const uint8_t* GetIdentifier() const { return m_identifier; }
    bool HasDefinition() const { return m_def != nullptr; }
    const CSXCSchemaDef* GetDefinition() const { return m_def.get(); }
    // -1 without definition.
    int GetRootCount() const;
    const SXCNode* GetRoot(int index) const;
    const SXCNode* FindRoot(const wchar_t* name) const;
    const SXCNode* FindRootUTF8(const char* name) const;
    int GetRootIndex(const SXCNode* node) const;

private:
    bool Load(CSXCLibStream* stream, const std::string& canonicalPath);

    uint8_t m_identifier[16] = {};
    std::shared_ptr<const CSXCSchemaDef> m_def;
};

// Empties the process-wide cache. Handles keep the definitions they hold.
void SXCClearSchemaCache();

// Names the folder of the application's own binary schemas. Files loaded by
// path from inside it are the bundle's: their definitions are the ones
// Attach hands out for their identifier. Null or empty forgets the folder.
void SXCSetBundledSchemaFolder(const wchar_t* folder);

// Largest schema file that is read.
constexpr int64_t kSXCMaxSchemaBytes = int64_t(32) << 20;
// Deepest nesting of groups directly inside groups that a schema may have.
constexpr int kSXCMaxGroupNesting = 256;
