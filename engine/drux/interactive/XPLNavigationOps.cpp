// The navigation operations (Goto, GotoR, Launch, URI): their kit faces,
// parameter blocks, copies, editors and the XML their editors write.
// Nothing here opens, runs or resolves what they name on the host.
#include "drux/interactive/XPLActions.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/core/XPLXMLWriting.h"
#include "foundation/EosStream.h"

#include <cwchar>
#include <string>

namespace {

// Copies the text with its terminator when it fits the field of `size`
// characters; false (nothing copied) when it does not.
bool CopyNavigationText(wchar_t* field, size_t size, const CUnicodeString& text)
{
    // The comparison is >= because the terminator needs a place too: a field of 4 characters takes
    // "abc" but refuses "abcd". Text is refused whole and not cut, so a caller does not receive a
    // shortened path or address.
    if (text.GetLength() >= size)
        return false;
    // The count is in characters, as wmemcpy expects, and leaves out the terminator, which the
    // next line adds.
    std::wmemcpy(field, text.GetBuffer(), text.GetLength());
    field[text.GetLength()] = 0;
    return true;
}

// Stores the value and reports the change through the editor.
template <typename T, typename V>
int StoreAndNotify(CXPLEditorObject& editor, T& field, V value)
{
    // An equal value is reported as a change too, and no range is checked; the Write methods and
    // FillParameters deal with types they do not know.
    field = static_cast<T>(value);
    return editor.NotifyChanged();
}

// Gives the text setters one rule for null: it clears the text. The caller still has to send the
// notification.
void AssignNavigationText(CUnicodeString& target, const wchar_t* text)
{
    if (text == nullptr)
        target.Empty();
    else
        target = text;
}

// Whether the text begins with the prefix, letters compared without regard
// to case.
bool StartsWithNoCase(const wchar_t* text, const wchar_t* prefix)
{
    const size_t length = std::wcslen(prefix);
    return std::wcslen(text) >= length && WideStrNICmp(text, prefix, static_cast<uint32_t>(length)) == 0;
}

}  // namespace

// ---- Goto ---------------------------------------------------------------------------

CXPLEditorObject* CXPLGotoActionOp::GetEditor()
{
    return EnsureEditor<CXPLGotoActionOpEditor>(this);
}

void* CXPLGotoActionOp::QueryInterface(int32_t identifier)
{
    return QueryKind(identifier, kXEKIIDActionGoto, static_cast<IXEKActionGoto*>(this), kXEKIIDActionGotoEditor);
}

// The page map goes along because a destination in this document may hold a page ID or a page
// number. GotoR passes null instead, as this document's pages say nothing about another file.
int CXPLGotoActionOp::GetParameters(void* block)
{
    return Dest.FillParameters(static_cast<XEK_GOTOPARAMS*>(block), DocumentPages(), kXPLGotoDestBadType);
}

// Copies the destination and nothing else; context, owner and editor of the original are not
// carried over here, so the copy has to be given its own.
CXPLActionOp* CXPLGotoActionOp::Clone() const
{
    auto* copy = new CXPLGotoActionOp();
    copy->Dest = Dest;
    return copy;
}

// Each face is cast to its own type before it becomes void*, since the faces may lie at different
// addresses in the object. Identifiers not listed go to the operation.
void* CXPLGotoActionOpEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDActionGotoEditor:
        return static_cast<IXEKActionGotoEditor*>(this);
    case kXEKIIDActionGoto:
        return static_cast<IXEKActionGoto*>(GetOperation());
    case kXEKIIDActionOp:
        return static_cast<IXEKActionOp*>(GetOperation());
    default:
        return GetOperation()->QueryInterface(identifier);
    }
}

// The destination is written inside one Dest element. Each of the three steps has its own site
// constant, which EosSiteCode combines with the error. On a failure in the middle the element is
// left open, so the output cannot be continued.
int CXPLGotoActionOpEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLGotoActionOp* operation = GetOperation();
    int rc = writer->StartElement(L"Dest", nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLGotoWriteDestStart);
    rc = XPLWriteGotoDest(operation->Context, writer, subset, version, operation->Dest, true,
                          operation->DocumentPages());
    if (rc != 0)
        return EosSiteCode(rc, kXPLGotoWriteDest);
    rc = writer->EndElement(L"Dest", nullptr);
    return rc != 0 ? EosSiteCode(rc, kXPLGotoWriteDestEnd) : 0;
}

