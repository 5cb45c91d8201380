/*
 * Turns a line-based text description of a book into in-memory book states, and writes such states
 * as a package file, as bytes or as single XML parts. Parse fills one running Book and copies it
 * at each "save"; WriteFile stores the first copy with a whole save and later ones as further
 * saves of the same container. XML goes through one writer class whose first error sticks until
 * the part is taken or stored. The element builders make plain Element trees, which WriteElement
 * prints without knowing their meaning. Parse and the functions that write a book or part return
 * an empty string on success, else a message.
 */
#include "DruxGen.h"

#include "BsgDruxSchema.h"
#include "ImageCluster.h"

#include "foundation/CodePage.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "foundation/UnicodeString.h"
#include "package/xda/XDAContainer.h"
#include "package/xml/XMLDOM.h"
#include "package/xml/XMLWriter.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace druxgen {

namespace {

// Every part is stored deflated; XML parts of a binary book are binary XML
// first.
const __XDA_ECSITEM kChain[2] = {{static_cast<uint8_t>(kXDACodeDeflate), nullptr},
                                 {static_cast<uint8_t>(kXDACodeEnd), nullptr}};
// The end item counts towards the length handed over with a chain, so this one is passed with 3
// and kChain with 2. Adding a coding step means changing the length in Xml::Store as well.
const __XDA_ECSITEM kBinaryChain[3] = {{static_cast<uint8_t>(kXDACodeBinaryXML), nullptr},
                                       {static_cast<uint8_t>(kXDACodeDeflate), nullptr},
                                       {static_cast<uint8_t>(kXDACodeEnd), nullptr}};

// CreateXDAContainer hands out a raw pointer that the caller owns. Containers are freed with a
// plain delete, unlike streams, which have a release function of their own.
struct ContainerDeleter {
    void operator()(druxns::IEosContainer* c) const { delete c; }
};
using ContainerPtr = std::unique_ptr<druxns::IEosContainer, ContainerDeleter>;

struct StreamDeleter {
    void operator()(IEosStream* s) const
    {
        // ReleaseEosStream takes the address of a stream pointer, so the parameter is first copied
        // into a variable of the type it expects.
        IEosStream* stream = s;
        ReleaseEosStream(&stream);
    }
};
using StreamPtr = std::unique_ptr<IEosStream, StreamDeleter>;

// UTF-8 form of a wide string, used for messages, narrow file paths and number parsing. A failed
// conversion gives an empty string, the same result as empty input, so callers can't tell the two
// apart. The converter allocates the buffer, which is copied and then freed here with delete[].
std::string Narrow(const std::wstring& text)
{
    char* bytes = nullptr;
    if (WideToUTF8(&bytes, text.c_str(), static_cast<int64_t>(text.size())) < 0 || bytes == nullptr)
        return std::string();
    std::string out(bytes);
    delete[] bytes;
    return out;
}

// The reverse of Narrow, with the same rules: an empty result for a failed conversion, and the
// converter's buffer freed here after the copy. Parse passes statement values through it, so
// descriptions are read as UTF-8.
std::wstring Widen(const std::string& text)
{
    wchar_t* wide = nullptr;
    if (UTF8ToWide(&wide, text.c_str(), static_cast<int64_t>(text.size())) < 0 || wide == nullptr)
        return std::wstring();
    std::wstring out(wide);
    delete[] wide;
    return out;
}

// WriteFile uses this code both for choosing the binary schema and for creating the container, so
// the two agree. Text other than the two names gives 16, and that includes "-", which
// WriteMainEntry takes as "leave the attribute out".
int SubsetCode(const std::wstring& subset)
{
    if (subset == L"DRUX_A")
        return 1;
    if (subset == L"DRUX_M")
        return 8;
    return 16;
}

// The major number sits in the high byte and the minor in the low one, so "1.2" becomes 0x102.
// Text that isn't listed, "-" among it, counts as 0x103, while the main entry still shows the text
// as it was given.
int VersionWord(const std::wstring& version)
{
    if (version == L"1.0")
        return 0x100;
    if (version == L"1.1")
        return 0x101;
    if (version == L"1.2")
        return 0x102;
    return 0x103;
}

// The package path of a path read against a folder ending in "/".
std::wstring Absolute(const std::wstring& path, const std::wstring& folder)
{
    // With the folder "/Doc_1/", "Ext/a.dat" becomes "/Doc_1/Ext/a.dat" and "/a.dat" stays as it
    // is. Dots in a path are not resolved, and a folder without its closing slash would run into
    // the name.
    if (!path.empty() && path[0] == L'/')
        return path;
    return folder + path;
}

// The main entry names the document part through this function and WriteDocument stores the part
// through it, so the reference and the entry match even when no root was given. The first
// document, index 0, defaults to "Doc_1/Document.xml".
std::wstring DocRootOf(const Document& document, size_t index)
{
    if (!document.DocRoot.empty())
        return document.DocRoot;
    return L"Doc_" + std::to_wstring(index + 1) + L"/Document.xml";
}

// 32 hexadecimal digits that end with the document's number.
std::wstring DefaultDocID(size_t index)
{
    // Index 0 gives 31 zeros and "1"; index 11 gives 30 zeros and "12". The number is decimal, so
    // its digits are valid hexadecimal digits too, and the same description gives the same ID in
    // each run.
    std::wstring digits = std::to_wstring(index + 1);
    return std::wstring(32 - digits.size(), L'0') + digits;
}

// The slash is kept, because Absolute joins by plain appending: "/Doc_1/Document.xml" gives
// "/Doc_1/". A path without a slash is taken to lie in the package root.
std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring(L"/") : path.substr(0, slash + 1);
}

// Writes XML through the project's writer into a growable memory stream.
class Xml {
public:
    Xml()
    {
        IEosStream* stream = nullptr;
        if (CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) == kEosOK)
            m_stream.reset(stream);
        if (m_stream)
            m_writer.reset(CreateXMLSAXStreamWriter(m_stream.get(), CUnicodeString(L"")));
        if (m_writer)
            Check(m_writer->StartDocument(nullptr));
        else
            m_failed = true;
    }

    void Start(const wchar_t* name) { Check(m_writer->StartElement(name, nullptr)); }
    void End(const wchar_t* name) { Check(m_writer->EndElement(name, nullptr)); }
    // An attribute belongs to the element whose start tag is still open, so callers write all
    // attributes of an element before its text or first child. The value passes through WriteText,
    // as element text does.
    void Attribute(const wchar_t* name, const std::wstring& value)
    {
        Check(m_writer->StartAttribute(name));
        Check(m_writer->WriteText(value.c_str(), -1, true));
        Check(m_writer->EndAttribute());
    }
    void Text(const std::wstring& text) { Check(m_writer->WriteText(text.c_str(), -1, true)); }
    // The element is written even when the text is empty. Callers use this for elements that must
    // be present, and Optional for those that may be missing.
    void Element(const wchar_t* name, const std::wstring& text)
    {
        Start(name);
        Text(text);
        End(name);
    }
    // An empty string means "not given" here. An element that has to appear empty in the output
    // needs Element instead, as WriteCreator does for the version.
    void Optional(const wchar_t* name, const std::wstring& text)
    {
        if (!text.empty())
            Element(name, text);
    }

    void OptionalAttribute(const wchar_t* name, const std::wstring& value)
    {
        if (!value.empty())
            Attribute(name, value);
    }

    // Ends the document and hands its bytes out.
    std::string Take(Bytes& out)
    {
        // Cleared first, so that a caller which ignores the message finds an empty buffer and not
        // bytes left from an earlier call.
        out.clear();
        if (!m_failed)
            Check(m_writer->EndDocument());
        // The writer has to go before the stream is opened for reading, because destroying it is
        // what closes the stream. After this the object is spent: no further Start, Text or End
        // may follow.
        m_writer.reset();  // closes the stream
        if (m_failed)
            return "the XML writer failed";
        uint8_t* bytes = nullptr;
        int64_t length = 0;
        // The memory stream keeps what was written after it is closed, so it can be opened a
        // second time for reading. The buffer handed out is a new one and is freed below once its
        // bytes are copied.
        if (m_stream->Open(kEosModeRead) != kEosOK || ReadEosStreamToBuffer(m_stream.get(), &bytes, &length) != kEosOK)
            return "cannot read the written XML";
        out.assign(bytes, bytes + length);
        delete[] bytes;
        m_stream->Close();
        return std::string();
    }

    // Ends the document and stores it in the package, as binary XML when
    // asked (the container encodes it with the book's schema).
    std::string Store(druxns::IEosContainer* package, const std::wstring& path, bool binary)
    {
        // The same ending as in Take: finish the document, drop the writer, and only then look at
        // the sticky error. A part with a failed write anywhere in it is therefore not added to
        // the package.
        if (!m_failed)
            Check(m_writer->EndDocument());
        m_writer.reset();  // closes the stream
        if (m_failed)
            return "the XML writer failed for " + Narrow(path);
        const __XDA_ECSITEM* chain = binary ? kBinaryChain : kChain;
        const int length = binary ? 3 : 2;
        if (package->AddEntryFromStream(path.c_str(), m_stream.get(), chain, length, false) != 0)
            return "cannot store " + Narrow(path) + (binary ? " as binary XML" : "");
        return std::string();
    }

private:
    // Errors are collected instead of returned, so the many Start, Attribute and End calls need no
    // checks at the place of the call. The flag is not reset; one failed call makes the whole part
    // fail in Take or Store.
    void Check(int rc)
    {
        if (rc != 0)
            m_failed = true;
    }

    // The order of these members matters. Members are destroyed in reverse order, so the writer,
    // which writes to the stream and closes it, goes while the stream still exists.
    StreamPtr m_stream;
    std::unique_ptr<IEosXMLSAXWriter> m_writer;
    bool m_failed = false;
};

// The element names of the creator and of the modifier information.
struct CreatorNames {
    const wchar_t* Element;
    const wchar_t* Name;
    const wchar_t* Date;
    const wchar_t* ID;
};

// CreatorInfo and ModifierInfo have the same shape and differ just in their element names, which
// the caller passes in. Name, date and version are written even when empty, while the ID is left
// out when there is none.
void WriteCreator(Xml& xml, const Creator& creator, const CreatorNames& names)
{
    xml.Start(names.Element);
    xml.Element(names.Name, creator.Name);
    xml.Element(names.Date, creator.Date);
    xml.Element(L"Version", creator.Version);
    xml.Optional(names.ID, creator.ID);
    xml.End(names.Element);
}

void WriteDocInfo(Xml& xml, const Document& document, size_t index)
{
    xml.Start(L"DocInfo");
    // A document ID has three cases: "-" writes no DocID element at all, an empty value writes the
    // default made from the document's number, and other text is written as it stands.
    if (document.DocID != L"-")
        xml.Element(L"DocID", document.DocID.empty() ? DefaultDocID(index) : document.DocID);
    xml.Optional(L"Title", document.Title);
    xml.Optional(L"Author", document.Author);
    xml.Optional(L"Subject", document.Subject);
    xml.Optional(L"Keywords", document.Keywords);
    // The flag decides and not the content, so a creator whose fields are all empty still gives a
    // CreatorInfo element. The modifier below follows the same rule.
    if (document.HasCreator) {
        WriteCreator(xml, document.CreatorInfo,
                     {L"CreatorInfo", L"Creator", L"CreationDate", L"CreatorID"});
    }
    // This date is the document's own and comes straight under DocInfo. The modifier information
    // has a ModDate element too, nested in ModifierInfo, and the two values are independent of
    // each other.
    xml.Optional(L"ModDate", document.ModDate);
    if (document.HasModifier) {
        WriteCreator(xml, document.ModifierInfo,
                     {L"ModifierInfo", L"Modifier", L"ModDate", L"ModifierID"});
    }
    xml.Optional(L"DocType", document.DocType);
    xml.Optional(L"Cover", document.Cover);
    for (const auto& item : document.Custom) {
        xml.Start(L"CustomInfo");
        xml.Attribute(L"ItemName", item.first);
        xml.Attribute(L"ItemValue", item.second);
        xml.End(L"CustomInfo");
    }
    xml.Optional(L"Metadata", document.Metadata);
    xml.End(L"DocInfo");
}

// Builds the root part of the package, with one DocBody for each document in the order of the
// book. That order also numbers the documents, since the index feeds both the default ID and the
// default root path.
std::string WriteMainEntry(druxns::IEosContainer* package, const Book& book)
{
    Xml xml;
    xml.Start(L"__main");
    // For these three attributes "-" means absent, while an empty value is still written as an
    // empty attribute. That differs from OptionalAttribute, which drops empty values.
    if (book.Version != L"-")
        xml.Attribute(L"Version", book.Version);
    if (book.PhysicalModel != L"-")
        xml.Attribute(L"PhysicalModel", book.PhysicalModel);
    if (book.Subset != L"-")
        xml.Attribute(L"SubsetType", book.Subset);
    for (size_t i = 0; i < book.Documents.size(); ++i) {
        const Document& document = book.Documents[i];
        xml.Start(L"DocBody");
        xml.Optional(L"SecDescription", document.SecurityPath);
        WriteDocInfo(xml, document, i);
        xml.Element(L"DocRoot", DocRootOf(document, i));
        xml.End(L"DocBody");
    }
    xml.End(L"__main");
    return xml.Store(package, L"/__main.xml", book.BinaryXML);
}

std::string StoreBytes(druxns::IEosContainer* package, const std::wstring& path, const Bytes& data)
{
    // No data means no entry, and that is not an error. The XML may then name a part that the
    // package doesn't hold, such as a cover given with a path alone. ReplacePart differs: there an
    // empty part is really stored.
    if (data.empty())
        return std::string();
    if (package->AddEntryFromBuffer(path.c_str(), data.data(), static_cast<int64_t>(data.size()),
                                    kChain, 2, false) != 0)
        return "cannot store " + Narrow(path);
    return std::string();
}

