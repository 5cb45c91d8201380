// CEKPackageDocumentParser: what the readers of container.xml, the OPF and
// the NCX share: result codes, reading a document of the container through
// the XML parser base, and a stack of states, one per open element.
#pragma once

#include <cstdint>
#include <vector>

#include "epub/xhtml/EKXMLParser.h"
#include "foundation/UnicodeString.h"

class COCFContainer;

// Result codes of the package-document readers.
enum : int {
    kEKDocBadArgument = 7206,     // no container, no output, or an empty document path
    kEKDocMissing = 7209,         // not in the container, or no stream could be made
    kEKDocParseFailed = 7213,     // the XML parse failed
    kEKDocNoSpine = 7219,         // the OPF has no "spine" element
    kEKDocNoRootPath = 51030060,  // container.xml names no non-empty "full-path"
    kEKDocNoNavMap = 51030175,    // the NCX has no "navMap" element
};

class CEKPackageDocumentParser : public CEKXMLParser {
protected:
    // Parses the container's entry at path: 0, 7209 or 7213. The entry's
    // stream is closed and the entry released afterwards.
    int ParseEntry(COCFContainer* container, const CUnicodeString& path);

    // The state stack starts as the single state 0.
    int32_t TopState() const { return m_states.back(); }
    void PushState(int32_t state) { m_states.push_back(state); }
    // Pops one state; the bottom state 0 stays.
    void PopState();
    void ResetStates() { m_states.assign(1, 0); }

    // Whether an attribute name is "xmlns:" followed by a non-empty prefix;
    // *prefix then points at that prefix.
    static bool IsPrefixDeclaration(const wchar_t* attributeName, const wchar_t** prefix);
    // Whole comparison with the ASCII letters folded.
    static bool EqualsFolded(const wchar_t* a, const wchar_t* b);

private:
    std::vector<int32_t> m_states{0};
};