// Carries the destination over to a document whose pages were taken from another one. A page ID
// takes precedence over a page number, and just the page fields change: type, anchor and
// coordinates stay as they are.
void CXPLGotoActionOpEditor::AttachContextWithPages(CXPLDocContext& context, const XPL_PAGERANGEMAP* pages)
{
    XPL_GOTOACTIONDEST& dest = GetOperation()->Dest;
    // Without a page map neither an ID nor a number can be translated, so both are cleared rather
    // than left pointing at an unrelated page.
    if (pages == nullptr) {
        dest.PageID = 0;
        dest.PageNum = 0;
    } else if (dest.PageID != 0) {
        if (context.UnitIDs != nullptr)
            dest.PageID = context.UnitIDs->Lookup(dest.PageID);
        // The ID now names the page, and an old number would still count in the source's order, so
        // it is dropped.
        dest.PageNum = 0;
    } else if (dest.PageNum >= pages->FirstSource &&
               static_cast<uint64_t>(dest.PageNum) < static_cast<uint64_t>(pages->FirstSource) + pages->Count) {
        // Shifts the number from the source range to the target range. With FirstSource 5, Count 3
        // and FirstTarget 20, page 6 becomes 21. The range is half open, so 7 is the last page
        // that maps and 8 falls to the branch below. The upper bound is added in 64 bits because a
        // range starting near the 32-bit limit would otherwise wrap to a small number and reject
        // its own pages.
        dest.PageNum = dest.PageNum - pages->FirstSource + pages->FirstTarget;
    } else {
        // The page was not taken along, so the number is cleared and does not name some other page
        // of the target.
        dest.PageNum = 0;
    }
    CXPLEditorObject::AttachContext(context);
}

int CXPLGotoActionOpEditor::SetDestType(int32_t type)
{
    return StoreAndNotify(*this, GetOperation()->Dest.Type, type);
}

// A destination names its page by ID or by number, not both, so setting one clears the other. The
// ID is stored before StoreAndNotify runs, so whoever is notified sees the finished pair.
int CXPLGotoActionOpEditor::SetPageID(int64_t id)
{
    GetOperation()->Dest.PageID = id;
    return StoreAndNotify(*this, GetOperation()->Dest.PageNum, 0);
}

// The counterpart of SetPageID: AttachContextWithPages looks at the ID first, so one left behind
// would win over the new number.
int CXPLGotoActionOpEditor::SetPageNum(uint32_t pageNum)
{
    GetOperation()->Dest.PageNum = pageNum;
    return StoreAndNotify(*this, GetOperation()->Dest.PageID, 0);
}

int CXPLGotoActionOpEditor::SetAnchorName(const wchar_t* name)
{
    AssignNavigationText(GetOperation()->Dest.AnchorName, name);
    return NotifyChanged();
}

int CXPLGotoActionOpEditor::SetLeft(double value)
{
    return StoreAndNotify(*this, GetOperation()->Dest.Left, value);
}

int CXPLGotoActionOpEditor::SetRight(double value)
{
    return StoreAndNotify(*this, GetOperation()->Dest.Right, value);
}

int CXPLGotoActionOpEditor::SetTop(double value)
{
    return StoreAndNotify(*this, GetOperation()->Dest.Top, value);
}

int CXPLGotoActionOpEditor::SetBottom(double value)
{
    return StoreAndNotify(*this, GetOperation()->Dest.Bottom, value);
}

int CXPLGotoActionOpEditor::SetZoom(double value)
{
    return StoreAndNotify(*this, GetOperation()->Dest.Zoom, value);
}

// ---- GotoR --------------------------------------------------------------------------

CXPLEditorObject* CXPLGotoRActionOp::GetEditor()
{
    return EnsureEditor<CXPLGotoRActionOpEditor>(this);
}

