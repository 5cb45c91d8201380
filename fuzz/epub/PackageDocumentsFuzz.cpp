// Parses arbitrary bytes as container.xml, as an OPF package document into a
// package, and as the NCX of that package, each read from a stored entry of
// an in-memory archive.
#include <cstdint>
#include <string>
#include <vector>

#include "EpubFuzzSupport.h"
#include "epub/container/OCFContainer.h"
#include "epub/package/EKNCXParser.h"
#include "epub/package/EKOPFParser.h"
#include "epub/package/EKRootParser.h"
#include "epub/package/EpubPackage.h"
#include "foundation/EosStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name = "OEBPS/doc.xml";
    std::string archive;
    AddStoredEntry(archive, name, reinterpret_cast<const char*>(data), size);

    COCFContainer container(nullptr);
    if (!OpenInMemory(container, archive))
        return 0;

    const CUnicodeString path(L"OEBPS/doc.xml");
    std::vector<CUnicodeString> roots;
    CEKRootParser root;
    root.ParseRootFile(&container, path, &roots);

    EpubPackage package;
    CEKOPFParser opf;
    opf.ParsePackage(&container, path, &package);
    EKResource ncx;
    ncx.path = path;
    CEKNCXParser reader;
    reader.ParseNCX(&container, &ncx, &package);
    return 0;
}