// Prints a tree depth first: start tag, attributes, the element's own text, then its children in
// order. The names come from the tree and are not checked against a schema, so a wrongly built
// tree is written as it is.
void WriteElement(Xml& xml, const Element& element)
{
    // A child named "#text" is character data between its siblings (the
    // mixed content of a text code).
    if (element.Name == L"#text") {
        xml.Text(element.Text);
        return;
    }
    xml.Start(element.Name.c_str());
    for (const auto& attribute : element.Attributes)
        xml.Attribute(attribute.first.c_str(), attribute.second);
    if (!element.Text.empty())
        xml.Text(element.Text);
    for (const Element& child : element.Children)
        WriteElement(xml, child);
    xml.End(element.Name.c_str());
}

void WriteActions(Xml& xml, const std::wstring& highlightMode, const std::vector<Element>& actions)
{
    // Without actions the highlight mode is dropped as well, because it has no place outside the
    // Actions element. Outline entries pass an empty mode and so never write one.
    if (actions.empty())
        return;
    xml.Start(L"Actions");
    xml.Optional(L"HighlightMode", highlightMode);
    for (const Element& action : actions)
        WriteElement(xml, action);
    xml.End(L"Actions");
}

void WriteArea(Xml& xml, const wchar_t* name, const PageArea& area)
{
    xml.Start(name);
    xml.Optional(L"PhysicalBox", area.PhysicalBox);
    xml.Optional(L"ApplicationBox", area.ApplicationBox);
    xml.Optional(L"ContentBox", area.ContentBox);
    xml.Optional(L"BleedBox", area.BleedBox);
    xml.End(name);
}

// The number of pages below a set.
size_t CountPages(const PageNode& node)
{
    // A page counts as one and a set as the sum of its children, so sets themselves add nothing. A
    // set holding one page and a nested set of two pages gives 3, and an empty set gives 0.
    if (!node.Set)
        return 1;
    size_t count = 0;
    for (const PageNode& child : node.Children)
        count += CountPages(child);
    return count;
}

// A page is a leaf with its ID and location; its content is written elsewhere, by WritePage, and
// nothing here checks that a part exists at the location. Sets recurse, which keeps the tree's
// order as the reading order of the output.
void WritePageNode(Xml& xml, const PageNode& node)
{
    if (!node.Set) {
        xml.Start(L"Page");
        xml.Attribute(L"ID", node.ID);
        xml.Attribute(L"BaseLoc", node.BaseLoc);
        xml.End(L"Page");
        return;
    }
    xml.Start(L"PageSet");
    // An explicit count is written unchanged, even if it doesn't match the pages below. Left
    // empty, it is counted from the tree at this level, so nested sets get totals of their own.
    xml.Attribute(L"Count", node.Count.empty() ? std::to_wstring(CountPages(node)) : node.Count);
    xml.OptionalAttribute(L"Template", node.Template);
    for (const PageNode& child : node.Children)
        WritePageNode(xml, child);
    xml.End(L"PageSet");
}

void WriteOutlineEntry(Xml& xml, const OutlineEntry& entry)
{
    xml.Start(L"OutlineElem");
    // HasTitle is separate from the text so that an entry can carry an empty title attribute.
    // Count and Expanded have no such flag, and empty values of theirs are left out.
    if (entry.HasTitle)
        xml.Attribute(L"Title", entry.Title);
    xml.OptionalAttribute(L"Count", entry.Count);
    xml.OptionalAttribute(L"Expanded", entry.Expanded);
    if (!entry.TextColor.empty()) {
        xml.Start(L"TextColor");
        xml.Attribute(L"Value", entry.TextColor);
        xml.End(L"TextColor");
    }
    xml.Optional(L"TextStyle", entry.TextStyle);
    WriteActions(xml, std::wstring(), entry.Actions);
    for (const OutlineEntry& child : entry.Children)
        WriteOutlineEntry(xml, child);
    xml.End(L"OutlineElem");
}

// Writes the document part in a fixed sequence: common data, pages, outlines, forms, actions,
// structure root, custom tags, extensions. The order is that of the output and doesn't depend on
// the order of statements in a description, since Parse fills separate fields.
void WriteDocumentPart(Xml& xml, const Document& document)
{
    xml.Start(L"Document");
    xml.Start(L"CommonData");
    xml.Optional(L"DefaultUnit", document.DefaultUnit);
    xml.Optional(L"MaxUnitID", document.MaxUnitID);
    WriteArea(xml, L"PageArea", document.Area);
    for (const std::wstring& path : document.PublicRes)
        xml.Element(L"PublicRes", path);
    for (const TemplatePage& page : document.TemplatePages) {
        xml.Start(L"TemplatePage");
        xml.Attribute(L"ID", page.ID);
        xml.Attribute(L"BaseLoc", page.BaseLoc);
        xml.OptionalAttribute(L"Name", page.Name);
        xml.OptionalAttribute(L"ZOrderType", page.ZOrderType);
        xml.End(L"TemplatePage");
    }
    xml.Optional(L"DefaultCS", document.DefaultCS);
    xml.End(L"CommonData");

    xml.Start(L"Pages");
    // The flag lets a document have a PageSections element with no sections in it. The "section"
    // statement sets the flag together with the first section it adds.
    if (document.HasSections) {
        xml.Start(L"PageSections");
        for (const PageSection& section : document.Sections) {
            xml.Start(L"PageSection");
            xml.Attribute(L"Title", section.Title);
            xml.Attribute(L"PageSeqBegin", section.PageSeqBegin);
            xml.Attribute(L"PageSeqEnd", section.PageSeqEnd);
            xml.OptionalAttribute(L"PageNumBegin", section.PageNumBegin);
            xml.OptionalAttribute(L"NumberStyle", section.NumberStyle);
            xml.OptionalAttribute(L"Prefix", section.Prefix);
            xml.OptionalAttribute(L"Suffix", section.Suffix);
            xml.End(L"PageSection");
        }
        xml.End(L"PageSections");
    }
    WritePageNode(xml, document.Pages);
    xml.End(L"Pages");

    if (!document.Outlines.empty()) {
        xml.Start(L"Outlines");
        for (const OutlineEntry& entry : document.Outlines)
            WriteOutlineEntry(xml, entry);
        xml.End(L"Outlines");
    }
    xml.Optional(L"Forms", document.Forms);
    WriteActions(xml, document.HighlightMode, document.Actions);
    xml.Optional(L"StructureRoot", document.StructureRoot);
    xml.Optional(L"CustomTags", document.CustomTags);
    if (!document.Extensions.empty()) {
        xml.Start(L"Extension");
        for (const ExtPart& part : document.Extensions) {
            // The five attributes are written even when empty. DataPath goes out as given, and
            // WriteDocument later reads the same text against the document's folder when it stores
            // the data.
            xml.Start(L"ExtPart");
            xml.Attribute(L"PartID", part.PartID);
            xml.Attribute(L"Name", part.Name);
            xml.Attribute(L"Version", part.Version);
            xml.Attribute(L"Author", part.Author);
            xml.Attribute(L"Company", part.Company);
            xml.Element(L"Data", part.DataPath);
            xml.End(L"ExtPart");
        }
        xml.End(L"Extension");
    }
    xml.End(L"Document");
}

void WriteCustomTags(Xml& xml, const std::vector<std::wstring>& tags)
{
    for (const std::wstring& id : tags) {
        xml.Start(L"CustomTag");
        xml.OptionalAttribute(L"ID", id);
        xml.End(L"CustomTag");
    }
}

// Page content refers to resource units through BaseRef, so an object carries references and
// placement but no drawing data. Fields left empty don't appear in the output, the ID included.
void WritePageObject(Xml& xml, const PageObject& object)
{
    xml.Start(L"PageObject");
    xml.OptionalAttribute(L"ID", object.ID);
    xml.OptionalAttribute(L"BaseRef", object.BaseRef);
    xml.OptionalAttribute(L"CTM", object.CTM);
    xml.OptionalAttribute(L"Boundary", object.Boundary);
    xml.OptionalAttribute(L"DrawParam", object.DrawParam);
    xml.OptionalAttribute(L"AnchorName", object.AnchorName);
    // Each clip becomes a Clips element of its own that holds its areas. Two "clip" statements
    // after one object therefore give two Clips elements with one Area each, and not one element
    // with two areas.
    for (const std::vector<ClipArea>& clip : object.Clips) {
        xml.Start(L"Clips");
        for (const ClipArea& area : clip) {
            xml.Start(L"Area");
            xml.OptionalAttribute(L"CTM", area.CTM);
            xml.OptionalAttribute(L"DrawParam", area.DrawParam);
            xml.OptionalAttribute(L"PageObject", area.PageObject);
            xml.End(L"Area");
        }
        xml.End(L"Clips");
    }
    xml.End(L"PageObject");
}

// Blocks nest, so this calls itself for inner blocks. Custom tags come before the items, whatever
// the order in which they were filled in.
void WritePageBlock(Xml& xml, const PageBlock& block)
{
    xml.Start(L"PageBlock");
    xml.OptionalAttribute(L"ID", block.ID);
    xml.OptionalAttribute(L"Boundary", block.Boundary);
    xml.OptionalAttribute(L"Flag", block.Flag);
    xml.OptionalAttribute(L"Layout", block.Layout);
    xml.OptionalAttribute(L"AnchorName", block.AnchorName);
    WriteCustomTags(xml, block.CustomTags);
    // Blocks and objects share one list so that their sequence is kept: an object, an inner block
    // and another object come out in just that order. IsBlock says which half of the item holds
    // the data.
    for (const BlockItem& item : block.Items) {
        if (item.IsBlock)
            WritePageBlock(xml, item.Block);
        else
            WritePageObject(xml, item.Object);
    }
    xml.End(L"PageBlock");
}

// Writes a page's own part, which is separate from the Page entry in the document's tree. The two
// are tied by path alone: the entry's BaseLoc has to lead to the path under which WritePage stores
// this part.
void WritePagePart(Xml& xml, const Page& page)
{
    xml.Start(L"Page");
    xml.OptionalAttribute(L"Template", page.Template);
    if (page.HasArea)
        WriteArea(xml, L"Area", page.Area);
    for (const std::wstring& path : page.PageRes)
        xml.Element(L"PageRes", path);
    // A page without content gets no Content element, and its layers and content tags are then
    // left out too.
    if (page.HasContent) {
        xml.Start(L"Content");
        WriteCustomTags(xml, page.ContentTags);
        for (const Layer& layer : page.Layers) {
            xml.Start(L"Layer");
            xml.OptionalAttribute(L"Type", layer.Type);
            xml.OptionalAttribute(L"DrawParam", layer.DrawParam);
            xml.OptionalAttribute(L"Layout", layer.Layout);
            WriteCustomTags(xml, layer.CustomTags);
            for (const PageBlock& block : layer.Blocks)
                WritePageBlock(xml, block);
            xml.End(L"Layer");
        }
        xml.End(L"Content");
    }
    WriteActions(xml, page.HighlightMode, page.Actions);
    for (const Element& timeLine : page.TimeLines)
        WriteElement(xml, timeLine);
    xml.End(L"Page");
}

// Stores the document part and the data it owns. Three bases are in use for relative paths:
// extension data and the forms part go by the document's folder, the cover by the package root,
// and form data by the folder of the forms part.
std::string WriteDocument(druxns::IEosContainer* package, const Document& document, size_t index, bool binary)
{
    const std::wstring partPath = Absolute(DocRootOf(document, index), L"/");
    const std::wstring folder = FolderOf(partPath);
    Xml xml;
    WriteDocumentPart(xml, document);
    std::string error = xml.Store(package, partPath, binary);
    // With the document part at "/Doc_1/Document.xml", a data path "Ext/a.dat" is stored as
    // "/Doc_1/Ext/a.dat". The loop keeps the first error and stores nothing more after it.
    for (const ExtPart& part : document.Extensions) {
        if (error.empty())
            error = StoreBytes(package, Absolute(part.DataPath, folder), part.Data);
    }
    if (error.empty() && !document.Cover.empty())
        error = StoreBytes(package, Absolute(document.Cover, L"/"), document.CoverData);
    // The forms part, as text XML in every book, and its data parts.
    if (error.empty() && !document.Forms.empty() &&
        (!document.FormList.empty() || !document.ControlStyles.empty())) {
        const std::wstring formsPath = Absolute(document.Forms, folder);
        Bytes forms;
        error = ElementPartBytes(FormsElement(document.FormList, document.ControlStyles), forms);
        if (error.empty())
            error = StoreBytes(package, formsPath, forms);
    }
    // If no forms path is set, Absolute returns the document's folder itself and FolderOf leaves
    // it unchanged, so the data lands beside the document part.
    for (const FormDataPart& part : document.FormDataParts) {
        if (error.empty())
            error = StoreBytes(package, Absolute(part.Path, FolderOf(Absolute(document.Forms, folder))), part.Data);
    }
    return error;
}

// The base location is written even when it is empty. Units are already complete element trees by
// now, so all collections go through WriteElement without special cases.
void WriteResourcePart(Xml& xml, const ResourcePart& part)
{
    xml.Start(L"Res");
    xml.Attribute(L"BaseLoc", part.BaseLoc);
    for (const Element& collection : part.Collections)
        WriteElement(xml, collection);
    xml.End(L"Res");
}

std::string WritePage(druxns::IEosContainer* package, const Page& page, bool binary)
{
    Xml xml;
    WritePagePart(xml, page);
    return xml.Store(package, Absolute(page.Path, L"/"), binary);
}