void* CXPLGotoRActionOp::QueryInterface(int32_t identifier)
{
    return QueryKind(identifier, kXEKIIDActionGotoR, static_cast<IXEKActionGotoR*>(this), kXEKIIDActionGotoREditor);
}

// Fills the caller's XEK_GOTORPARAMS with window choice, file and destination, the last through
// the same FillParameters that Goto uses.
int CXPLGotoRActionOp::GetParameters(void* block)
{
    if (block == nullptr)
        return 5;
    auto* params = static_cast<XEK_GOTORPARAMS*>(block);
    // Tested before the first store, so a path that is too long leaves the block untouched. It
    // also guarantees that the copy below fits, which is why that result is not looked at.
    if (File.GetLength() >= static_cast<uint32_t>(kXEKLaunchTextSize))
        return kXPLGotoRFileTooLong;
    params->NewWindow = NewWindow;
    CopyNavigationText(params->File, kXEKLaunchTextSize, File);
    // Another file's page is named by number only.
    XPL_GOTOACTIONDEST byNumber = Dest;
    // The ID is cleared in a local copy, so asking for the parameters does not change the
    // operation itself.
    byNumber.PageID = 0;
    return byNumber.FillParameters(&params->Dest, nullptr, kXPLGotoRDestBadType);
}

CXPLActionOp* CXPLGotoRActionOp::Clone() const
{
    auto* copy = new CXPLGotoRActionOp();
    copy->Dest = Dest;
    copy->NewWindow = NewWindow;
    copy->File = File;
    return copy;
}

void* CXPLGotoRActionOpEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDActionGotoREditor:
        return static_cast<IXEKActionGotoREditor*>(this);
    case kXEKIIDActionGotoR:
        return static_cast<IXEKActionGotoR*>(GetOperation());
    case kXEKIIDActionOp:
        return static_cast<IXEKActionOp*>(GetOperation());
    default:
        return GetOperation()->QueryInterface(identifier);
    }
}

// The order is the NewWindow attribute, the File element, then Dest. The attribute has to come
// before the elements, and an empty file ends the writing before either element is started.
int CXPLGotoRActionOpEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLGotoRActionOp* operation = GetOperation();
    // Only false is written; an operation that opens a new window has no attribute, so a reader
    // has to take true as the default.
    if (!operation->NewWindow &&
        XPLWriteAttributeWith(writer, L"NewWindow", [&] { return writer->WriteText(L"false", -1, true); }) != 0)
        return kXPLGotoRWriteNewWindow;
    if (operation->File.IsEmpty())
        return kXPLActionNoFileLoc;
    if (XPLWritePathElement(writer, L"File", operation->File, kXPLGotoRWriteFile) != 0)
        return kXPLGotoRWriteFile;
    int rc = writer->StartElement(L"Dest", nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLGotoRWriteDestStart);
    // No page map is passed, as the destination lies in another file.
    rc = XPLWriteGotoDest(operation->Context, writer, subset, version, operation->Dest, false, nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLGotoRWriteDest);
    rc = writer->EndElement(L"Dest", nullptr);
    return rc != 0 ? EosSiteCode(rc, kXPLGotoRWriteDestEnd) : 0;
}

int CXPLGotoRActionOpEditor::SetNewWindow(bool value)
{
    return StoreAndNotify(*this, GetOperation()->NewWindow, value);
}

int CXPLGotoRActionOpEditor::SetFile(const wchar_t* file)
{
    AssignNavigationText(GetOperation()->File, file);
    return NotifyChanged();
}

int CXPLGotoRActionOpEditor::SetDestType(int32_t type)
{
    return StoreAndNotify(*this, GetOperation()->Dest.Type, type);
}

// Clears the page ID as Goto does, so that the number is what names the page.
int CXPLGotoRActionOpEditor::SetPageNum(uint32_t pageNum)
{
    GetOperation()->Dest.PageNum = pageNum;
    return StoreAndNotify(*this, GetOperation()->Dest.PageID, 0);
}

int CXPLGotoRActionOpEditor::SetAnchorName(const wchar_t* name)
{
    AssignNavigationText(GetOperation()->Dest.AnchorName, name);
    return NotifyChanged();
}

int CXPLGotoRActionOpEditor::SetLeft(double value)
{
    return StoreAndNotify(*this, GetOperation()->Dest.Left, value);
}

