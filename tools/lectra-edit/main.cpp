// lectra-edit BOOK OP... -o OUT [--incremental] [--version V] [--subset S]:
// changes the first document of a DRUX book through the document editor and
// saves it. The operations run in the order given:
//
//   delete F N            deletes N pages from page F
//   insert-blank P        inserts a blank page at position P
//   import OTHER --from F --count N --at P [--fit 0|1|2] [--align H,V]
//                         copies N pages of the book OTHER from its page F
//                         (N 0: to its last page) to position P, fitted
//                         (0 scaled by the units only, 1 stretched, 2 fitted
//                         whole) and aligned (0 low edges, 1 centres, 2 high
//                         edges)
//   stamp OTHER --page S --on F --count N
//                         draws page S of OTHER over N pages from page F
//   set-ext ID FILE       sets the extension part ID to the bytes of FILE
//   remove-ext ID         removes the extension part ID
//
// When OUT names the book it is saved in place: appended to with
// --incremental, else rewritten. Otherwise the book is saved as a new book at
// OUT, of format version V (1.0 to 1.3, or 256 to 259) and subset S (A, M or
// Full), by default those of the book. A protected book is opened with the
// password in the environment variable LECTRA_PASSWORD. On failure the
// command prints the kit's code and exits with it (1 when the code does not
// fit an exit status).
#include "PageBitmap.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDRUXFileEditor.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XEKDocEditor.h"
#include "drux/core/kit/DruxKit.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::cerr << "usage: lectra-edit BOOK OP... -o OUT [--incremental] [--version V] [--subset S]\n"
                 "  OP: delete F N | insert-blank P | set-ext ID FILE | remove-ext ID\n"
                 "      import OTHER --from F --count N --at P [--fit 0|1|2] [--align H,V]\n"
                 "      stamp OTHER --page S --on F --count N\n"
                 "  a protected book's password comes from LECTRA_PASSWORD\n";
    return 2;
}

template <typename T>
bool ParseNumber(const std::string& text, T* value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end;
}

bool Widen(const std::string& text, std::wstring* out)
{
    const size_t length = std::mbstowcs(nullptr, text.c_str(), 0);
    if (length == static_cast<size_t>(-1))
        return false;
    std::vector<wchar_t> wide(length + 1);
    std::mbstowcs(wide.data(), text.c_str(), wide.size());
    out->assign(wide.data(), length);
    return true;
}

bool ParseVersion(const std::string& text, int32_t* version)
{
    static const struct {
        const char* name;
        int32_t value;
    } kVersions[] = {{"1.0", 256}, {"1.1", 257}, {"1.2", 258}, {"1.3", 259}};
    for (const auto& known : kVersions) {
        if (text == known.name) {
            *version = known.value;
            return true;
        }
    }
    return ParseNumber(text, version) && *version >= 256 && *version <= 259;
}

bool ParseSubset(const std::string& text, int32_t* subset)
{
    if (text == "A" || text == "1")
        *subset = 1;
    else if (text == "M" || text == "8")
        *subset = 8;
    else if (text == "Full" || text == "16")
        *subset = 16;
    else
        return false;
    return true;
}

// One operation, run on the document editor; false with the kit's code.
struct Operation {
    std::string Name;
    std::function<int(IXEKDocEditor*)> Run;
};

struct Arguments {
    std::string Book;
    std::string Output;
    bool Incremental = false;
    int32_t Version = 0;
    int32_t Subset = 0;
    std::vector<Operation> Operations;
    // Texts the operations point into.
    std::vector<std::unique_ptr<std::wstring>> Texts;

    const wchar_t* Keep(const std::wstring& text)
    {
        Texts.push_back(std::make_unique<std::wstring>(text));
        return Texts.back()->c_str();
    }
};

