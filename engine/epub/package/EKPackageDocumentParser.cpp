/*
 * Runs one container entry through the XML parser for the package document readers, closing the
 * stream before the entry is released, and keeps their state stack from running empty.
 */
#include "epub/package/EKPackageDocumentParser.h"

#include <cwchar>

#include "epub/book/EpubVocabulary.h"
#include "epub/container/OCFContainer.h"
#include "epub/xhtml/KeyOrderings.h"
#include "foundation/EosStream.h"

int CEKPackageDocumentParser::ParseEntry(COCFContainer* container, const CUnicodeString& path)
{
    IEosStream* stream = nullptr;
    if (container->GetEntryStream(path.GetBuffer(), &stream) != kEosOK || !stream) {
        container->ReleaseEntry(path.GetBuffer());
        return kEKDocMissing;
    }
    const int rc = Parse(stream);
    stream->Close();
    container->ReleaseEntry(path.GetBuffer());
    return rc == kEosOK ? int(kEosOK) : int(kEKDocParseFailed);
}

void CEKPackageDocumentParser::PopState()
{
    // TopState reads the back of the stack without a test, so one state has to remain even when
    // pops outnumber pushes.
    if (m_states.size() > 1)
        m_states.pop_back();
}

bool CEKPackageDocumentParser::IsPrefixDeclaration(const wchar_t* attributeName, const wchar_t** prefix)
{
    const size_t n = std::wcslen(kEKVocXmlnsPrefix);
    if (!attributeName || std::wcsncmp(attributeName, kEKVocXmlnsPrefix, n) != 0 || !attributeName[n])
        return false;
    *prefix = attributeName + n;
    return true;
}

bool CEKPackageDocumentParser::EqualsFolded(const wchar_t* a, const wchar_t* b)
{
    return VocabularyEqual(a, b);
}