int CXPLGotoRActionOpEditor::SetRight(double value)
{
    return StoreAndNotify(*this, GetOperation()->Dest.Right, value);
}

int CXPLGotoRActionOpEditor::SetTop(double value)
{
    return StoreAndNotify(*this, GetOperation()->Dest.Top, value);
}

int CXPLGotoRActionOpEditor::SetBottom(double value)
{
    return StoreAndNotify(*this, GetOperation()->Dest.Bottom, value);
}

int CXPLGotoRActionOpEditor::SetZoom(double value)
{
    return StoreAndNotify(*this, GetOperation()->Dest.Zoom, value);
}

// ---- Launch -------------------------------------------------------------------------

int CXPLLaunchActionOp::SetOwner(CXPLObject* owner)
{
    if (CXPLObject::SetOwner(owner) != 0)
        return 1;
    return File.SetOwner(this);
}

CXPLEditorObject* CXPLLaunchActionOp::GetEditor()
{
    return EnsureEditor<CXPLLaunchActionOpEditor>(this);
}

void* CXPLLaunchActionOp::QueryInterface(int32_t identifier)
{
    return QueryKind(identifier, kXEKIIDActionLaunch, static_cast<IXEKActionLaunch*>(this),
                     kXEKIIDActionLaunchEditor);
}

// Fields are stored one after the other. When a text is too long, the type and perhaps the file
// are already in the block, so its content is usable only when the result is 0.
int CXPLLaunchActionOp::GetParameters(void* block)
{
    if (block == nullptr)
        return 5;
    auto* params = static_cast<XEK_LAUNCHPARAMS*>(block);
    params->OSType = OSType;
    if (!CopyNavigationText(params->File, kXEKLaunchTextSize, File.Path))
        return kXPLLaunchFileTooLong;
    if (!CopyNavigationText(params->Parameters, kXEKLaunchTextSize, Parameters))
        return kXPLLaunchParametersTooLong;
    return 0;
}

CXPLActionOp* CXPLLaunchActionOp::Clone() const
{
    auto* copy = new CXPLLaunchActionOp();
    copy->OSType = OSType;
    copy->Parameters = Parameters;
    // The path is copied straight into the field, not through SetPath.
    copy->File.Path = File.Path;
    // Data that replaced the file goes along; the copy's file editor is
    // granted without an owner.
    if (File.Editor != nullptr) {
        // The source's Editor field is read directly instead of calling GetEditor: when no editor
        // exists there is no replaced data, and a const source should not gain an editor by being
        // copied.
        const auto* source = static_cast<const CXPLContainerFileEditor*>(File.Editor);
        if (!source->SourceFile.IsEmpty() || !source->SourceData.IsEmpty()) {
            // A local file is preferred over data held in memory; one of them is carried over, not
            // both. If the copy gets no editor, the clone is still returned, with path and
            // parameters but without the replacement.
            if (auto* editor = static_cast<CXPLContainerFileEditor*>(copy->File.GetEditor())) {
                if (!source->SourceFile.IsEmpty())
                    editor->SetSourcePath(source->SourceFile);
                else
                    editor->SetSourceData(source->SourceData);
            }
        }
    }
    return copy;
}

// Reads the file's content into `data`, using the document's crypt information, or default
// information when the operation has no context. The caller hands the result back through
// ReleaseFileData.
int CXPLLaunchActionOp::ReadFileData(XPLFileData* data)
{
    if (data == nullptr)
        return 5;
    const XPLCryptInfo crypt = Context != nullptr ? Context->GetDocumentCryptInfo() : XPLCryptInfo();
    return File.ReadData(crypt, data);
}

void CXPLLaunchActionOp::ReleaseFileData(XPLFileData* data)
{
    if (data != nullptr)
        data->Clear();
}

void* CXPLLaunchActionOpEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDActionLaunchEditor:
        return static_cast<IXEKActionLaunchEditor*>(this);
    case kXEKIIDActionLaunch:
        return static_cast<IXEKActionLaunch*>(GetOperation());
    case kXEKIIDActionOp:
        return static_cast<IXEKActionOp*>(GetOperation());
    default:
        return GetOperation()->QueryInterface(identifier);
    }
}

