// CEKOPFParser: the reader of the OPF package document. It fills the
// package's metadata list, its resources (manifest items, with the id index
// and the covers named by ids), the spine with its chapter records, the NCX
// choice and the guide (guide references and tour sites).
//
// Dublin Core elements are recognised only through a prefix that the
// document binds to the Dublin Core namespace on "package", "metadata" or
// "dc-metadata"; a prefix bound to the OPF namespace is removed from element
// and attribute names. Names are compared exactly.
#pragma once

#include <cstdint>

#include "epub/package/EKPackageDocumentParser.h"

struct EpubPackage;
struct EKResource;

class CEKOPFParser : public CEKPackageDocumentParser {
public:
    // 0, 7206, 7209, 7213, or 7219 when the document has no "spine".
    int ParsePackage(COCFContainer* container, const CUnicodeString& path, EpubPackage* package);

    // Attribute names lose a leading OPF prefix before they are compared.
    const wchar_t* GetAttribute(const wchar_t* const* attributes, const wchar_t* name) override;

protected:
    int OnStartElement(const wchar_t* name, const wchar_t* const* attributes) override;
    int OnEndElement(const wchar_t* name) override;
    int OnCharacterData(const wchar_t* text, int length) override;

private:
    // Prefix slots: OPF, Dublin Core, and two slots for a prefix bound to
    // the bare text "http://".
    enum : int { kPrefixOPF = 0, kPrefixDC = 1, kPrefixHttp = 2, kPrefixHttpSecond = 3, kPrefixCount = 4 };

    void RecordPrefixes(const wchar_t* const* attributes);
    void StartMetadataElement(const wchar_t* name, const wchar_t* const* attributes);
    void AddManifestItem(const wchar_t* const* attributes);
    void TestCoverId(const CUnicodeString& id, EKResource* item);
    void SelectNCX(const wchar_t* const* attributes);
    void AddSpineEntry(const wchar_t* const* attributes);
    void AddReference(const wchar_t* const* attributes);
    // The name without a leading OPF prefix.
    const wchar_t* StripOPFPrefix(const wchar_t* name);
    void Reset();

    bool m_spineFound = false;
    EpubPackage* m_package = nullptr;
    CUnicodeString m_path;
    CUnicodeString m_prefixes[kPrefixCount];
    CUnicodeString m_coverId;
    int32_t m_field = 0;
};
