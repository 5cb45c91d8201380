// A document of the tests' own whose structure, story and style table parts
// are read from text through the real context, schema set, driver and
// hooks, with a structure parser that collects the paragraphs it is given.
#pragma once

#include "../model/ModelTestSupport.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/structure/XPLStory.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/flow/XPLFragment.h"

#include <string>
#include <vector>

namespace structuretest {

inline const wchar_t kStructurePart[] = L"/Doc_1/Structure.xml";
inline const wchar_t kStylePart[] = L"/Doc_1/Styles/StyleTable.xml";

// Collects the section paragraphs the parse hands over: the structure's
// paragraph source, with nothing to wait for.
using CollectingStructureParser = CXPLParagraphList;

class StructureDocument {
public:
    explicit StructureDocument(int32_t version, uint32_t subset = 16) : Document(version, subset)
    {
        Root.Context = &Document.Context();
        Root.PartPath = kStructurePart;
        Root.SetStructureParser(&Parser);
        Document.Context().StructureRoot = &Root;
        Styles.Context = &Document.Context();
        Styles.PartPath = kStylePart;
    }
    ~StructureDocument() { Document.Context().StructureRoot = nullptr; }

    int ReadStructure(const std::string& xml)
    {
        Document.Package.Put(kStructurePart, xml);
        return Root.ReadPart();
    }
    int ReadStyles(const std::string& xml)
    {
        Document.Package.Put(kStylePart, xml);
        return Styles.ReadPart();
    }
    void PutPart(const wchar_t* path, const std::string& xml) { Document.Package.Put(path, xml); }
    // Reads a document part whose one page has the ID 1 and the page part
    // (an empty content by default), so that a page holder over the
    // document finds the fragments' page.
    int LoadOnePage(const std::string& page = "<Page><Content><Layer/></Content></Page>")
    {
        Document.Package.Put(L"/Doc_1/P1.xml", page);
        return Document.Load(modeltest::DocumentWith(""));
    }
    CXPLDocument* Doc() { return Document.Document.get(); }
    std::vector<int64_t> TakeCodes() { return Document.TakeCodes(); }

    // Declared first: the document outlives what reads through its context.
    modeltest::TestDocument Document;
    CollectingStructureParser Parser;
    CXPLStructureRoot Root;
    CXPLStyleTable Styles;
};

// A structure part of one story whose one section holds the paragraphs.
inline std::string StructureWith(const std::string& paragraphs)
{
    return "<StructureRoot><Story Name=\"s\"><Section Name=\"body\">" + paragraphs +
           "</Section></Story></StructureRoot>";
}

// A paragraph of one fragment on page 1 with the components.
inline std::string ParagraphWith(const std::string& components, const std::string& rest = "")
{
    return "<Paragraph><Fragment PageID=\"1\">" + components + "</Fragment>" + rest + "</Paragraph>";
}

inline bool HasCode(const std::vector<int64_t>& codes, int64_t code)
{
    for (int64_t c : codes) {
        if (c == code)
            return true;
    }
    return false;
}

}  // namespace structuretest