// Besides the XML this also writes the file's own data. The order is the OSType attribute, the
// File element, the data, then Parameters; an error in one step returns with the earlier steps
// already done.
int CXPLLaunchActionOpEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLLaunchActionOp* operation = GetOperation();
    switch (static_cast<int32_t>(operation->OSType)) {
    // 0 is the default and needs no attribute. 1 and 2 have their words, and other values are
    // refused before anything is written.
    case 0:
        break;
    case 1:
        if (XPLWriteAttributeWith(writer, L"OSType", [&] { return writer->WriteText(L"Mac", -1, true); }) != 0)
            return kXPLLaunchWriteMac;
        break;
    case 2:
        if (XPLWriteAttributeWith(writer, L"OSType", [&] { return writer->WriteText(L"Unix", -1, true); }) != 0)
            return kXPLLaunchWriteUnix;
        break;
    default:
        return kXPLLaunchWriteBadOS;
    }
    if (operation->File.Path.IsEmpty())
        return kXPLActionNoFileLoc;
    if (XPLWritePathElement(writer, L"File", operation->File.Path, kXPLLaunchWriteFile) != 0)
        return kXPLLaunchWriteFile;
    // GetEditor is used rather than the Editor field, because WriteBack has to run even when
    // nobody has edited the file.
    auto* fileEditor = static_cast<CXPLContainerFileEditor*>(operation->File.GetEditor());
    if (fileEditor == nullptr)
        return kXPLLaunchWriteNoFileEditor;
    const CXPLDocContext* context = operation->File.Context;
    // Reading and saving have separate crypt information, since the document may be saved under
    // other protection than it was opened with. WriteBack takes the reading one first; swapping
    // them would decode the data with the wrong settings.
    const XPLCryptInfo readCrypt = context != nullptr ? context->GetDocumentCryptInfo() : XPLCryptInfo();
    const XPLCryptInfo writeCrypt = context != nullptr ? context->GetSaveCryptInfo() : XPLCryptInfo();
    const int rc = fileEditor->WriteBack(readCrypt, writeCrypt);
    if (rc != 0)
        return EosSiteCode(rc, kXPLLaunchWriteFileData);
    if (!operation->Parameters.IsEmpty() &&
        XPLWriteTextElement(writer, L"Parameters", operation->Parameters, kXPLLaunchWriteParameters) != 0)
        return kXPLLaunchWriteParameters;
    return 0;
}

void CXPLLaunchActionOpEditor::AttachContext(CXPLDocContext& context)
{
    // The file's editor is attached first, then the operation's own. The base call is made even
    // when the file has no editor.
    CXPLLaunchActionOp* operation = GetOperation();
    if (CXPLEditorObject* fileEditor = operation->File.GetEditor())
        fileEditor->AttachContext(context);
    CXPLEditorObject::AttachContext(context);
}

int CXPLLaunchActionOpEditor::SetOSType(int32_t type)
{
    return StoreAndNotify(*this, GetOperation()->OSType, type);
}

void CXPLLaunchActionOpEditor::SetFilePath(const wchar_t* path)
{
    if (path == nullptr || (!StartsWithNoCase(path, L"file://") && !StartsWithNoCase(path, L"@")))
        return;
    CXPLLaunchActionOp* operation = GetOperation();
    // Repeats what SetOwner sets up, so the file belongs to this operation even if SetOwner has
    // not been called on it yet.
    operation->File.SetOwner(operation);
    operation->File.SetPath(path);
    NotifyChanged();
}