bool ParseArguments(int argc, char** argv, Arguments* args)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    size_t i = 0;
    auto next = [&](std::string* word) {
        if (i >= words.size())
            return false;
        *word = words[i++];
        return true;
    };
    auto number = [&](uint32_t* value) {
        std::string word;
        return next(&word) && ParseNumber(word, value);
    };
    auto path = [&](const wchar_t** value) {
        std::string word;
        std::wstring wide;
        if (!next(&word) || !Widen(word, &wide))
            return false;
        *value = args->Keep(wide);
        return true;
    };
    if (!next(&args->Book))
        return false;
    std::string word;
    while (next(&word)) {
        if (word == "-o") {
            if (!next(&args->Output))
                return false;
        } else if (word == "--incremental") {
            args->Incremental = true;
        } else if (word == "--version") {
            std::string text;
            if (!next(&text) || !ParseVersion(text, &args->Version))
                return false;
        } else if (word == "--subset") {
            std::string text;
            if (!next(&text) || !ParseSubset(text, &args->Subset))
                return false;
        } else if (word == "delete") {
            uint32_t first = 0;
            uint32_t count = 0;
            if (!number(&first) || !number(&count))
                return false;
            args->Operations.push_back(
                {word, [first, count](IXEKDocEditor* editor) { return editor->DeletePages(first, count); }});
        } else if (word == "insert-blank") {
            uint32_t position = 0;
            if (!number(&position))
                return false;
            args->Operations.push_back({word, [position](IXEKDocEditor* editor) {
                                            return editor->InsertPage(position, nullptr, nullptr);
                                        }});
        } else if (word == "import") {
            const wchar_t* other = nullptr;
            if (!path(&other))
                return false;
            uint32_t from = 1;
            uint32_t count = 0;
            uint32_t at = 0;
            __XEK_PAGEFIT fit;
            bool haveAt = false;
            while (i < words.size() && words[i].rfind("--", 0) == 0 && words[i] != "--incremental" &&
                   words[i] != "--version" && words[i] != "--subset") {
                const std::string option = words[i++];
                if (option == "--from") {
                    if (!number(&from))
                        return false;
                } else if (option == "--count") {
                    if (!number(&count))
                        return false;
                } else if (option == "--at") {
                    if (!number(&at))
                        return false;
                    haveAt = true;
                } else if (option == "--fit") {
                    uint32_t mode = 0;
                    if (!number(&mode) || mode > 2)
                        return false;
                    fit.FitMode = static_cast<int32_t>(mode);
                } else if (option == "--align") {
                    std::string pair;
                    if (!next(&pair))
                        return false;
                    const size_t comma = pair.find(',');
                    if (comma == std::string::npos || !ParseNumber(pair.substr(0, comma), &fit.HorzAlign) ||
                        !ParseNumber(pair.substr(comma + 1), &fit.VertAlign))
                        return false;
                } else {
                    return false;
                }
            }
            if (!haveAt)
                return false;
            args->Operations.push_back({word, [other, from, count, at, fit](IXEKDocEditor* editor) {
                                            __XEK_DOCSOURCE source;
                                            source.Path = other;
                                            source.PageNumber = static_cast<int32_t>(from);
                                            __XEK_INSERTPAGES record;
                                            record.Source = &source;
                                            record.Count = static_cast<int32_t>(count);
                                            record.Fit = fit;
                                            return editor->InsertPagesFromSource(at, &record);
                                        }});
        } else if (word == "stamp") {
            const wchar_t* other = nullptr;
            std::string option;
            uint32_t page = 0;
            uint32_t on = 0;
            uint32_t count = 0;
            if (!path(&other) || !next(&option) || option != "--page" || !number(&page) || !next(&option) ||
                option != "--on" || !number(&on) || !next(&option) || option != "--count" || !number(&count))
                return false;
            args->Operations.push_back({word, [other, page, on, count](IXEKDocEditor* editor) {
                                            __XEK_PAGEOVERLAY overlay;
                                            overlay.Path = other;
                                            overlay.PageNumber = static_cast<int32_t>(page);
                                            return editor->ApplyPageFromSource(on, count, &overlay);
                                        }});
        } else if (word == "set-ext") {
            std::string id;
            std::string file;
            std::wstring wideID;
            std::wstring wideFile;
            if (!next(&id) || !next(&file) || !Widen(id, &wideID) || !Widen(file, &wideFile))
                return false;
            const wchar_t* partID = args->Keep(wideID);
            const wchar_t* source = args->Keep(wideFile);
            args->Operations.push_back({word, [partID, source](IXEKDocEditor* editor) {
                                            __XEK_EXTPARTINFO info{};
                                            info.PartID = partID;
                                            info.Name = partID;
                                            info.Version = L"1.0";
                                            info.SourceFile = source;
                                            return editor->SetExtensionPart(&info);
                                        }});
        } else if (word == "remove-ext") {
            std::string id;
            std::wstring wideID;
            if (!next(&id) || !Widen(id, &wideID))
                return false;
            const wchar_t* partID = args->Keep(wideID);
            args->Operations.push_back(
                {word, [partID](IXEKDocEditor* editor) { return editor->RemoveExtensionPart(partID); }});
        } else {
            return false;
        }
    }
    return !args->Output.empty();
}

