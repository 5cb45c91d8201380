#include "DruxGen.h"

#include "foundation/CodePage.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "foundation/UnicodeString.h"
#include "package/xda/XDAContainer.h"
#include "package/xml/XMLWriter.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace druxgen {

namespace {

// Every part is stored deflated.
const __XDA_ECSITEM kChain[2] = {{static_cast<uint8_t>(kXDACodeDeflate), nullptr},
                                 {static_cast<uint8_t>(kXDACodeEnd), nullptr}};

// The page area every document part states (A4 in millimetres).
const wchar_t kPageBox[] = L"0 0 210 297";

struct ContainerDeleter {
    void operator()(druxns::IEosContainer* c) const { delete c; }
};
using ContainerPtr = std::unique_ptr<druxns::IEosContainer, ContainerDeleter>;

struct StreamDeleter {
    void operator()(IEosStream* s) const
    {
        IEosStream* stream = s;
        ReleaseEosStream(&stream);
    }
};
using StreamPtr = std::unique_ptr<IEosStream, StreamDeleter>;

std::string Narrow(const std::wstring& text)
{
    char* bytes = nullptr;
    if (WideToUTF8(&bytes, text.c_str(), static_cast<int64_t>(text.size())) < 0 || bytes == nullptr)
        return std::string();
    std::string out(bytes);
    delete[] bytes;
    return out;
}

std::wstring Widen(const std::string& text)
{
    wchar_t* wide = nullptr;
    if (UTF8ToWide(&wide, text.c_str(), static_cast<int64_t>(text.size())) < 0 || wide == nullptr)
        return std::wstring();
    std::wstring out(wide);
    delete[] wide;
    return out;
}

int SubsetCode(const std::wstring& subset)
{
    if (subset == L"DRUX_A")
        return 1;
    if (subset == L"DRUX_M")
        return 8;
    return 16;
}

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
    if (!path.empty() && path[0] == L'/')
        return path;
    return folder + path;
}

std::wstring DocRootOf(const Document& document, size_t index)
{
    if (!document.DocRoot.empty())
        return document.DocRoot;
    return L"Doc_" + std::to_wstring(index + 1) + L"/Document.xml";
}

// 32 hexadecimal digits that end with the document's number.
std::wstring DefaultDocID(size_t index)
{
    std::wstring digits = std::to_wstring(index + 1);
    return std::wstring(32 - digits.size(), L'0') + digits;
}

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
    void Attribute(const wchar_t* name, const std::wstring& value)
    {
        Check(m_writer->StartAttribute(name));
        Check(m_writer->WriteText(value.c_str(), -1, true));
        Check(m_writer->EndAttribute());
    }
    void Text(const std::wstring& text) { Check(m_writer->WriteText(text.c_str(), -1, true)); }
    void Element(const wchar_t* name, const std::wstring& text)
    {
        Start(name);
        Text(text);
        End(name);
    }
    void Optional(const wchar_t* name, const std::wstring& text)
    {
        if (!text.empty())
            Element(name, text);
    }

    // Ends the document and stores it in the package.
    std::string Store(druxns::IEosContainer* package, const std::wstring& path)
    {
        if (!m_failed)
            Check(m_writer->EndDocument());
        m_writer.reset();  // closes the stream
        if (m_failed)
            return "the XML writer failed for " + Narrow(path);
        if (package->AddEntryFromStream(path.c_str(), m_stream.get(), kChain, 2, false) != 0)
            return "cannot store " + Narrow(path);
        return std::string();
    }

private:
    void Check(int rc)
    {
        if (rc != 0)
            m_failed = true;
    }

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
    if (document.DocID != L"-")
        xml.Element(L"DocID", document.DocID.empty() ? DefaultDocID(index) : document.DocID);
    xml.Optional(L"Title", document.Title);
    xml.Optional(L"Author", document.Author);
    xml.Optional(L"Subject", document.Subject);
    xml.Optional(L"Keywords", document.Keywords);
    if (document.HasCreator) {
        WriteCreator(xml, document.CreatorInfo,
                     {L"CreatorInfo", L"Creator", L"CreationDate", L"CreatorID"});
    }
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

std::string WriteMainEntry(druxns::IEosContainer* package, const Book& book)
{
    Xml xml;
    xml.Start(L"__main");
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
    return xml.Store(package, L"/__main.xml");
}

std::string StoreBytes(druxns::IEosContainer* package, const std::wstring& path, const Bytes& data)
{
    if (data.empty())
        return std::string();
    if (package->AddEntryFromBuffer(path.c_str(), data.data(), static_cast<int64_t>(data.size()),
                                    kChain, 2, false) != 0)
        return "cannot store " + Narrow(path);
    return std::string();
}