// Adds the entries of one whole state to the container: main entry, documents, pages, resource
// parts, then raw parts. It stops storing at the first error and returns it. Nothing is saved
// here; WriteFile calls Save once the state is complete.
std::string WriteState(druxns::IEosContainer* package, const Book& book)
{
    std::string error = WriteMainEntry(package, book);
    for (size_t i = 0; i < book.Documents.size() && error.empty(); ++i)
        error = WriteDocument(package, book.Documents[i], i, book.BinaryXML);
    for (const Page& page : book.Pages) {
        if (error.empty())
            error = WritePage(package, page, book.BinaryXML);
    }
    for (const ResourcePart& part : book.Resources) {
        if (!error.empty())
            break;
        Xml xml;
        WriteResourcePart(xml, part);
        error = xml.Store(package, Absolute(part.Path, L"/"), book.BinaryXML);
    }
    // Raw parts come last and are stored deflated but without binary XML, also in a binary book,
    // because StoreBytes uses the plain chain.
    for (const Part& part : book.Parts) {
        if (error.empty())
            error = StoreBytes(package, Absolute(part.Path, L"/"), part.Data);
    }
    return error;
}

// A private folder for the container's work files, removed at the end.
class WorkFolder {
public:
    WorkFolder()
    {
        wchar_t base[1024] = {};
        wchar_t made[1024] = {};
        // The path is set only when both steps succeed, so an empty Path() is the one sign of
        // failure. The constructor can't return an error, and for that reason users of the class
        // test Path() before anything else.
        if (EosGetTempDirectory(1024, base) > 0 &&
            EosCreatePrivateTempDirectory(1024, made, base, L"druxgen-") > 0)
            m_path = made;
        // WriteFile and CarryBookSchema name this subfolder as the container's resource folder,
        // and PlaceBookSchema puts the binary schema below it.
        if (!m_path.empty())
            EosCreateDirectory((m_path + L"/resources").c_str());
    }
    ~WorkFolder()
    {
        if (!m_path.empty())
            EosRemoveDirTree(m_path.c_str());
    }
    // Copying is ruled out because two objects with the same path would both remove the folder,
    // the first while the second may still be using it.
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

}  // namespace

// Makes sure that the resource folder holds the binary schema for a version and subset. The folder
// must end in "/", since names are appended directly. The file name comes from the version and
// subset, so schemas of different kinds can lie side by side.
std::string PlaceBookSchema(const std::wstring& resources, int32_t version, uint32_t subset)
{
    const std::string name = BsgDruxFileName(version, subset);
    if (name.empty())
        return "no binary schema for this version and subset";
    // A schema that is already there is kept and not rebuilt, which makes repeated calls for the
    // same folder cheap.
    if (EosFileExists((resources + L"Resource/BinarySchema/" + Widen(name)).c_str()))
        return std::string();
    BsgSchema schema;
    std::string error;
    if (!BsgFromDruxSchemaSet(version, subset, schema, &error))
        return "binary schema: " + error;
    const std::wstring folder = resources + L"Resource/BinarySchema";
    // The folders are made one level at a time, the outer one first.
    if (!EosCreateDirectory((resources + L"Resource").c_str()) || !EosCreateDirectory(folder.c_str()))
        return "cannot make the binary schema folder";
    if (!BsgWriteFile(schema, Narrow(folder) + "/" + name, &error))
        return "binary schema: " + error;
    return std::string();
}

// Adds the binary schema to an existing book file, in place. The schema is first made in a private
// work folder, then copied from there into the package as an ordinary deflated entry and saved.
// The work folder is gone when the function returns.
std::string CarryBookSchema(const std::wstring& path, int32_t version, uint32_t subset)
{
    WorkFolder work;
    if (work.Path().empty())
        return "cannot make a work folder";
    const std::wstring resources = work.Path() + L"/resources/";
    std::string error = PlaceBookSchema(resources, version, subset);
    if (!error.empty())
        return error;
    const std::wstring schema = resources + L"Resource/BinarySchema/" + Widen(BsgDruxFileName(version, subset));
    const __XDA_SETTINGS settings = {work.Path().c_str(), resources.c_str(), 3, 0, 0};
    druxns::IEosContainer* made = nullptr;
    if (CreateXDAContainer(1, &settings, &made) != 0 || made == nullptr)
        return "cannot make a container";
    // Declared after the work folder and so destroyed before it: the container lets go of its work
    // files before the folder is removed.
    ContainerPtr package(made);
    if (package->OpenFile(path.c_str(), false) != 0)
        return "cannot open " + Narrow(path);
    const __XDA_ECSITEM codes[2] = {{kXDACodeDeflate, nullptr}, {kXDACodeEnd, nullptr}};
    // The entry is added and saved in one condition, so Save runs only if the add succeeded. Mode
    // 1 appends a block and leaves the blocks already in the file as they are.
    if (package->AddEntryFromFile(L"/__ECSEnv/01/Schema.bsg", schema.c_str(), codes, 2, false) != 0 ||
        package->Save(1, 0) != 0)
        return "cannot store the binary schema in " + Narrow(path);
    return std::string();
}

// Writes all states into one file, one save for each. Version and subset of the container, and so
// of the binary schema, come from the first state alone; a later state that names others changes
// just the attributes in its main entry.
std::string WriteFile(const std::vector<Book>& states, const std::wstring& path)
{
    if (states.empty())
        return "nothing to write";
    WorkFolder work;
    if (work.Path().empty())
        return "cannot make a work folder";
    const std::wstring resources = work.Path() + L"/resources/";
    const Book& first = states.front();
    // One binary state is enough to need the schema, even if the first state is text. It has to be
    // in place before the container is created, because encoding happens when the parts are
    // stored.
    if (std::any_of(states.begin(), states.end(), [](const Book& state) { return state.BinaryXML; })) {
        const std::string error = PlaceBookSchema(resources, VersionWord(first.Version), SubsetCode(first.Subset));
        if (!error.empty())
            return error;
    }
    const __XDA_SETTINGS settings = {work.Path().c_str(), resources.c_str(), 3, 0, 1};
    druxns::IEosContainer* made = nullptr;
    if (CreateXDAContainer(1, &settings, &made) != 0 || made == nullptr)
        return "cannot make a container";
    ContainerPtr package(made);
    // The container makes the file at Create: a write that fails after that
    // closes it and removes it, so that no partial book is left to be taken
    // for a written one.
    const auto fail = [&](std::string error) {
        package.reset();
        EosRemoveFile(path.c_str());
        return error;
    };
    if (package->Create(path.c_str(), SubsetCode(first.Subset), VersionWord(first.Version), 4, 0) != 0)
        return fail("cannot create " + Narrow(path));
    // Each state is written in full, not as a difference from the one before. With three states
    // the modes are 0, 1, 1: the first save writes the file whole and the other two add a block
    // each.
    for (size_t i = 0; i < states.size(); ++i) {
        std::string error = WriteState(package.get(), states[i]);
        if (!error.empty())
            return fail(error);
        if (package->Save(i == 0 ? 0 : 1, 0) != 0)
            return fail("cannot save " + Narrow(path));
    }
    return std::string();
}

std::string WriteFile(const Book& book, const std::wstring& path)
{
    return WriteFile(std::vector<Book>{book}, path);
}

