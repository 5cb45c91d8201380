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

namespace {

void Put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name = "OEBPS/doc.xml";
    std::string archive;
    Put32(archive, 0x04034B50);
    Put16(archive, 20);
    Put16(archive, 0);
    Put16(archive, 0);
    Put32(archive, 0);
    Put32(archive, 0);
    Put32(archive, static_cast<uint32_t>(size));
    Put32(archive, static_cast<uint32_t>(size));
    Put16(archive, static_cast<uint32_t>(name.size()));
    Put16(archive, 0);
    archive += name;
    archive.append(reinterpret_cast<const char*>(data), size);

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