// Makes a local file the source of the part's data. A path that is already set stays, so the new
// data goes under the old name; an empty path gets a generated one.
void CXPLLaunchActionOpEditor::SetSourceFile(const wchar_t* localPath)
{
    if (localPath == nullptr || *localPath == 0)
        return;
    CXPLLaunchActionOp* operation = GetOperation();
    operation->File.SetOwner(operation);
    auto* fileEditor = static_cast<CXPLContainerFileEditor*>(operation->File.GetEditor());
    if (fileEditor == nullptr)
        return;
    fileEditor->SetSourceFile(localPath);
    if (operation->File.Path.IsEmpty()) {
        CXPLDocContext* context = operation->Context;
        CUnicodeString name;
        // The part keeps the local file's extension, when it has one.
        const std::wstring local(localPath);
        // The directory is cut off before the dot is searched, or a dot in a folder name would
        // count. "C:\a.b\run" gives the name "run" and no extension, while "C:\a.b\setup.tar.gz"
        // gives "gz", as the last dot decides.
        const size_t slash = local.find_last_of(L"/\\");
        const std::wstring fileName = slash == std::wstring::npos ? local : local.substr(slash + 1);
        const size_t dot = fileName.rfind(L'.');
        const std::wstring extension = dot == std::wstring::npos ? std::wstring() : fileName.substr(dot + 1);
        // Without a road map, or when it fails to make a name, the path stays empty. The source
        // file is still set, but Write then returns kXPLActionNoFileLoc until a path is given.
        if (context != nullptr && context->RoadMap != nullptr &&
            context->RoadMap->MakeLaunchFileName(extension.c_str(), name) == 0)
            operation->File.Path = name;
        NotifyChanged();
    }
    // Sent whether or not the path changed, because the data behind the part has been replaced in
    // both cases.
    NotifyStructureChanged();
}

int CXPLLaunchActionOpEditor::SetParametersText(const wchar_t* text)
{
    AssignNavigationText(GetOperation()->Parameters, text);
    return NotifyChanged();
}

// ---- URI ------------------------------------------------------------------------------

CXPLEditorObject* CXPLURIActionOp::GetEditor()
{
    return EnsureEditor<CXPLURIActionOpEditor>(this);
}

void* CXPLURIActionOp::QueryInterface(int32_t identifier)
{
    return QueryKind(identifier, kXEKIIDActionURI, static_cast<IXEKActionURI*>(this), kXEKIIDActionURIEditor);
}

// The two texts are checked one at a time, so on kXPLURIBaseTooLong the URI is already in the
// block. An empty Base is copied as an empty string.
int CXPLURIActionOp::GetParameters(void* block)
{
    if (block == nullptr)
        return 5;
    auto* params = static_cast<XEK_URIPARAMS*>(block);
    if (!CopyNavigationText(params->URI, kXEKURITextSize, URI))
        return kXPLURITooLong;
    if (!CopyNavigationText(params->Base, kXEKURITextSize, Base))
        return kXPLURIBaseTooLong;
    return 0;
}

// Copies the two texts; context and editor are not carried over here.
CXPLActionOp* CXPLURIActionOp::Clone() const
{
    auto* copy = new CXPLURIActionOp();
    copy->URI = URI;
    copy->Base = Base;
    return copy;
}

void* CXPLURIActionOpEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDActionURIEditor:
        return static_cast<IXEKActionURIEditor*>(this);
    case kXEKIIDActionURI:
        return static_cast<IXEKActionURI*>(GetOperation());
    case kXEKIIDActionOp:
        return static_cast<IXEKActionOp*>(GetOperation());
    default:
        return GetOperation()->QueryInterface(identifier);
    }
}

// Both texts are attributes, so this operation writes no child elements. The URI is required and
// tested first; an empty Base is left out instead of being written as an empty attribute.
int CXPLURIActionOpEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLURIActionOp* operation = GetOperation();
    if (operation->URI.IsEmpty())
        return kXPLActionNoURL;
    if (XPLWriteAttribute(writer, L"URI", operation->URI) != 0)
        return kXPLURIWriteURI;
    if (!operation->Base.IsEmpty() && XPLWriteAttribute(writer, L"Base", operation->Base) != 0)
        return kXPLURIWriteBase;
    return 0;
}

// Null or an empty text is accepted and leaves the operation without an address, which Write later
// reports as kXPLActionNoURL.
int CXPLURIActionOpEditor::SetURI(const wchar_t* uri)
{
    AssignNavigationText(GetOperation()->URI, uri);
    return NotifyChanged();
}

int CXPLURIActionOpEditor::SetBase(const wchar_t* base)
{
    AssignNavigationText(GetOperation()->Base, base);
    return NotifyChanged();
}
