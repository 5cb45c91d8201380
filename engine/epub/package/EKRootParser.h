// CEKRootParser: the reader of META-INF/container.xml. It collects the
// "full-path" of every "rootfile" of the first "rootfiles" element, in
// document order; the package context opens the first. Namespaces and the
// "media-type" attribute are not examined.
#pragma once

#include <vector>

#include "epub/package/EKPackageDocumentParser.h"

class CEKRootParser : public CEKPackageDocumentParser {
public:
    // 0, 7206, 7209, 7213, or 51030060 when no non-empty path was found.
    int ParseRootFile(COCFContainer* container, const CUnicodeString& path,
                      std::vector<CUnicodeString>* rootPaths);

protected:
    int OnStartElement(const wchar_t* name, const wchar_t* const* attributes) override;
    int OnEndElement(const wchar_t* name) override;

private:
    bool m_found = false;
    std::vector<CUnicodeString>* m_rootPaths = nullptr;
};
