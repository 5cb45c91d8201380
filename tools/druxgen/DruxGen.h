// druxgen: writes small DRUX books from a compact description, for tests
// and fuzz seeds. The books are XDA packages made by the project's own
// container, with text XML parts written by the project's own XML writer:
// the main entry with one body per document (document information with
// creator, modifier, custom items and cover; an optional security part
// path), a document part per document with its extension parts, and any
// extra parts the description names.
//
// The writer follows the format's description, not the engine's model
// writers, so that a reader test checks the model against an independent
// writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace druxgen {

using Bytes = std::vector<uint8_t>;

struct Creator {
    std::wstring Name, Date, Version, ID;  // "Creator", "CreationDate", "Version", "CreatorID"
};

struct ExtPart {
    std::wstring PartID, Name, Version, Author, Company;
    std::wstring DataPath;  // the "Data" text; relative paths are under the document's folder
    Bytes Data;             // written at the data path unless empty
};

struct Document {
    std::wstring DocRoot;  // empty: "Doc_<n>/Document.xml"
    // DocID: empty writes 31 zeros and the document's number, "-" leaves
    // the element out.
    std::wstring DocID, Title, Author, Subject, Keywords, ModDate, DocType, Metadata;
    bool HasCreator = false;
    Creator CreatorInfo;
    bool HasModifier = false;
    Creator ModifierInfo;  // "Modifier", "ModDate", "Version", "ModifierID"
    std::vector<std::pair<std::wstring, std::wstring>> Custom;
    std::wstring Cover;  // the "Cover" text; its bytes are written when CoverData is not empty
    Bytes CoverData;
    std::wstring SecurityPath;  // "SecDescription"; empty: none
    std::wstring StructureRoot;  // "StructureRoot" of the document part; empty: none
    std::vector<ExtPart> Extensions;
};

// A part written as it is, under its absolute path.
struct Part {
    std::wstring Path;
    Bytes Data;
};

struct Book {
    std::wstring Version = L"1.3";  // "-" leaves the attribute out
    std::wstring PhysicalModel = L"XDA";
    std::wstring Subset = L"DRUX_Full";
    std::vector<Document> Documents;
    std::vector<Part> Parts;
};

// Writes the book as one saved revision, then every later state as one more
// incremental save of the same package (its parts written again). An empty
// message on success, else what went wrong.
std::string WriteFile(const std::vector<Book>& states, const std::wstring& path);
std::string WriteFile(const Book& book, const std::wstring& path);
// The same into memory.
std::string WriteBytes(const std::vector<Book>& states, Bytes& out);
std::string WriteBytes(const Book& book, Bytes& out);

// Reads a description (format in README.md). Every "save" line ends one
// state; the next state starts as a copy of it. An empty message on success.
std::string Parse(const std::string& text, std::vector<Book>& states);

}  // namespace druxgen
