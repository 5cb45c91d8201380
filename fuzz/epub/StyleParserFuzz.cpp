// Parses arbitrary text (UTF-8) as a book's style sheet into the book's
// style registry, with @import enabled and a container holding a font and an
// image, then computes and merges the styles of a few elements.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EpubFuzzSupport.h"
#include "epub/css/E2DPageStyleParser.h"
#include "epub/css/KitStyles.h"
#include "epub/package/EpubPackage.h"
#include "epub/xhtml/EKElementFrame.h"
#include "package/xml/XMLText.h"

namespace {

int32_t ElementId(const wchar_t* name)
{
    int32_t id = 1;
    EKStyleTables::Find(GetStyleTables()->elements, name, &id);
    return id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool kStarted = InitStyleTables();
    if (!kStarted)
        return 0;
    const CUnicodeString text = WidenUTF8(reinterpret_cast<const char*>(data), static_cast<int64_t>(size));

    std::string archive;
    AddStoredEntry(archive, "OEBPS/fonts/a.ttf", "font", 4);
    AddStoredEntry(archive, "OEBPS/img/b.png", "png", 3);
    auto package = std::make_unique<EpubPackage>();
    package->container = std::make_unique<COCFContainer>(nullptr);
    if (!OpenInMemory(*package->container, archive))
        return 0;
    CE2DPageStyleParser parser(package.get());

    bool created = false;
    const CUnicodeString base(L"OEBPS/styles/book.css");
    EKStyleSheet* sheet = package->styles.FindOrAddStyleSheet(base, &created);
    std::vector<EKStyleSheet*> pending;
    EKStyleParseInput input;
    input.text = text.GetBuffer();
    input.basePath = &base;
    input.sheetKey = sheet->key;
    input.sheet = sheet;
    input.pendingSheets = &pending;
    parser.Parse(input);

    // A body with a closed h1, a div with an id and two classes, and a p.
    EKElementFrame body, div, p;
    body.elementId = ElementId(L"body");
    body.children.push_back(std::make_unique<EKElementFrame>());
    body.children.back()->elementId = ElementId(L"h1");
    div.elementId = ElementId(L"div");
    div.tokens = {{L"#main", 0}, {L".note", 2}, {L".wide", 2}};
    p.elementId = ElementId(L"p");
    p.tokens = {{L".note", 2}};
    const std::vector<int64_t> keys{sheet->key};
    std::vector<int64_t> serials;
    std::vector<EKElementFrame*> stack;
    for (EKElementFrame* frame : {&body, &div, &p}) {
        stack.push_back(frame);
        const EKStyle* style = package->styles.ComputeElementStyle(stack, keys);
        serials.push_back(style ? style->serial : 0);
        package->styles.MergeStyleStack(serials, 1, true);
        package->styles.MergeStyleStack(serials, 2, false);
    }
    return 0;
}