// Whether the two paths name one file (the output may not exist yet).
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    if (std::filesystem::exists(b, error))
        return std::filesystem::equivalent(a, b, error);
    return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

int Fail(const std::string& what, int code)
{
    std::cerr << "lectra-edit: " << what << " (code " << code << ")\n";
    return code > 0 && code < 256 ? code : 1;
}

// The kit stopped however the command ends.
struct KitSession {
    ~KitSession()
    {
        if (File != nullptr)
            DruxKitReleaseFile(File);
        DruxKitTerminate();
    }
    IXEKDRUXFile* File = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "");
    Arguments args;
    std::wstring book;
    std::wstring output;
    if (!ParseArguments(argc, argv, &args) || !Widen(args.Book, &book) || !Widen(args.Output, &output))
        return Usage();

    std::wstring resources = lectrapage::ResourceFolder();
    if (!resources.empty() && resources.back() != L'/')
        resources += L'/';
    int rc = DruxKitInitialize(resources.empty() ? nullptr : resources.c_str(), nullptr, nullptr);
    if (rc != 0)
        return Fail("the DRUX kit could not start", rc);
    KitSession kit;
    rc = DruxKitCreateFile(&kit.File);
    if (rc != 0 || kit.File == nullptr)
        return Fail("the DRUX kit made no package file", rc != 0 ? rc : 8);
    rc = kit.File->OpenFile(book.c_str(), 0);
    if (rc != 0)
        return Fail("the book could not be opened", rc);
    std::wstring password;
    if (const char* given = std::getenv("LECTRA_PASSWORD"); given != nullptr && !Widen(given, &password))
        return Fail("the password is not text", 5);
    IXEKDoc* document = nullptr;
    rc = kit.File->OpenDoc(&document, 0, password.empty() ? nullptr : password.c_str());
    if (rc != 0 || document == nullptr)
        return Fail("the document could not be opened", rc != 0 ? rc : 8);
    auto* editor = static_cast<IXEKDocEditor*>(document->QueryInterface(kXEKIIDDocEditor));
    if (editor == nullptr)
        return Fail("the document's rights do not allow editing", 8);

    for (const Operation& operation : args.Operations) {
        rc = operation.Run(editor);
        if (rc != 0)
            return Fail(operation.Name + " failed", rc);
    }

    if (SameFile(args.Book, args.Output)) {
        rc = editor->SaveWithFlags(args.Incremental ? 1 : 0, 0, nullptr);
        if (rc != 0)
            return Fail("the book could not be saved", rc);
        return 0;
    }
    int32_t version = 0;
    int32_t subset = 0;
    rc = kit.File->GetVersion(&version, &subset);
    if (rc != 0)
        return Fail("the book's version is unknown", rc);
    auto* fileEditor = static_cast<IXEKDRUXFileEditor*>(kit.File->QueryInterface(kXEKIIDDRUXFileEditor));
    if (fileEditor == nullptr)
        return Fail("the package cannot be edited", 8);
    rc = fileEditor->SaveAs(output.c_str(), args.Version != 0 ? args.Version : version,
                            args.Subset != 0 ? args.Subset : subset, nullptr);
    if (rc != 0)
        return Fail("the book could not be saved as a new book", rc);
    return 0;
}