// Goes through a real file, because WriteFile takes a path. The book is made in a work folder,
// read back and removed with the folder. WriteFile makes a second work folder of its own for the
// container.
std::string WriteBytes(const std::vector<Book>& states, Bytes& out)
{
    out.clear();
    WorkFolder work;
    if (work.Path().empty())
        return "cannot make a work folder";
    const std::wstring path = work.Path() + L"/book.drux";
    std::string error = WriteFile(states, path);
    if (!error.empty())
        return error;
    std::ifstream in(Narrow(path), std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that can't be opened or read also leaves the buffer empty, so this one test covers
    // those cases too.
    return out.empty() ? "the written book is empty" : std::string();
}

std::string WriteBytes(const Book& book, Bytes& out)
{
    return WriteBytes(std::vector<Book>{book}, out);
}

// Replaces one part in a finished package held in memory and gives back the new package, without
// touching the input. The part is stored deflated but not as binary XML. The output stays empty
// unless the whole sequence succeeds.
std::string ReplacePart(const Bytes& package, const std::wstring& path, const Bytes& data, Bytes& out)
{
    out.clear();
    if (package.empty())
        return "no package to change";
    // The package is edited in a growable memory stream that stays ours; the
    // container keeps its work in memory. It needs no resource folder: the
    // new part is stored as it is, and a binary book carries its schema.
    IEosStream* made = nullptr;
    if (CreateEosStream(&made, kEosKindDynamicMemory, nullptr, kEosModeUpdateNew) != kEosOK || made == nullptr)
        return "cannot make a memory stream";
    // Declared before the container, so it is destroyed after it. The container works on this
    // stream without owning it, and the stream has to be there as long as the container is.
    StreamPtr stream(made);
    if (stream->Write(package.data(), static_cast<int64_t>(package.size())) != kEosOK)
        return "cannot copy the package";
    // Closed after the copy so that the container can open the stream itself.
    stream->Close();
    const __XDA_SETTINGS settings = {L"", L"/dev/null/resources/", 3, 1, 1};
    druxns::IEosContainer* container = nullptr;
    if (CreateXDAContainer(1, &settings, &container) != 0 || container == nullptr)
        return "cannot make a container";
    ContainerPtr edited(container);
    if (edited->OpenStream(stream.get(), false) != 0)
        return "cannot open the package";
    const std::wstring name = Absolute(path, L"/");
    static const uint8_t kNothing = 0;  // an empty part still needs an address
    // data() of an empty vector may be null, so an empty part is passed as the address of a byte
    // that isn't read, with length 0.
    const void* bytes = data.empty() ? &kNothing : data.data();
    if (edited->ReplaceEntryFromBuffer(name.c_str(), bytes, static_cast<int64_t>(data.size()), kChain, 2, false) != 0)
        return "cannot store " + Narrow(name);
    if (edited->Save(0, 0) != 0)
        return "cannot save the package";
    int64_t length = 0;
    // The size is asked for first, with no buffer, then the bytes are fetched into a buffer of
    // that size. The second call must report the same length; if not, the partly filled output is
    // dropped.
    if (edited->GetPackageBytes(nullptr, &length) != 0 || length <= 0)
        return "the saved package is empty";
    out.resize(static_cast<size_t>(length));
    if (edited->GetPackageBytes(out.data(), &length) != 0 || length != static_cast<int64_t>(out.size())) {
        out.clear();
        return "cannot read the saved package";
    }
    edited->Close();
    return std::string();
}

std::string DocumentPartBytes(const Document& document, Bytes& out)
{
    Xml xml;
    WriteDocumentPart(xml, document);
    return xml.Take(out);
}

std::string PagePartBytes(const Page& page, Bytes& out)
{
    Xml xml;
    WritePagePart(xml, page);
    return xml.Take(out);
}

// Gives an element tree as the bytes of a text XML document. WriteDocument uses it for the forms
// part and stores the result as raw data, which is why that part is text even in a binary book.
std::string ElementPartBytes(const Element& root, Bytes& out)
{
    Xml xml;
    WriteElement(xml, root);
    return xml.Take(out);
}

std::string ResourcePartBytes(const ResourcePart& part, Bytes& out)
{
    Xml xml;
    WriteResourcePart(xml, part);
    return xml.Take(out);
}

namespace {

// Shorthand for nested literals. The text comes before the children, so a unit with children but
// no text passes an empty string in between.
Element Make(const wchar_t* name, std::vector<std::pair<std::wstring, std::wstring>> attributes = {},
             const std::wstring& text = L"", std::vector<Element> children = {})
{
    return Element{name, std::move(attributes), text, std::move(children)};
}

// The caption every control needs.
Element Caption()
{
    return Make(L"Caption");
}

}  // namespace

// Builds collections that together hold a unit of many kinds, with consecutive IDs from the first.
// Without a resource path 27 IDs are used, so starting at 1 the colour space is 1 and the script
// 27. With a path, a second composite unit takes one more, and all later units move up by one. The
// next free ID must be worked out with that in mind.
std::vector<Element> EveryUnitKind(int64_t first, const std::wstring& ownRes)
{
    int64_t next = first;
    // Counts up on each call, so the order of calls fixes the numbers. In braced lists evaluation
    // runs left to right, but function arguments have no fixed order. IDs that are used twice or
    // in nested calls are therefore taken in statements of their own beforehand.
    auto id = [&next]() { return std::to_wstring(next++); };
    const std::wstring space = id();
    std::vector<Element> out;
    out.push_back(Make(L"ColorSpaces", {}, L"",
                       {Make(L"ColorSpace", {{L"ID", space}, {L"Type", L"RGB"}, {L"BitsPerComponent", L"8"}})}));
    out.push_back(Make(L"DrawParams", {}, L"",
                       {Make(L"DrawParam", {{L"ID", id()}}, L"",
                             {Make(L"ColorSpace", {}, space), Make(L"FillColor", {{L"Value", L"[R #FF #0 #0]"}})})}));
    // Taken before the list is built because the text unit further down refers to the font by this
    // number. The colour space and the image are held in variables for the same reason.
    const std::wstring cluster = id();
    const std::wstring font = id();
    out.push_back(Make(L"Fonts", {}, L"",
                       {Make(L"EmbeddedFontCluster", {{L"ID", cluster}, {L"BaseLoc", L"Fonts.dat"}}),
                        Make(L"Font", {{L"ID", font}, {L"FontName", L"Serif"}})}));
    out.push_back(Make(L"Texts", {}, L"",
                       {Make(L"Text", {{L"ID", id()}, {L"Font", font}, {L"Size", L"12"}}, L"",
                             {Make(L"TextCode", {{L"x", L"0"}, {L"y", L"12"}}, L"Text")})}));
    out.push_back(Make(L"Paths", {}, L"",
                       {Make(L"Path", {{L"ID", id()}, {L"Fill", L"true"}, {L"Rule", L"Even-Odd"}}, L"",
                             {Make(L"Start", {}, L"0 0"), Make(L"Line", {}, L"10 10"), Make(L"Close", {}, L"true")})}));
    const std::wstring imageCluster = id();
    const std::wstring image = id();
    out.push_back(Make(L"Images", {}, L"",
                       {Make(L"ImageFileCluster", {{L"ID", imageCluster}, {L"BaseLoc", L"Images.dat"}}),
                        Make(L"Image", {{L"ID", image}, {L"Width", L"2"}, {L"Height", L"2"}}, L"",
                             {Make(L"Data", {}, L"", {Make(L"ImageFile", {}, L"Image.png")})})}));
    const Element color = Make(L"Color", {{L"Value", L"[R #0 #0 #0]"}});
    out.push_back(Make(
        L"Shadings", {}, L"",
        {Make(L"AxialShd", {{L"ID", id()}, {L"StartPoint", L"0 0"}, {L"EndPoint", L"1 1"}}, L"",
              {Make(L"ColorSpace", {}, space), Make(L"StartColor", {{L"Value", L"[R #0 #0 #0]"}}),
               Make(L"EndColor", {{L"Value", L"[R #FF #FF #FF]"}})}),
         Make(L"RadialShd", {{L"ID", id()}}, L"",
              {Make(L"ColorSpace", {}, space),
               Make(L"Ellipse", {{L"Center", L"0 0"}, {L"Radius", L"1"}}, L"", {color}),
               Make(L"Ellipse", {{L"Center", L"0 0"}, {L"Radius", L"2"}}, L"", {color})}),
         Make(L"TriShd", {{L"ID", id()}}, L"",
              {Make(L"ColorSpace", {}, space), Make(L"Point", {{L"Pos", L"0 0"}}, L"", {color}),
               Make(L"Point", {{L"Pos", L"1 0"}}, L"", {color}), Make(L"Point", {{L"Pos", L"0 1"}}, L"", {color})})}));
    out.push_back(Make(L"Patterns", {}, L"",
                       {Make(L"Pattern", {{L"ID", id()}, {L"Width", L"4"}, {L"Height", L"4"}}, L"",
                             {Make(L"CellContent", {{L"CellWidth", L"4"}, {L"CellHeight", L"4"}})})}));
    out.push_back(Make(L"Media", {}, L"",
                       {Make(L"Audio", {{L"ID", id()}, {L"Type", L"audio/mpeg"}, {L"IconType", L"Speaker"}}, L"",
                             {Make(L"File", {}, L"Sound.mp3")}),
                        Make(L"Video", {{L"ID", id()}, {L"Type", L"video/mp4"}, {L"Width", L"4"}, {L"Height", L"3"}},
                             L"", {Make(L"File", {}, L"Movie.mp4")})}));
    out.push_back(Make(L"Tables", {}, L"",
                       {Make(L"Table", {{L"ID", id()}, {L"Width", L"10"}, {L"Height", L"10"}, {L"GridV", L"1"},
                                        {L"GridH", L"1"}},
                             L"",
                             {Make(L"Content"),
                              Make(L"Row", {{L"StartGridH", L"0"}}, L"",
                                   {Make(L"Cell", {{L"StartGridV", L"0"}}, L"", {Make(L"Content")})})})}));
    // The first composite unit is masked by the image, the second (with a
    // part of its own) by an alpha array.
    std::vector<Element> composites = {
        Make(L"CompositeGraphicUnit", {{L"ID", id()}, {L"Width", L"5"}, {L"Height", L"5"}}, L"",
             {Make(L"Mask", {}, L"", {Make(L"Image", {}, image)}), Make(L"Content")})};
    if (!ownRes.empty()) {
        composites.push_back(Make(L"CompositeGraphicUnit", {{L"ID", id()}, {L"Width", L"5"}, {L"Height", L"5"}}, L"",
                                  {Make(L"Res", {}, ownRes),
                                   Make(L"Mask", {}, L"",
                                        {Make(L"AlphaArray", {{L"Width", L"5"}, {L"Height", L"5"},
                                                              {L"BitsPerChannel", L"8"}, {L"Data", L"Alpha.dat"}})}),
                                   Make(L"Content")}));
    }
    out.push_back(Make(L"CompositeGraphicUnits", {}, L"", composites));
    // Puts ID, Width and Height in front of the attributes that are special to a control, so all
    // controls start alike. The vector is taken by value, which lets the caller pass a braced
    // list.
    const auto size = [](std::vector<std::pair<std::wstring, std::wstring>> attributes, const std::wstring& unitID) {
        attributes.insert(attributes.begin(), {{L"ID", unitID}, {L"Width", L"5"}, {L"Height", L"2"}});
        return attributes;
    };
    const Element items = Make(L"Items", {{L"ItemHeight", L"1"}}, L"",
                               {Make(L"Item", {{L"ItemText", L"One"}}), Make(L"Item", {{L"ItemText", L"Two"}})});
    const std::wstring box = L"0 0 5 2";
    std::vector<Element> controls;
    controls.push_back(Make(L"Button", size({}, id()), L"", {Caption()}));
    controls.push_back(Make(L"ImageField", size({{L"Binding", L"image"}, {L"UIBoundary", box}}, id()), L"", {Caption()}));
    controls.push_back(Make(L"CheckBox", size({{L"Binding", L"check"}, {L"UIBoundary", box}}, id()), L"", {Caption()}));
    // The group's ID is fetched before its nested radio button asks for one. Written inline, the
    // two calls would sit in arguments of the same function, and which of them got the lower
    // number would be left to the compiler.
    const std::wstring group = id();
    controls.push_back(Make(L"RadioGroup", size({{L"Binding", L"choice"}}, group), L"",
                            {Caption(), Make(L"Radio", size({{L"UIBoundary", box}, {L"Pos", L"0 0"}, {L"Value", L"a"}}, id()),
                                             L"", {Caption()})}));
    controls.push_back(Make(L"TextField", size({{L"Binding", L"text"}, {L"UIBoundary", box}}, id()), L"", {Caption()}));
    controls.push_back(
        Make(L"RichTextField", size({{L"Binding", L"rich"}, {L"UIBoundary", box}}, id()), L"", {Caption()}));
    controls.push_back(
        Make(L"DropdownList", size({{L"Binding", L"drop"}, {L"UIBoundary", box}}, id()), L"", {Caption(), items}));
    controls.push_back(Make(L"ListBox", size({{L"Binding", L"list"}, {L"UIBoundary", box}}, id()), L"", {Caption(), items}));
    out.push_back(Make(L"Controls", {}, L"", controls));
    out.push_back(Make(L"Functions", {}, L"",
                       {Make(L"Function", {{L"ID", id()}, {L"Name", L"shade"}}, L"",
                             {Make(L"InOutArgs", {}, L"[t r g b]"), Make(L"Expression", {}, L"[set r t g t b t]")})}));
    out.push_back(Make(L"Scripts", {}, L"",
                       {Make(L"Script", {{L"ID", id()}, {L"LanguageType", L"JavaScript"}}, L"",
                             {Make(L"Code", {}, L"1;")})}));
    return out;
}

// Adds a colour space and three image units to the part, and returns the two data parts they refer
// to, for the caller to store. Four IDs are used: with a first of 10 the colour space is 10, the
// cluster 11, the PNG picture 12 and the grey picture 13.
std::vector<Part> ImageUnits(ResourcePart& part, int64_t first, const Bytes& png, const GreyPicture& grey)
{
    const std::wstring space = std::to_wstring(first);
    const std::wstring cluster = std::to_wstring(first + 1);

    part.Collections.push_back(
        Make(L"ColorSpaces", {}, L"",
             {Make(L"ColorSpace", {{L"ID", space}, {L"Type", L"GRAY"}, {L"BitsPerComponent", L"8"}})}));
    // The PNG picture is declared with a fixed size of 4 by 2, whatever the given data holds. The
    // grey picture takes its size from the argument, the same values that go into the cluster
    // below.
    part.Collections.push_back(Make(
        L"Images", {}, L"",
        {Make(L"ImageFileCluster", {{L"ID", cluster}, {L"BaseLoc", L"Images.dat"}}),
         Make(L"Image", {{L"ID", std::to_wstring(first + 2)}, {L"Width", L"4"}, {L"Height", L"2"}}, L"",
              {Make(L"Data", {}, L"", {Make(L"ImageFile", {}, L"Image.png")})}),
         Make(L"Image",
              {{L"ID", std::to_wstring(first + 3)},
               {L"Width", std::to_wstring(grey.Width)},
               {L"Height", std::to_wstring(grey.Height)}},
              L"",
              {Make(L"Data", {}, L"",
                    {Make(L"ImageFileEx", {{L"BaseRef", cluster}, {L"Index", L"1"}, {L"ColorSpace", space}})})})}));
    // The cluster: one group of grey 8-bit pictures holding the picture.
    ImageClusterFile file;
    file.Version = 2;
    ClusterGroup group;
    group.ImageType = 1;
    group.DepthKind = 1;
    group.Images.push_back(RowsImage(grey.Width, grey.Height, grey.Rows));
    file.Groups.push_back(group);
    // Data paths follow the base location, so that they match the relative names in the units. A
    // part "/Doc_1/Res.xml" with the base "Res" puts the picture at "/Doc_1/Res/Image.png"; an
    // empty base or "." puts it beside the part.
    std::wstring folder = part.Path.substr(0, part.Path.rfind(L'/') + 1);
    if (!part.BaseLoc.empty() && part.BaseLoc != L".")
        folder += part.BaseLoc + L"/";
    return {Part{folder + L"Image.png", png}, Part{folder + L"Images.dat", WriteImageCluster(file)}};
}

// ---- Actions -----------------------------------------------------------------------

Element ActionElement(const std::wstring& event, const std::vector<Element>& areas,
                      const std::vector<Element>& operations)
{
    Element action{L"Action", {{L"Event", event}}, L"", {}};
    // The region is written only when there are areas and comes before the operations. Parse
    // passes empty lists and fills the action later, and its "area" statement keeps this same
    // order.
    if (!areas.empty())
        action.Children.push_back(Element{L"Region", {}, L"", areas});
    for (const Element& operation : operations)
        action.Children.push_back(operation);
    return action;
}

// Turns path segments given as text, a letter and its numbers, into the child elements of an area.
// The output is reset first; on an unknown letter or a wrong count the result is false, and the
// output holds the segments read up to then.
bool AreaElement(const std::wstring& start, const std::vector<std::wstring>& segments, Element& out)
{
    out = Element{L"Area", {{L"Start", start}}, L"", {}};
    for (const std::wstring& segment : segments) {
        std::wistringstream words(segment);
        std::wstring kind;
        words >> kind;
        std::vector<std::wstring> values;
        for (std::wstring word; words >> word;)
            values.push_back(word);
        // Joins two neighbouring values to a point: from "Q 1 2 3 4", pair(0) is "1 2" and pair(2)
        // is "3 4". It reads one past its index, so it is called after the number of values has
        // been checked.
        auto pair = [&](size_t i) { return values[i] + L" " + values[i + 1]; };
        if (kind == L"L" && values.size() == 2) {
            out.Children.push_back(Element{L"Line", {}, pair(0), {}});
        } else if (kind == L"Q" && values.size() == 4) {
            out.Children.push_back(Element{L"QuadraticBezier", {{L"Point1", pair(0)}, {L"Point2", pair(2)}}, L"", {}});
        } else if (kind == L"C" && values.size() == 6) {
            out.Children.push_back(Element{
                L"CubicBezier", {{L"Point1", pair(0)}, {L"Point2", pair(2)}, {L"Point3", pair(4)}}, L"", {}});
        } else if (kind == L"A" && values.size() == 7) {
            // For "A 5 3 0 true false 10 12" the size is "[5 3]", the angle "0", the two flags
            // "true" and "false", and the end point, the last pair, "10 12". The values stay text;
            // whether they are numbers isn't checked.
            out.Children.push_back(Element{L"Arc",
                                           {{L"EndPoint", pair(5)},
                                            {L"EllipseSize", L"[" + pair(0) + L"]"},
                                            {L"RotationAngle", values[2]},
                                            {L"LargeArc", values[3]},
                                            {L"SweepDirection", values[4]}},
                                           L"",
                                           {}});
        } else {
            return false;
        }
    }
    return true;
}

Element GotoElement(const Attributes& dest)
{
    return Element{L"Goto", {}, L"", {Element{L"Dest", dest, L"", {}}}};
}

// The window attribute is left out when empty, while the file and the destination are always
// written, in that order. The destination attributes pass through unchanged.
Element GotoRElement(const std::wstring& file, const std::wstring& newWindow, const Attributes& dest)
{
    Element element{L"GotoR", {}, L"", {}};
    if (!newWindow.empty())
        element.Attributes.emplace_back(L"NewWindow", newWindow);
    element.Children.push_back(Element{L"File", {}, file, {}});
    element.Children.push_back(Element{L"Dest", dest, L"", {}});
    return element;
}

Element LaunchElement(const std::wstring& osType, const std::wstring& file, const std::wstring& parameters)
{
    Element element{L"Launch", {}, L"", {}};
    if (!osType.empty())
        element.Attributes.emplace_back(L"OSType", osType);
    element.Children.push_back(Element{L"File", {}, file, {}});
    if (!parameters.empty())
        element.Children.push_back(Element{L"Parameters", {}, parameters, {}});
    return element;
}

Element URIElement(const std::wstring& uri, const std::wstring& base)
{
    Element element{L"URI", {{L"URI", uri}}, L"", {}};
    if (!base.empty())
        element.Attributes.emplace_back(L"Base", base);
    return element;
}

namespace {

void AddOptionalAttribute(Element& element, const wchar_t* name, const std::wstring& value)
{
    if (!value.empty())
        element.Attributes.emplace_back(name, value);
}

// Each field gets a Fields element of its own. With an empty list nothing is added.
void AddFieldElements(Element& element, const std::vector<std::wstring>& fields)
{
    for (const std::wstring& field : fields)
        element.Children.push_back(Element{L"Fields", {}, field, {}});
}

}  // namespace

// The outer Sound is the operation and the inner one, of the same name, holds the ID of the sound
// unit to play. MovieElement is built in the same way.
Element SoundElement(const std::wstring& volume, const std::wstring& synchronous, const std::wstring& repeat,
                     const std::wstring& soundID)
{
    Element element{L"Sound", {}, L"", {}};
    AddOptionalAttribute(element, L"Volume", volume);
    AddOptionalAttribute(element, L"Synchronous", synchronous);
    AddOptionalAttribute(element, L"Repeat", repeat);
    element.Children.push_back(Element{L"Sound", {}, soundID, {}});
    return element;
}

Element MovieElement(const std::wstring& movieID, const std::wstring& op)
{
    Element element{L"Movie", {}, L"", {Element{L"Movie", {}, movieID, {}}}};
    if (!op.empty())
        element.Children.push_back(Element{L"Operator", {}, op, {}});
    return element;
}

Element SubmitElement(const std::wstring& type, const std::wstring& uri, const std::vector<std::wstring>& fields)
{
    Element element{L"Submit", {{L"Type", type}}, L"", {Element{L"URI", {}, uri, {}}}};
    AddFieldElements(element, fields);
    return element;
}

Element ResetElement(const std::vector<std::wstring>& fields)
{
    Element element{L"Reset", {}, L"", {}};
    AddFieldElements(element, fields);
    return element;
}

Element RunScriptElement(const std::wstring& refresh, const std::wstring& scriptID)
{
    Element element{L"RunScript", {}, L"", {}};
    AddOptionalAttribute(element, L"Refresh", refresh);
    element.Children.push_back(Element{L"Script", {}, scriptID, {}});
    return element;
}

Element SetElement(const std::vector<SetRecord>& records)
{
    Element element{L"Set", {}, L"", {}};
    for (const SetRecord& record : records) {
        element.Children.push_back(Element{
            L"Attribute", {{L"Name", record.Name}, {L"Value", record.Value}, {L"RefIDs", record.RefIDs}}, L"", {}});
    }
    return element;
}

// The operation that controls a time line. It has the same element name as a main time line made
// by TimeLineElement, but refers to one by TimeLineRef where the other defines its own ID.
Element TimeLineOpElement(const std::wstring& timeLineRef, const std::wstring& message)
{
    Element element{L"TimeLine", {{L"TimeLineRef", timeLineRef}}, L"", {}};
    AddOptionalAttribute(element, L"Message", message);
    return element;
}

Element AnimationOpElement(const std::wstring& name, const Attributes& attributes)
{
    return Element{name, attributes, L"", {}};
}

Element AnimationElement(const std::wstring& refIDList, const std::wstring& trigger,
                         const std::vector<Element>& operations)
{
    return Element{L"Animation", {{L"RefIDList", refIDList}, {L"Trigger", trigger}}, L"", operations};
}

// A time line is empty when Parse adds it; the "animation" and "anim" statements then append to
// its children and to theirs. The flag chooses between the two element names and has no other
// effect.
Element TimeLineElement(bool main, const std::wstring& id, const std::vector<Element>& animations)
{
    return Element{main ? L"TimeLine" : L"TimeLineEx", {{L"ID", id}}, L"", animations};
}

// ---- The description -------------------------------------------------------------

namespace {

// Splits at "|" into at most the given number of fields; the last one keeps all further bars.
// "a|b|c" with 2 gives "a" and "b|c", which lets a final data field contain bars. The result has
// at least one field, an empty one for empty text, so reading field 0 needs no check.
std::vector<std::wstring> Split(const std::wstring& text, size_t fields)
{
    std::vector<std::wstring> out;
    size_t start = 0;
    while (out.size() + 1 < fields) {
        const size_t bar = text.find(L'|', start);
        if (bar == std::wstring::npos)
            break;
        out.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    out.push_back(text.substr(start));
    return out;
}

// NAME=VALUE fields, in order; false for a field without "=".
bool ParseAttributeFields(const std::vector<std::wstring>& fields, size_t first, Attributes& out)
{
    // Empty fields are skipped, so a trailing bar does no harm. The split is at the first "=", and
    // a value may contain more of them: "URI=a=b" gives the name "URI" and the value "a=b".
    for (size_t i = first; i < fields.size(); ++i) {
        if (fields[i].empty())
            continue;
        const size_t equals = fields[i].find(L'=');
        if (equals == std::wstring::npos)
            return false;
        out.emplace_back(fields[i].substr(0, equals), fields[i].substr(equals + 1));
    }
    return true;
}

// The last outline entry in document order: the one added last.
OutlineEntry* LastOutlineEntry(std::vector<OutlineEntry>& entries)
{
    if (entries.empty())
        return nullptr;
    // Follows the last child down to the deepest level. The pointer reaches into the vectors and
    // holds until an entry is added, so it is looked up again for each statement and not kept.
    OutlineEntry* entry = &entries.back();
    while (!entry->Children.empty())
        entry = &entry->Children.back();
    return entry;
}

// A decimal unit ID that is the whole text.
bool ParseID(const std::wstring& text, int64_t& id)
{
    // from_chars accepts no leading blanks and no plus sign, and reports a number that doesn't
    // fit. The second test refuses trailing text: "12a" stops after two characters and gives
    // false. A minus sign is accepted.
    const std::string digits = Narrow(text);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    return ec == std::errc() && end == digits.data() + digits.size();
}

// Reads the DATA field of a statement in one of three forms told apart by a prefix. Text may be
// empty and gives no bytes. On failure the reason goes to the error string, which Parse adds to
// its message along with the line number.
bool ParseData(const std::wstring& text, Bytes& out, std::string& error)
{
    out.clear();
    if (text.rfind(L"text:", 0) == 0) {
        const std::string bytes = Narrow(text.substr(5));
        out.assign(bytes.begin(), bytes.end());
        return true;
    }
    if (text.rfind(L"hex:", 0) == 0) {
        const std::wstring digits = text.substr(4);
        // Two digits make a byte, so an odd count can't be complete. "hex:0aff" gives the two
        // bytes 0x0A and 0xFF, and "hex:" alone gives none.
        if (digits.size() % 2 != 0) {
            error = "odd number of hex digits";
            return false;
        }
        for (size_t i = 0; i < digits.size(); i += 2) {
            const std::string pair = Narrow(digits.substr(i, 2));
            char* end = nullptr;
            const long value = std::strtol(pair.c_str(), &end, 16);
            if (end != pair.c_str() + 2) {
                error = "bad hex digits";
                return false;
            }
            out.push_back(static_cast<uint8_t>(value));
        }
        return true;
    }
    if (text.rfind(L"file:", 0) == 0) {
        const std::string path = Narrow(text.substr(5));
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot read " + path;
            return false;
        }
        // The path is used as given, so a relative one goes by the current folder of the process
        // and not by the place of the description. Unlike the other two forms, an empty file is an
        // error.
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad() || out.empty()) {
            error = "cannot read " + path;
            return false;
        }
        return true;
    }
    error = "data must start with text:, hex: or file:";
    return false;
}

// The element tree of one XML element, as a description gives it: its
// attributes in order, its text (elements with children carry none) and its
// child elements.
bool ReadElement(const CXMLDOMNode& node, Element& out, int depth)
{
    CUnicodeString text;
    // The root has depth 0, so 33 levels are read and deeper nesting is refused. The limit bounds
    // the recursion for XML that comes from a description.
    if (depth > 32 || node.GetName(text) != 0)
        return false;
    out.Name.assign(text.GetBuffer(), text.GetLength());
    const int count = node.GetAttributeCount();
    for (int i = 0; i < count; ++i) {
        CUnicodeString name;
        CUnicodeString value;
        if (node.GetAttributeName(i, name) != 0 || node.GetAttribute(name, value) != 0)
            return false;
        out.Attributes.emplace_back(std::wstring(name.GetBuffer(), name.GetLength()),
                                    std::wstring(value.GetBuffer(), value.GetLength()));
    }
    CXMLDOMNode child;
    // A failing call here means that there are no child elements, and then the text is taken. With
    // children present, text between them is not kept.
    if (node.GetFirstChildElement(&child) != 0) {
        if (node.GetText(text, false) == 0)
            out.Text.assign(text.GetBuffer(), text.GetLength());
        return true;
    }
    do {
        // The child is added first and filled in place, which avoids copying subtrees. On failure
        // the tree is left half filled, and ParseElement passes the failure on.
        out.Children.emplace_back();
        if (!ReadElement(child, out.Children.back(), depth + 1))
            return false;
    } while (child.GetNextSiblingElement(&child) == 0);
    return true;
}

// Accepts exactly one root element: a missing root or a second one beside it gives false. The DOM
// lives just for this call. ReadElement copies names and values into strings, so the result
// doesn't depend on it.
bool ParseElement(const std::string& xml, Element& out)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(xml.data());
    const auto size = static_cast<uint32_t>(xml.size());
    std::unique_ptr<CXMLDOMDocument> document(CXMLDOMDocument::LoadFromBuffer(bytes, size));
    CXMLDOMNode root;
    CXMLDOMNode another;
    return document != nullptr && document->GetRootElement(&root) == 0 &&
           root.GetNextSiblingElement(&another) != 0 && ReadElement(root, out, 0);
}

