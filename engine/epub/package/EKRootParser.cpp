/*
 * Reads the root file paths with a small state machine: each start tag pushes a state chosen from
 * the one on top, and each end tag pops it. ParseRootFile lends the caller's vector to these
 * handlers for the length of one parse.
 */
#include "epub/package/EKRootParser.h"

#include "epub/book/EpubVocabulary.h"

namespace {

enum : int32_t {
    kStateDocument = 0,
    kStateIgnored = 1,
    kStateContainer = 2,
    kStateRootfiles = 3,
    kStateRootfile = 4,
};

}  // namespace

int CEKRootParser::ParseRootFile(COCFContainer* container, const CUnicodeString& path,
                                 std::vector<CUnicodeString>* rootPaths)
{
    if (!container || path.IsEmpty() || !rootPaths)
        return kEKDocBadArgument;
    m_rootPaths = rootPaths;
    int rc = ParseEntry(container, path);
    // A failed read keeps its own code; the missing path is reported only after a successful
    // parse.
    if (rc == 0 && !m_found)
        rc = kEKDocNoRootPath;
    ResetStates();
    m_found = false;
    m_rootPaths = nullptr;
    return rc;
}

int CEKRootParser::OnStartElement(const wchar_t* name, const wchar_t* const* attributes)
{
    int32_t next = kStateIgnored;
    switch (TopState()) {
    case kStateDocument:
        if (NamesEqual(name, kEKVocContainer))
            next = kStateContainer;
        break;
    case kStateContainer:
        if (NamesEqual(name, kEKVocRootfiles))
            next = kStateRootfiles;
        break;
    case kStateRootfiles:
        if (NamesEqual(name, kEKVocRootfile)) {
            const wchar_t* fullPath = GetAttribute(attributes, kEKVocFullPath);
            if (fullPath && *fullPath) {
                m_rootPaths->push_back(CUnicodeString(fullPath));
                m_found = true;
            }
            next = kStateRootfile;
        }
        break;
    default:
        break;
    }
    // Unknown elements are pushed too, as ignored, so a "rootfile" nested inside one is not taken.
    PushState(next);
    return 0;
}

int CEKRootParser::OnEndElement(const wchar_t* name)
{
    // Only the first "rootfiles" element is read.
    const int32_t top = TopState();
    // An end tag met in the container state closes the container itself.
    if (top == kStateContainer || (top == kStateRootfiles && NamesEqual(name, kEKVocRootfiles)))
        Stop();
    PopState();
    return 0;
}