std::string WriteDocument(druxns::IEosContainer* package, const Document& document, size_t index)
{
    const std::wstring partPath = Absolute(DocRootOf(document, index), L"/");
    const std::wstring folder = FolderOf(partPath);
    Xml xml;
    xml.Start(L"Document");
    xml.Start(L"CommonData");
    xml.Element(L"MaxUnitID", L"0");
    xml.Start(L"PageArea");
    xml.Element(L"PhysicalBox", kPageBox);
    xml.Element(L"ApplicationBox", kPageBox);
    xml.Element(L"ContentBox", kPageBox);
    xml.End(L"PageArea");
    xml.End(L"CommonData");
    xml.Start(L"Pages");
    xml.Start(L"PageSet");
    xml.Attribute(L"Count", L"0");
    xml.End(L"PageSet");
    xml.End(L"Pages");
    xml.Optional(L"StructureRoot", document.StructureRoot);
    if (!document.Extensions.empty()) {
        xml.Start(L"Extension");
        for (const ExtPart& part : document.Extensions) {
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
    std::string error = xml.Store(package, partPath);
    for (const ExtPart& part : document.Extensions) {
        if (error.empty())
            error = StoreBytes(package, Absolute(part.DataPath, folder), part.Data);
    }
    if (error.empty() && !document.Cover.empty())
        error = StoreBytes(package, Absolute(document.Cover, L"/"), document.CoverData);
    return error;
}

std::string WriteState(druxns::IEosContainer* package, const Book& book)
{
    std::string error = WriteMainEntry(package, book);
    for (size_t i = 0; i < book.Documents.size() && error.empty(); ++i)
        error = WriteDocument(package, book.Documents[i], i);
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
        if (EosGetTempDirectory(1024, base) > 0 &&
            EosCreatePrivateTempDirectory(1024, made, base, L"druxgen-") > 0)
            m_path = made;
        if (!m_path.empty())
            EosCreateDirectory((m_path + L"/resources").c_str());
    }
    ~WorkFolder()
    {
        if (!m_path.empty())
            EosRemoveDirTree(m_path.c_str());
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

}  // namespace

std::string WriteFile(const std::vector<Book>& states, const std::wstring& path)
{
    if (states.empty())
        return "nothing to write";
    WorkFolder work;
    if (work.Path().empty())
        return "cannot make a work folder";
    const std::wstring resources = work.Path() + L"/resources/";
    const __XDA_SETTINGS settings = {work.Path().c_str(), resources.c_str(), 3, 0, 1};
    druxns::IEosContainer* made = nullptr;
    if (CreateXDAContainer(1, &settings, &made) != 0 || made == nullptr)
        return "cannot make a container";
    ContainerPtr package(made);
    const Book& first = states.front();
    if (package->Create(path.c_str(), SubsetCode(first.Subset), VersionWord(first.Version), 4, 0) != 0)
        return "cannot create " + Narrow(path);
    for (size_t i = 0; i < states.size(); ++i) {
        std::string error = WriteState(package.get(), states[i]);
        if (!error.empty())
            return error;
        if (package->Save(i == 0 ? 0 : 1, 0) != 0)
            return "cannot save " + Narrow(path);
    }
    return std::string();
}

std::string WriteFile(const Book& book, const std::wstring& path)
{
    return WriteFile(std::vector<Book>{book}, path);
}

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
    return out.empty() ? "the written book is empty" : std::string();
}

std::string WriteBytes(const Book& book, Bytes& out)
{
    return WriteBytes(std::vector<Book>{book}, out);
}

// ---- The description -------------------------------------------------------------

namespace {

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
    error = "data must start with text: or hex:";
    return false;
}

void SetCreator(Creator& creator, const std::wstring& text)
{
    std::vector<std::wstring> fields = Split(text, 4);
    fields.resize(4);
    creator = Creator{fields[0], fields[1], fields[2], fields[3]};
}

}  // namespace

std::string Parse(const std::string& text, std::vector<Book>& states)
{
    states.clear();
    Book book;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool pending = false;  // statements since the last "save"
    auto fail = [&](const std::string& why) {
        return "line " + std::to_string(number) + ": " + why;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        line = line.substr(first);
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::wstring value = space == std::string::npos ? std::wstring() : Widen(line.substr(space + 1));
        pending = key != "save";

        if (key == "version") {
            book.Version = value;
        } else if (key == "subset") {
            book.Subset = value;
        } else if (key == "model") {
            book.PhysicalModel = value;
        } else if (key == "document") {
            book.Documents.emplace_back();
        } else if (key == "save") {
            states.push_back(book);
        } else if (key == "part") {
            const std::vector<std::wstring> fields = Split(value, 2);
            Part part{fields[0], {}};
            std::string why;
            if (fields.size() < 2 || !ParseData(fields[1], part.Data, why))
                return fail("part PATH|DATA: " + why);
            book.Parts.push_back(part);
        } else {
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
                if (fields.size() == 2 && !ParseData(fields[1], document.CoverData, why))
                    return fail("cover PATH|DATA: " + why);
            } else if (key == "ext") {
                std::vector<std::wstring> fields = Split(value, 7);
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
    if (states.empty() || pending)
        states.push_back(book);
    return std::string();
}

}  // namespace druxgen