void SetCreator(Creator& creator, const std::wstring& text)
{
    std::vector<std::wstring> fields = Split(text, 4);
    // Fills up to four fields, so that trailing ones can be left out of the statement and come out
    // empty.
    fields.resize(4);
    creator = Creator{fields[0], fields[1], fields[2], fields[3]};
}

}  // namespace

// Arguments and local variables are left out when empty. Expressions are written one element each
// in the given order, empty ones included.
Element FunctionElement(const std::wstring& id, const std::wstring& name, const std::wstring& args,
                        const std::wstring& locals, const std::vector<std::wstring>& expressions)
{
    Element function{L"Function", {{L"ID", id}, {L"Name", name}}, L"", {}};
    if (!args.empty())
        function.Children.push_back(Element{L"InOutArgs", {}, args, {}});
    if (!locals.empty())
        function.Children.push_back(Element{L"LocalVars", {}, locals, {}});
    for (const std::wstring& expression : expressions)
        function.Children.push_back(Element{L"Expression", {}, expression, {}});
    return function;
}

namespace {

// Adds the attribute when its value is not empty.
void AddAttribute(Element& element, const wchar_t* name, const std::wstring& value)
{
    if (!value.empty())
        element.Attributes.emplace_back(name, value);
}

Element ColorElement(const wchar_t* name, const std::wstring& value)
{
    return Element{name, {{L"Value", value}}, L"", {}};
}

// "PageObject" elements of a unit's content in one body layer's block.
Element BodyLayerOf(const std::wstring& unitID, const std::wstring& blockID, const std::vector<PageObject>& objects)
{
    // The ID of the content's block: the given one, else the unit's ID plus one, else "1". A unit
    // "20" thus gets block "21", so whoever numbers the units has to leave the number after it
    // free.
    std::wstring id = blockID;
    if (id.empty()) {
        int64_t number = 0;
        id = ParseID(unitID, number) ? std::to_wstring(number + 1) : L"1";
    }
    Element block{L"PageBlock", {{L"ID", id}}, L"", {}};
    for (const PageObject& object : objects) {
        // Units of a resource part are element trees, so these page objects are converted here and
        // don't pass through WritePageObject. Just these four fields are carried over; a boundary
        // or clips set on the object are not written.
        Element item{L"PageObject", {}, L"", {}};
        AddAttribute(item, L"ID", object.ID);
        AddAttribute(item, L"BaseRef", object.BaseRef);
        AddAttribute(item, L"CTM", object.CTM);
        AddAttribute(item, L"DrawParam", object.DrawParam);
        block.Children.push_back(item);
    }
    return Element{L"Layer", {{L"Type", L"Body"}}, L"", {block}};
}

}  // namespace

Element CompositeElement(const CompositeUnit& unit)
{
    Element composite{L"CompositeGraphicUnit", {{L"ID", unit.ID}, {L"Width", unit.Width}, {L"Height", unit.Height}},
                      L"", {}};
    if (!unit.Function.empty())
        composite.Children.push_back(Element{L"Function", {}, unit.Function, {}});
    // An image mask takes precedence over an alpha array, so with both given the alpha is ignored.
    // The array counts as given when its bit count is set; its width and height may be missing on
    // their own.
    if (!unit.MaskImage.empty()) {
        composite.Children.push_back(Element{L"Mask", {}, L"", {Element{L"Image", {}, unit.MaskImage, {}}}});
    } else if (!unit.AlphaBits.empty()) {
        Element alpha{L"AlphaArray", {}, L"", {}};
        if (!unit.AlphaWidth.empty())
            alpha.Attributes.emplace_back(L"Width", unit.AlphaWidth);
        if (!unit.AlphaHeight.empty())
            alpha.Attributes.emplace_back(L"Height", unit.AlphaHeight);
        alpha.Attributes.emplace_back(L"BitsPerChannel", unit.AlphaBits);
        alpha.Attributes.emplace_back(L"Data", unit.AlphaData);
        composite.Children.push_back(Element{L"Mask", {}, L"", {alpha}});
    }
    // The content has to remain the last child, with a single layer and a single block inside. The
    // "cobject" statement finds the block of the last unit by following the last children, and an
    // element added after the content would lead it astray.
    composite.Children.push_back(
        Element{L"Content", {}, L"", {BodyLayerOf(unit.ID, unit.BlockID, unit.Objects)}});
    return composite;
}

