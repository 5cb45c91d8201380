// CEKNCXParser: the reader of the NCX table of contents. Only the navigation
// map is read: its navigation points become a tree of EKNavPoint in document
// order, with their labels, links and play orders. A prefix bound to the NCX
// namespace on the root element is removed from element names; names are
// compared exactly. Points nest at most 256 deep.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "epub/package/EKPackageDocumentParser.h"

struct EpubPackage;
struct EKNavPoint;
struct EKResource;

class CEKNCXParser : public CEKPackageDocumentParser {
public:
    CEKNCXParser();
    ~CEKNCXParser() override;

    // Empties the package's table of contents, then reads the NCX resource
    // into it: 0, 7206, 7209, 7213, or 51030175 when the document has no
    // "navMap". What was recorded before a failure stays.
    int ParseNCX(COCFContainer* container, const EKResource* ncx, EpubPackage* package);

protected:
    int OnStartElement(const wchar_t* name, const wchar_t* const* attributes) override;
    int OnEndElement(const wchar_t* name) override;
    int OnCharacterData(const wchar_t* text, int length) override;

private:
    void RecordPrefix(const wchar_t* const* attributes);
    void OpenPoint(const wchar_t* const* attributes);
    void ClosePoint();
    void Reset();

    bool m_navMapFound = false;
    EpubPackage* m_package = nullptr;
    CUnicodeString m_path;
    CUnicodeString m_prefix;
    std::vector<std::unique_ptr<EKNavPoint>> m_openPoints;
    int32_t m_counter = 0;
};