Element SamplePointElement(const ShadingStop& stop)
{
    return Element{L"SamplePoint", {{L"Position", stop.Position}}, L"", {ColorElement(L"Color", stop.Color)}};
}

// Builds one of three shadings by kind: 0 axial, 1 radial, 2 triangles. Mapping attributes and
// colour stops belong to the first two, while triangles carry points with a colour each.
Element ShadingElement(const ShadingUnit& unit)
{
    static const wchar_t* const kNames[] = {L"AxialShd", L"RadialShd", L"TriShd"};
    Element shading{kNames[unit.Kind >= 0 && unit.Kind <= 2 ? unit.Kind : 0], {{L"ID", unit.ID}}, L"", {}};
    if (unit.Kind != 2) {
        AddAttribute(shading, L"MapType", unit.MapType);
        AddAttribute(shading, L"MapUnit", unit.MapUnit);
    }
    if (unit.Kind == 0) {
        AddAttribute(shading, L"Extend", unit.Extend);
        AddAttribute(shading, L"StartPoint", unit.StartPoint);
        AddAttribute(shading, L"EndPoint", unit.EndPoint);
    } else if (unit.Kind == 1) {
        AddAttribute(shading, L"Eccentricity", unit.Eccentricity);
        AddAttribute(shading, L"Angle", unit.Angle);
    }
    // The colour space is written in all cases, with "0" standing in when none is given. The
    // function follows it when there is one, and the colours come after both.
    shading.Children.push_back(Element{L"ColorSpace", {}, unit.ColorSpace.empty() ? L"0" : unit.ColorSpace, {}});
    if (!unit.Function.empty())
        shading.Children.push_back(Element{L"Function", {}, unit.Function, {}});
    if (unit.Kind == 0) {
        shading.Children.push_back(ColorElement(L"StartColor", unit.StartColor));
        shading.Children.push_back(ColorElement(L"EndColor", unit.EndColor));
    } else if (unit.Kind == 1) {
        for (const ShadingEllipse& ellipse : unit.Ellipses) {
            Element item{L"Ellipse", {{L"Center", ellipse.Center}, {L"Radius", ellipse.Radius}}, L"", {}};
            AddAttribute(item, L"Extend", ellipse.Extend);
            item.Children.push_back(ColorElement(L"Color", ellipse.Color));
            shading.Children.push_back(item);
        }
    } else {
        for (const auto& [position, color] : unit.Points)
            shading.Children.push_back(Element{L"Point", {{L"Pos", position}}, L"", {ColorElement(L"Color", color)}});
    }
    // The stops are the last children. The "stop" statement appends to a finished shading, so its
    // stops land where those of the unit would, after any already there.
    if (unit.Kind != 2) {
        for (const ShadingStop& stop : unit.Stops)
            shading.Children.push_back(SamplePointElement(stop));
    }
    return shading;
}

Element PatternElement(const PatternUnit& unit)
{
    Element pattern{L"Pattern", {{L"ID", unit.ID}, {L"Width", unit.Width}, {L"Height", unit.Height}}, L"", {}};
    AddAttribute(pattern, L"ViewportOrg", unit.ViewportOrg);
    AddAttribute(pattern, L"XStep", unit.XStep);
    AddAttribute(pattern, L"YStep", unit.YStep);
    AddAttribute(pattern, L"ReflectMethod", unit.ReflectMethod);
    // The cell is the only child and must stay the last one: the "pobject" statement reaches the
    // block through the last children of the pattern, its cell and the layer.
    pattern.Children.push_back(Element{L"CellContent",
                                       {{L"CellWidth", unit.CellWidth}, {L"CellHeight", unit.CellHeight}},
                                       L"",
                                       {BodyLayerOf(unit.ID, unit.BlockID, unit.Objects)}});
    return pattern;
}

// Reads the description line by line as "KEY VALUE" and applies each statement to the running
// book. Most statements act on the most recent document, page part, resource part or action, so
// their order matters. The first faulty line ends the run with its number and reason; states saved
// before it remain in the output.
std::string Parse(const std::string& text, std::vector<Book>& states)
{
    states.clear();
    Book book;
    // Where page tree, outline and page block statements go.
    std::vector<PageNode*> sets;
    std::vector<PageBlock*> blocks;
    // The owner of the last "action": 'o' outline entry, 'p' page part,
    // 'd' document; 0 before the first.
    char actionOwner = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool pending = false;  // statements since the last "save"
    auto fail = [&](const std::string& why) {
        return "line " + std::to_string(number) + ": " + why;
    };
    while (std::getline(lines, line)) {
        ++number;
        // Drops the carriage return of files with Windows line ends, which would otherwise become
        // part of the last value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        line = line.substr(first);
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        // The value is all that follows the first blank, further and trailing blanks included. A
        // tab after the key does not end it. Statement text is converted once here, while XML
        // statements go back to the raw line.
        const std::wstring value = space == std::string::npos ? std::wstring() : Widen(line.substr(space + 1));
        // Blank lines and comments were skipped before this, so they don't count as statements. A
        // comment after the final "save" leads to no extra state.
        pending = key != "save";

        if (key == "version") {
            book.Version = value;
        } else if (key == "xml") {
            if (value != L"text" && value != L"binary")
                return fail("xml text|binary");
            book.BinaryXML = value == L"binary";
        } else if (key == "subset") {
            book.Subset = value;
        } else if (key == "model") {
            book.PhysicalModel = value;
        } else if (key == "document") {
            book.Documents.emplace_back();
            // Growing the list of documents may move them in memory, and the stack points into the
            // previous one. It is emptied here, and the next page statement starts it again at the
            // new document's top set.
            sets.clear();
        } else if (key == "pagepart") {
            book.Pages.emplace_back();
            book.Pages.back().Path = value;
            // Open blocks belong to the previous page part, and adding a page may have moved it. A
            // page therefore starts without open blocks, even if the last one lacked its
            // "endblock".
            blocks.clear();
        } else if (key == "pageres") {
            // A resource part the open page part names ("PageRes").
            if (book.Pages.empty())
                return fail("\"pageres\" before the first \"pagepart\"");
            book.Pages.back().PageRes.push_back(value);
        } else if (key == "layer" || key == "block" || key == "endblock" || key == "object") {
            if (book.Pages.empty())
                return fail("\"" + key + "\" before the first \"pagepart\"");
            Page& page = book.Pages.back();
            const std::vector<std::wstring> fields = Split(value, 4);
            if (key == "layer") {
                page.Layers.emplace_back();
                page.Layers.back().Type = value;
                // A new layer ends the blocks of the one before, since the next block has to go to
                // this layer and adding the layer may have moved the old one.
                blocks.clear();
            } else if (key == "block") {
                // A block without a layer before it opens a layer with default values, so simple
                // pages can do without the "layer" statement.
                if (page.Layers.empty())
                    page.Layers.emplace_back();
                PageBlock block;
                block.ID = value;
                if (blocks.empty()) {
                    page.Layers.back().Blocks.push_back(block);
                    // The block is copied into the list first and the address is taken of the
                    // copy. A pointer to the local variable would be dead after this statement.
                    blocks.push_back(&page.Layers.back().Blocks.back());
                } else {
                    BlockItem item;
                    item.IsBlock = true;
                    item.Block = block;
                    blocks.back()->Items.push_back(item);
                    blocks.push_back(&blocks.back()->Items.back().Block);
                }
            } else if (key == "endblock") {
                if (blocks.empty())
                    return fail("\"endblock\" without a block");
                blocks.pop_back();
            } else {
                if (blocks.empty())
                    return fail("\"object\" outside a block");
                BlockItem item;
                item.Object.ID = fields[0];
                item.Object.BaseRef = fields.size() > 1 ? fields[1] : L"";
                item.Object.CTM = fields.size() > 2 ? fields[2] : L"";
                item.Object.DrawParam = fields.size() > 3 ? fields[3] : L"";
                blocks.back()->Items.push_back(item);
            }
        } else if (key == "clip") {
            // PAGEOBJECT|CTM|DRAWPARAM: one more clip of the last page
            // object, with one area.
            if (blocks.empty() || blocks.back()->Items.empty() || blocks.back()->Items.back().IsBlock)
                return fail("\"clip\" without a page object before it");
            std::vector<std::wstring> fields = Split(value, 3);
            fields.resize(3);
            // The statement gives the page object first, while the area takes it last; the indexes
            // 1, 2, 0 put the fields in their places.
            blocks.back()->Items.back().Object.Clips.push_back({ClipArea{fields[1], fields[2], fields[0]}});
        } else if (key == "action" || key == "area" || key == "goto" || key == "gotor" || key == "launch" ||
                   key == "uri" || key == "sound" || key == "movie" || key == "submit" || key == "reset" ||
                   key == "runscript" || key == "set" || key == "timelineop") {
            // Actions of an outline entry, a page part or the document, and
            // the region areas and operations of the last one.
            std::vector<Element>* list = nullptr;
            if (key == "action") {
                const std::vector<std::wstring> fields = Split(value, 2);
                if (fields.size() != 2)
                    return fail("action outline|page|document|EVENT");
                actionOwner = fields[0] == L"outline" ? 'o' : fields[0] == L"page" ? 'p'
                                                     : fields[0] == L"document" ? 'd' : 0;
                if (actionOwner == 0)
                    return fail("action: the owner is outline, page or document");
            }
            // The list is looked up afresh for every statement: the last page part, the last
            // document or the last outline entry. The owner is remembered, but after a new page
            // part, for example, operations meet an empty list and are refused until another
            // "action" is given.
            if (actionOwner == 'p' && !book.Pages.empty())
                list = &book.Pages.back().Actions;
            else if (actionOwner == 'd' && !book.Documents.empty())
                list = &book.Documents.back().Actions;
            else if (actionOwner == 'o' && !book.Documents.empty()) {
                if (OutlineEntry* entry = LastOutlineEntry(book.Documents.back().Outlines))
                    list = &entry->Actions;
            }
            if (list == nullptr)
                return fail("\"" + key + "\" without an owner for the action");
            if (key == "action") {
                list->push_back(ActionElement(Split(value, 2)[1], {}, {}));
                continue;
            }
            if (list->empty())
                return fail("\"" + key + "\" before an \"action\"");
            Element& action = list->back();
            // This general split suits statements with a variable number of fields. Those with a
            // fixed number, such as "uri" or "movie", split the value again with their own count,
            // so that a bar in the last field is kept as text.
            const std::vector<std::wstring> fields = Split(value, 64);
            if (key == "area") {
                Element area;
                if (!AreaElement(fields[0], std::vector<std::wstring>(fields.begin() + 1, fields.end()), area))
                    return fail("area START|L x y|Q ...|C ...|A rx ry angle large sweep x y");
                // The region comes before every operation.
                auto region = std::find_if(action.Children.begin(), action.Children.end(),
                                           [](const Element& child) { return child.Name == L"Region"; });
                if (region == action.Children.end())
                    region = action.Children.insert(action.Children.begin(), Element{L"Region", {}, L"", {}});
                region->Children.push_back(area);
            } else if (key == "goto") {
                Attributes dest;
                if (!ParseAttributeFields(fields, 0, dest))
                    return fail("goto NAME=VALUE|...");
                action.Children.push_back(GotoElement(dest));
            } else if (key == "gotor") {
                Attributes dest;
                if (fields.size() < 2 || !ParseAttributeFields(fields, 2, dest))
                    return fail("gotor FILE|NEWWINDOW|NAME=VALUE|...");
                action.Children.push_back(GotoRElement(fields[0], fields[1], dest));
            } else if (key == "launch") {
                // OSTYPE|FILE|PARAMETERS|DATA: the data, when given, is the
                // launched file's part in the book.
                std::vector<std::wstring> launch = Split(value, 4);
                launch.resize(4);
                action.Children.push_back(LaunchElement(launch[0], launch[1], launch[2]));
                if (!launch[3].empty()) {
                    // The part gets the same name as the File element, but it is stored against
                    // the package root: "a.bin" becomes "/a.bin". The data is read while parsing,
                    // so an unreadable file fails on this line and not at writing time.
                    Part part{launch[1], {}};
                    std::string why;
                    if (!ParseData(launch[3], part.Data, why))
                        return fail("launch OSTYPE|FILE|PARAMETERS|DATA: " + why);
                    book.Parts.push_back(part);
                }
            } else if (key == "uri") {
                std::vector<std::wstring> uri = Split(value, 2);
                uri.resize(2);
                action.Children.push_back(URIElement(uri[0], uri[1]));
            } else if (key == "sound") {
                // VOLUME|SYNCHRONOUS|REPEAT|SOUNDID, empty fields left out.
                std::vector<std::wstring> sound = Split(value, 4);
                if (sound.size() != 4)
                    return fail("sound VOLUME|SYNCHRONOUS|REPEAT|SOUNDID");
                action.Children.push_back(SoundElement(sound[0], sound[1], sound[2], sound[3]));
            } else if (key == "movie") {
                std::vector<std::wstring> movie = Split(value, 2);
                movie.resize(2);
                action.Children.push_back(MovieElement(movie[0], movie[1]));
            } else if (key == "submit") {
                // TYPE|URI|FIELD|...
                if (fields.size() < 2)
                    return fail("submit TYPE|URI|FIELD|...");
                action.Children.push_back(
                    SubmitElement(fields[0], fields[1], std::vector<std::wstring>(fields.begin() + 2, fields.end())));
            } else if (key == "reset") {
                // Splitting an empty value gives one empty field, which would put an empty Fields
                // element into the reset. The check turns "reset" without a value into an empty
                // list.
                action.Children.push_back(ResetElement(value.empty() ? std::vector<std::wstring>() : fields));
            } else if (key == "runscript") {
                std::vector<std::wstring> script = Split(value, 2);
                if (script.size() != 2)
                    return fail("runscript REFRESH|SCRIPTID");
                action.Children.push_back(RunScriptElement(script[0], script[1]));
            } else if (key == "set") {
                // NAME|VALUE|REFIDS, repeated: the records of one Set.
                if (fields.size() % 3 != 0)
                    return fail("set NAME|VALUE|REFIDS|...");
                std::vector<SetRecord> records;
                for (size_t i = 0; i < fields.size(); i += 3)
                    records.push_back(SetRecord{fields[i], fields[i + 1], fields[i + 2]});
                action.Children.push_back(SetElement(records));
            } else {
                std::vector<std::wstring> timeLine = Split(value, 2);
                timeLine.resize(2);
                action.Children.push_back(TimeLineOpElement(timeLine[0], timeLine[1]));
            }
        } else if (key == "timeline" || key == "animation" || key == "anim") {
            // Time lines of the last page: "timeline main|ex|ID", then
            // "animation REFIDS|TRIGGER" and its operations "anim
            // simple|set|motion|color|NAME=VALUE|...".
            if (book.Pages.empty())
                return fail("\"" + key + "\" before a page");
            std::vector<Element>& timeLines = book.Pages.back().TimeLines;
            const std::vector<std::wstring> fields = Split(value, 64);
            if (key == "timeline") {
                if (fields.size() != 2 || (fields[0] != L"main" && fields[0] != L"ex"))
                    return fail("timeline main|ex|ID");
                timeLines.push_back(TimeLineElement(fields[0] == L"main", fields[1], {}));
            } else if (timeLines.empty()) {
                return fail("\"" + key + "\" before a \"timeline\"");
            } else if (key == "animation") {
                // Both fields are required, though either may be empty. The animation starts
                // without operations, and the "anim" lines that follow fill the last one.
                if (fields.size() != 2)
                    return fail("animation REFIDS|TRIGGER");
                timeLines.back().Children.push_back(AnimationElement(fields[0], fields[1], {}));
            } else {
                if (timeLines.back().Children.empty())
                    return fail("\"anim\" before an \"animation\"");
                static const std::pair<const wchar_t*, const wchar_t*> kKinds[] = {
                    {L"simple", L"SimpleAnimation"}, {L"set", L"SetAnimation"},
                    {L"motion", L"MotionAnimation"}, {L"color", L"ColorAnimation"}};
                const wchar_t* name = nullptr;
                for (const auto& [word, element] : kKinds) {
                    if (fields[0] == word)
                        name = element;
                }
                Attributes attributes;
                // An unknown word leaves the name null and is reported with the same message as a
                // field without "=". The attributes begin at field 1, after the word.
                if (name == nullptr || !ParseAttributeFields(fields, 1, attributes))
                    return fail("anim simple|set|motion|color|NAME=VALUE|...");
                timeLines.back().Children.back().Children.push_back(AnimationOpElement(name, attributes));
            }
        } else if (key == "formcontrols") {
            // FIRSTID|TEXTID|FORM: a control of every kind in the last
            // resource part.
            const std::vector<std::wstring> fields = Split(value, 3);
            int64_t firstID = 0;
            if (book.Resources.empty())
                return fail("\"formcontrols\" before the first resource part");
            if (fields.size() < 3 || !ParseID(fields[0], firstID))
                return fail("formcontrols FIRSTID|TEXTID|FORM");
            book.Resources.back().Collections.push_back(FormControls(firstID, fields[1], fields[2]));
        } else if (key == "resunit") {
            // COLLECTION|XML: a unit, written as it stands, in that
            // collection of the last resource part.
            const size_t bar = line.find('|');
            if (book.Resources.empty())
                return fail("\"resunit\" before the first resource part");
            if (bar == std::string::npos || bar <= space + 1)
                return fail("resunit COLLECTION|XML");
            Element unit;
            if (!ParseElement(line.substr(bar + 1), unit))
                return fail("resunit: the XML is not one element");
            const std::wstring name = Widen(line.substr(space + 1, bar - space - 1));
            std::vector<Element>& collections = book.Resources.back().Collections;
            // Units join a collection of the same name if the part has one, else a new collection
            // is added at the end. Mixing "resunit" with other statements thus gives one
            // collection for each name, provided the first match is used throughout.
            auto found = std::find_if(collections.begin(), collections.end(),
                                      [&name](const Element& collection) { return collection.Name == name; });
            if (found == collections.end()) {
                collections.push_back(Element{name, {}, L"", {}});
                found = collections.end() - 1;
            }
            found->Children.push_back(std::move(unit));
        } else if (key == "axial" || key == "radial" || key == "triangle" || key == "stop" || key == "pattern" ||
                   key == "pobject") {
            if (book.Resources.empty())
                return fail("\"" + key + "\" before the first resource part");
            std::vector<Element>& collections = book.Resources.back().Collections;
            // Finds the named collection of the last resource part or adds it. The reference
            // points into the vector and would be lost when another collection is added, so it is
            // used at once and not stored.
            const auto collection = [&collections](const wchar_t* name) -> Element& {
                auto found = std::find_if(collections.begin(), collections.end(),
                                          [name](const Element& c) { return c.Name == name; });
                if (found != collections.end())
                    return *found;
                collections.push_back(Element{name, {}, L"", {}});
                return collections.back();
            };
            // Fields inside a field (an ellipse, a corner) are split at ';'.
            const auto parts = [](const std::wstring& field, size_t count) {
                std::vector<std::wstring> out;
                size_t start = 0;
                while (out.size() + 1 < count) {
                    const size_t semicolon = field.find(L';', start);
                    if (semicolon == std::wstring::npos)
                        break;
                    out.push_back(field.substr(start, semicolon - start));
                    start = semicolon + 1;
                }
                out.push_back(field.substr(start));
                out.resize(count);
                return out;
            };
            if (key == "axial") {
                // ID|COLORSPACE|FUNCTION|START|END|STARTCOLOR|ENDCOLOR|MAPTYPE|MAPUNIT|EXTEND
                std::vector<std::wstring> fields = Split(value, 10);
                fields.resize(10);
                // The ID and both points are required. The other fields may be empty or missing;
                // the attributes and the function are then left out, and the colour space falls
                // back to "0".
                if (fields[0].empty() || fields[3].empty() || fields[4].empty())
                    return fail("axial ID|COLORSPACE|FUNCTION|START|END|STARTCOLOR|ENDCOLOR|MAPTYPE|MAPUNIT|EXTEND");
                ShadingUnit unit;
                unit.Kind = 0;
                unit.ID = fields[0];
                unit.ColorSpace = fields[1];
                unit.Function = fields[2];
                unit.StartPoint = fields[3];
                unit.EndPoint = fields[4];
                unit.StartColor = fields[5];
                unit.EndColor = fields[6];
                unit.MapType = fields[7];
                unit.MapUnit = fields[8];
                unit.Extend = fields[9];
                collection(L"Shadings").Children.push_back(ShadingElement(unit));
            } else if (key == "radial") {
                // ID|COLORSPACE|FUNCTION|MAPTYPE|MAPUNIT|ECCENTRICITY|ANGLE|ELLIPSE|ELLIPSE...,
                // each ELLIPSE as CENTER;RADIUS;COLOR;EXTEND.
                std::vector<std::wstring> fields = Split(value, 16);
                if (fields.size() < 7 || fields[0].empty())
                    return fail("radial ID|COLORSPACE|FUNCTION|MAPTYPE|MAPUNIT|ECCENTRICITY|ANGLE|ELLIPSE...");
                ShadingUnit unit;
                unit.Kind = 1;
                unit.ID = fields[0];
                unit.ColorSpace = fields[1];
                unit.Function = fields[2];
                unit.MapType = fields[3];
                unit.MapUnit = fields[4];
                unit.Eccentricity = fields[5];
                unit.Angle = fields[6];
                for (size_t i = 7; i < fields.size(); ++i) {
                    const std::vector<std::wstring> e = parts(fields[i], 4);
                    unit.Ellipses.push_back({e[0], e[1], e[2], e[3]});
                }
                collection(L"Shadings").Children.push_back(ShadingElement(unit));
            } else if (key == "triangle") {
                // ID|COLORSPACE|FUNCTION|POINT|POINT|POINT..., each POINT as POS;COLOR.
                std::vector<std::wstring> fields = Split(value, 16);
                if (fields.size() < 3 || fields[0].empty())
                    return fail("triangle ID|COLORSPACE|FUNCTION|POS;COLOR...");
                ShadingUnit unit;
                unit.Kind = 2;
                unit.ID = fields[0];
                unit.ColorSpace = fields[1];
                unit.Function = fields[2];
                for (size_t i = 3; i < fields.size(); ++i) {
                    const std::vector<std::wstring> p = parts(fields[i], 2);
                    unit.Points.emplace_back(p[0], p[1]);
                }
                collection(L"Shadings").Children.push_back(ShadingElement(unit));
            } else if (key == "stop") {
                // POSITION|COLOR: a colour stop of the last shading.
                Element& shadings = collection(L"Shadings");
                // The stop goes to the shading added last, axial or radial. Triangles are refused
                // because their colours belong to the points.
                if (shadings.Children.empty() || shadings.Children.back().Name == L"TriShd")
                    return fail("\"stop\" needs an axial or radial shading before it");
                std::vector<std::wstring> fields = Split(value, 2);
                fields.resize(2);
                shadings.Children.back().Children.push_back(SamplePointElement({fields[0], fields[1]}));
            } else if (key == "pattern") {
                // ID|WIDTH|HEIGHT|CELLWIDTH|CELLHEIGHT|XSTEP|YSTEP|ORIGIN|REFLECT
                std::vector<std::wstring> fields = Split(value, 9);
                fields.resize(9);
                if (fields[0].empty() || fields[1].empty() || fields[2].empty() || fields[3].empty() ||
                    fields[4].empty())
                    return fail("pattern ID|WIDTH|HEIGHT|CELLWIDTH|CELLHEIGHT|XSTEP|YSTEP|ORIGIN|REFLECT");
                PatternUnit unit;
                unit.ID = fields[0];
                unit.Width = fields[1];
                unit.Height = fields[2];
                unit.CellWidth = fields[3];
                unit.CellHeight = fields[4];
                unit.XStep = fields[5];
                unit.YStep = fields[6];
                unit.ViewportOrg = fields[7];
                unit.ReflectMethod = fields[8];
                collection(L"Patterns").Children.push_back(PatternElement(unit));
            } else {
                // ID|BASEREF|CTM|DRAWPARAM: a page object of the last
                // pattern's cell.
                Element& patterns = collection(L"Patterns");
                if (patterns.Children.empty())
                    return fail("\"pobject\" before the first pattern");
                std::vector<std::wstring> fields = Split(value, 4);
                fields.resize(4);
                Element item{L"PageObject", {}, L"", {}};
                AddAttribute(item, L"ID", fields[0]);
                AddAttribute(item, L"BaseRef", fields[1]);
                AddAttribute(item, L"CTM", fields[2]);
                AddAttribute(item, L"DrawParam", fields[3]);
                Element& cell = patterns.Children.back().Children.back();
                cell.Children.back().Children.back().Children.push_back(item);
            }
        } else if (key == "function" || key == "composite" || key == "cobject") {
            if (book.Resources.empty())
                return fail("\"" + key + "\" before the first resource part");
            std::vector<Element>& collections = book.Resources.back().Collections;
            const auto collection = [&collections](const wchar_t* name) -> Element& {
                auto found = std::find_if(collections.begin(), collections.end(),
                                          [name](const Element& c) { return c.Name == name; });
                if (found != collections.end())
                    return *found;
                collections.push_back(Element{name, {}, L"", {}});
                return collections.back();
            };
            if (key == "function") {
                // ID|NAME|ARGS|LOCALS|EXPRESSION|EXPRESSION...
                std::vector<std::wstring> fields = Split(value, 64);
                if (fields.size() < 5)
                    return fail("function ID|NAME|ARGS|LOCALS|EXPRESSION...");
                collection(L"Functions")
                    .Children.push_back(FunctionElement(fields[0], fields[1], fields[2], fields[3],
                                                        std::vector<std::wstring>(fields.begin() + 4, fields.end())));
            } else if (key == "composite") {
                // ID|WIDTH|HEIGHT|FUNCTION|MASKIMAGE|ALPHA, ALPHA as
                // WIDTHxHEIGHTxBITS:DATAPATH (a size may be left empty).
                std::vector<std::wstring> fields = Split(value, 6);
                fields.resize(6);
                if (fields[0].empty() || fields[1].empty() || fields[2].empty())
                    return fail("composite ID|WIDTH|HEIGHT|FUNCTION|MASKIMAGE|ALPHA");
                CompositeUnit unit;
                unit.ID = fields[0];
                unit.Width = fields[1];
                unit.Height = fields[2];
                unit.Function = fields[3];
                unit.MaskImage = fields[4];
                if (!fields[5].empty()) {
                    // "5x4x8:Alpha.dat" gives width 5, height 4, 8 bits and the path "Alpha.dat".
                    // "xx8:Alpha.dat" leaves both sizes empty, and their attributes are then
                    // omitted. Just the separators are looked for; the numbers stay text.
                    const size_t colon = fields[5].find(L':');
                    const std::wstring size = fields[5].substr(0, colon);
                    const size_t x1 = size.find(L'x');
                    // The second search starts after the first "x" and is skipped when there is
                    // none, so that a missing separator shows as npos in x2 alone. The check below
                    // needs no test of x1, and the substrings are cut only after it.
                    const size_t x2 = x1 == std::wstring::npos ? x1 : size.find(L'x', x1 + 1);
                    if (colon == std::wstring::npos || x2 == std::wstring::npos)
                        return fail("composite: ALPHA is WIDTHxHEIGHTxBITS:DATAPATH");
                    unit.AlphaWidth = size.substr(0, x1);
                    unit.AlphaHeight = size.substr(x1 + 1, x2 - x1 - 1);
                    unit.AlphaBits = size.substr(x2 + 1);
                    unit.AlphaData = fields[5].substr(colon + 1);
                }
                collection(L"CompositeGraphicUnits").Children.push_back(CompositeElement(unit));
            } else {
                // ID|BASEREF|CTM|DRAWPARAM: a page object of the last
                // composite unit's content.
                Element& composites = collection(L"CompositeGraphicUnits");
                if (composites.Children.empty())
                    return fail("\"cobject\" before the first composite unit");
                std::vector<std::wstring> fields = Split(value, 4);
                fields.resize(4);
                Element item{L"PageObject", {}, L"", {}};
                const wchar_t* names[] = {L"ID", L"BaseRef", L"CTM", L"DrawParam"};
                for (size_t i = 0; i < 4; ++i) {
                    if (!fields[i].empty())
                        item.Attributes.emplace_back(names[i], fields[i]);
                }
                Element& content = composites.Children.back().Children.back();
                content.Children.back().Children.back().Children.push_back(item);
            }
        } else if (key == "resource") {
            // PATH|BASELOC: a resource part without units.
            std::vector<std::wstring> fields = Split(value, 2);
            fields.resize(2);
            if (fields[0].empty())
                return fail("resource PATH|BASELOC");
            ResourcePart part;
            part.Path = fields[0];
            // An empty field keeps the part's default base location instead of overwriting it with
            // an empty one.
            if (!fields[1].empty())
                part.BaseLoc = fields[1];
            book.Resources.push_back(part);
        } else if (key == "save") {
            // Stores a copy, and the running book goes on with all it has. Statements after a
            // "save" thus add to the earlier content, and each state is complete in itself. Open
            // page sets and blocks stay open, since the pointers lead into the running book.
            states.push_back(book);
        } else if (key == "respart") {
            // PATH|BASELOC|FIRSTID|OWNRES: a part with a unit of every kind.
            const std::vector<std::wstring> fields = Split(value, 4);
            if (fields.size() < 3)
                return fail("respart PATH|BASELOC|FIRSTID|OWNRES");
            ResourcePart part;
            part.Path = fields[0];
            part.BaseLoc = fields[1];
            int64_t firstID = 0;
            if (!ParseID(fields[2], firstID))
                return fail("respart: FIRSTID is not a number");
            part.Collections = EveryUnitKind(firstID, fields.size() > 3 ? fields[3] : L"");
            book.Resources.push_back(part);
        } else if (key == "imageres") {
            // PATH|BASELOC|FIRSTID|DATA|WIDTHxHEIGHT|ROWS: a part with a PNG
            // picture and a tiny grey picture of a cluster (the default
            // ramp unless its size and rows are given), and their data
            // parts.
            const std::vector<std::wstring> fields = Split(value, 6);
            ResourcePart part;
            Bytes png;
            GreyPicture grey;
            std::string why;
            // The data is parsed only when the field exists, so the reason is empty if fields are
            // missing and explains the data otherwise.
            if (fields.size() < 4 || !ParseData(fields[3], png, why))
                return fail("imageres PATH|BASELOC|FIRSTID|DATA|WIDTHxHEIGHT|ROWS: " + why);
            if (fields.size() > 4) {
                int width = 0;
                int height = 0;
                const std::string size = Narrow(fields[4]);
                const size_t x = size.find('x');
                if (x == std::string::npos)
                    return fail("imageres: the size is WIDTHxHEIGHT");
                const char* end = size.data() + size.size();
                const auto [widthEnd, widthError] = std::from_chars(size.data(), size.data() + x, width);
                const auto [heightEnd, heightError] = std::from_chars(size.data() + x + 1, end, height);
                // Both numbers must fill their side of the "x" completely, so "5 x3" or "5x3a" is
                // refused. The limit of 64 also makes the narrowing to 16 bits below lossless.
                if (widthError != std::errc() || heightError != std::errc() || widthEnd != size.data() + x ||
                    heightEnd != end || width < 1 || height < 1 || width > 64 || height > 64)
                    return fail("imageres: the size is WIDTHxHEIGHT, each 1 to 64");
                grey.Width = static_cast<uint16_t>(width);
                grey.Height = static_cast<uint16_t>(height);
                // Rounds the row length up to a multiple of four bytes at one byte a pixel. A
                // width of 5 gives (5 + 3) / 4 * 4 = 8, so a 5 by 3 picture needs 24 bytes of
                // rows, and a width of 4 stays 4.
                const size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
                if (fields.size() < 6 || !ParseData(fields[5], grey.Rows, why) ||
                    grey.Rows.size() != stride * static_cast<size_t>(height))
                    return fail("imageres: ROWS must hold HEIGHT rows padded to 4 bytes " + why);
            }
            part.Path = fields[0];
            part.BaseLoc = fields[1];
            int64_t firstID = 0;
            if (!ParseID(fields[2], firstID))
                return fail("imageres: FIRSTID is not a number");
            // Runs before the part is added to the book, because ImageUnits appends the units to
            // this local part and the book receives a copy of it.
            for (Part& data : ImageUnits(part, firstID, png, grey))
                book.Parts.push_back(std::move(data));
            book.Resources.push_back(part);
        } else if (key == "part") {
            const std::vector<std::wstring> fields = Split(value, 2);
            Part part{fields[0], {}};
            std::string why;
            if (fields.size() < 2 || !ParseData(fields[1], part.Data, why))
                return fail("part PATH|DATA: " + why);
            book.Parts.push_back(part);
        } else {
            // All remaining keys belong to the last document. An unknown key in front of the first
            // document is therefore reported as coming too early, and not as unknown.
            if (book.Documents.empty())
                return fail("\"" + key + "\" before the first \"document\"");
            Document& document = book.Documents.back();
            std::string why;
            if (key == "root") {
                document.DocRoot = value;
            } else if (key == "docid") {
                document.DocID = value;
            } else if (key == "title") {
                document.Title = value;
            } else if (key == "author") {
                document.Author = value;
            } else if (key == "subject") {
                document.Subject = value;
            } else if (key == "keywords") {
                document.Keywords = value;
            } else if (key == "moddate") {
                document.ModDate = value;
            } else if (key == "doctype") {
                document.DocType = value;
            } else if (key == "metadata") {
                document.Metadata = value;
            } else if (key == "security") {
                document.SecurityPath = value;
            } else if (key == "structure") {
                document.StructureRoot = value;
            } else if (key == "samplestructure") {
                std::vector<std::wstring> fields = Split(value, 64);
                if (fields.size() < 2)
                    return fail("samplestructure PAGEID|OBJECTID|...");
                const std::wstring page = fields[0];
                fields.erase(fields.begin());
                const std::string why = AddSampleStructure(book, book.Documents.size() - 1, page, fields);
                if (!why.empty())
                    return fail("samplestructure: " + why);
            } else if (key == "unit") {
                document.DefaultUnit = value;
            } else if (key == "maxid") {
                document.MaxUnitID = value;
            } else if (key == "publicres") {
                document.PublicRes.push_back(value);
            } else if (key == "template") {
                std::vector<std::wstring> fields = Split(value, 4);
                fields.resize(4);
                document.TemplatePages.push_back(TemplatePage{fields[0], fields[1], fields[2], fields[3]});
            } else if (key == "section") {
                std::vector<std::wstring> fields = Split(value, 7);
                fields.resize(7);
                document.HasSections = true;
                document.Sections.push_back(PageSection{fields[0], fields[1], fields[2], fields[3],
                                                        fields[4], fields[5], fields[6]});
            } else if (key == "pageset" || key == "page") {
                // The stack begins with the document's top set, which needs no "pageset"
                // statement. It is set up at the first page statement of a document.
                if (sets.empty())
                    sets.push_back(&document.Pages);
                std::vector<std::wstring> fields = Split(value, 2);
                fields.resize(2);
                PageNode node;
                node.Set = key == "pageset";
                if (node.Set) {
                    // Both "-" and an empty field mean that the pages are counted when the
                    // document is written. With "-|T1" a set gets a template without a fixed
                    // count.
                    node.Count = fields[0] == L"-" ? std::wstring() : fields[0];
                    node.Template = fields[1];
                } else {
                    node.ID = fields[0];
                    node.BaseLoc = fields[1];
                }
                // The first page or set makes the top set count its pages.
                if (document.Pages.Children.empty() && sets.size() == 1)
                    document.Pages.Count.clear();
                sets.back()->Children.push_back(node);
                if (node.Set)
                    sets.push_back(&sets.back()->Children.back());
            } else if (key == "endset") {
                // The bottom entry is the top set and can't be closed, so at least one set opened
                // by a statement must lie above it.
                if (sets.size() < 2)
                    return fail("\"endset\" without a page set");
                sets.pop_back();
            } else if (key == "outline") {
                std::vector<std::wstring> fields = Split(value, 3);
                fields.resize(3);
                const int depth = std::atoi(Narrow(fields[0]).c_str());
                std::vector<OutlineEntry>* level = &document.Outlines;
                // Goes down through the last entry of each level: depth 1 adds at the top, and
                // depth 3 adds below the last child of the last top entry. A jump from 1 to 3
                // fails, as there is no entry at level 2.
                for (int i = 1; i < depth; ++i) {
                    if (level->empty())
                        return fail("outline DEPTH|TITLE|TEXTSTYLE: no entry above this depth");
                    level = &level->back().Children;
                }
                // Text that is no number is read by atoi as 0, skips the loop above and is caught
                // here.
                if (depth < 1)
                    return fail("outline DEPTH|TITLE|TEXTSTYLE: depth from 1");
                OutlineEntry entry;
                entry.Title = fields[1];
                entry.TextStyle = fields[2];
                level->push_back(entry);
            } else if (key == "creator") {
                document.HasCreator = true;
                SetCreator(document.CreatorInfo, value);
            } else if (key == "modifier") {
                document.HasModifier = true;
                SetCreator(document.ModifierInfo, value);
            } else if (key == "custom") {
                const size_t equals = value.find(L'=');
                if (equals == std::wstring::npos)
                    return fail("custom NAME=VALUE");
                document.Custom.emplace_back(value.substr(0, equals), value.substr(equals + 1));
            } else if (key == "cover") {
                const std::vector<std::wstring> fields = Split(value, 2);
                document.Cover = fields[0];
                document.CoverData.clear();
                // The data is optional. With a path alone the document names a cover part that
                // this statement doesn't store; a "part" statement can supply it. The old data is
                // cleared first, so a second "cover" replaces both.
                if (fields.size() == 2 && !ParseData(fields[1], document.CoverData, why))
                    return fail("cover PATH|DATA: " + why);
            } else if (key == "forms") {
                document.Forms = value;
            } else if (key == "form") {
                const std::vector<std::wstring> fields = Split(value, 5);
                // ID and name are required. The paths after them may be left off from the end, and
                // an empty field counts as not given.
                if (fields.size() < 2)
                    return fail("form ID|NAME|DEFAULTDATA|FORMDATA|DATASCHEMA");
                FormSpec form{fields[0], fields[1], {}, {}, {}};
                if (fields.size() > 2)
                    form.DefaultFormData = fields[2];
                if (fields.size() > 3)
                    form.FormData = fields[3];
                if (fields.size() > 4)
                    form.DataSchema = fields[4];
                document.FormList.push_back(form);
            } else if (key == "formdata") {
                const std::vector<std::wstring> fields = Split(value, 2);
                FormDataPart part{fields[0], {}};
                if (fields.size() < 2 || !ParseData(fields[1], part.Data, why))
                    return fail("formdata PATH|DATA: " + why);
                document.FormDataParts.push_back(part);
            } else if (key == "controlstyle") {
                Element style;
                // The raw line is used because the reader takes UTF-8 bytes. The root must have
                // the right name, since the tree is later written without further checks.
                if (!ParseElement(line.substr(space + 1), style) || style.Name != L"ControlStyle")
                    return fail("controlstyle: the XML is not one \"ControlStyle\" element");
                document.ControlStyles.push_back(std::move(style));
            } else if (key == "ext") {
                std::vector<std::wstring> fields = Split(value, 7);
                // Six fields are needed, and the seventh, the data, is optional. As the last field
                // of the split it may contain bars itself.
                if (fields.size() < 6)
                    return fail("ext PARTID|NAME|VERSION|AUTHOR|COMPANY|DATAPATH[|DATA]");
                ExtPart part{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], {}};
                if (fields.size() == 7 && !ParseData(fields[6], part.Data, why))
                    return fail("ext data: " + why);
                document.Extensions.push_back(part);
            } else {
                return fail("unknown statement \"" + key + "\"");
            }
        }
    }
    // Changes after the last "save" become a final state, while a text that ends with "save" gets
    // no duplicate. A text without "save" gives one state, and even an empty one gives a book with
    // default values, so success leaves at least one state.
    if (states.empty() || pending)
        states.push_back(book);
    return std::string();
}

}  // namespace druxgen
