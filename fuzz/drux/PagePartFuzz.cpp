// Reads arbitrary bytes as a page part of a package made in memory, beside
// a fixed page resource part "Res.xml" of paths and a drawing parameter,
// with the schema sets 1.0 and 1.3: the page is loaded to level 2 (its
// references bound to the resource part when the page names it), drawn into the back end's output system over a small bitmap on
// screen and for print, which takes it to level 3, and then hit-tested on
// a grid of points, searched by box, ID and anchor name, and walked by the
// kit enumerators and the four info lists, every run of its texts made into
// a line (with its range rectangles, the joins and tests against the line
// before it) and the runs joined into a text block; its text is taken in
// both modes and searched, its distiller asked at a grid of points (near
// text, on text, images, actions, a run handed to a runner) and two
// selections made; the Set operations of its actions are bound and the
// page drawn again; its time lines build their nodes and the page is drawn
// at a few steps and times of its animation, playing and paused. Its
// actions and time lines are written for every
// subset and version, read back and written again: the second write must
// equal the first.
//
// The resource part also holds a form control of every kind, bound to the
// form "f" of a fixed forms part: the page draws those it places (on
// screen, for print and at every moment above), and each control it
// places is written by its editor for every subset and version.
#include "DruxFuzzPackage.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/core/kit/XEKTextEnumerator.h"
#include "drux/core/kit/XEKTextLine.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLControl.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLDrawState.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageDistiller.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/text/XPLText.h"
#include "drux/text/XPLTimeLine.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"
#include "render/CPKOutputSystem.h"
#include "render/DKBitmapBuffer.h"
#include "render/OutputSystemFactory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t kDocumentPath[] = L"/Doc_1/Document.xml";
const wchar_t kPagePath[] = L"/Doc_1/Pages/Page_1.xml";
const wchar_t kResourcePath[] = L"/Doc_1/Pages/Res.xml";
const char kResources[] =
    "<Res BaseLoc=\".\"><Paths><Path ID=\"100\" Fill=\"true\"><AbbreviatedData>R 0 0 40 40</AbbreviatedData>"
    "</Path><Path ID=\"101\" Stroke=\"true\"><AbbreviatedData>M 10 10 L 60 60 C 0 0 5 5 9 9</AbbreviatedData>"
    "</Path></Paths><DrawParams><DrawParam ID=\"12\" LineWidth=\"3\"/></DrawParams>"
    "<Fonts><Font ID=\"90\" FontName=\"F\"/></Fonts><Texts>"
    "<Text ID=\"102\" Font=\"90\" Size=\"10\"><TextCode x=\"2\" y=\"12\" CharSpace=\"9\">co-</TextCode>"
    "<TextCode x=\"2\" y=\"24\">op<Kerning>-900</Kerning>er<Kerning>700</Kerning>ate.</TextCode>"
    "<TextCode x=\"30\" y=\"24\">ate.</TextCode></Text>"
    "<Text ID=\"103\" Font=\"90\" Size=\"8\" ReadDirection=\"90\"><TextCode x=\"40\" y=\"2\">\u4e66-a</TextCode>"
    "</Text></Texts><Controls>"
    "<Button ID=\"110\" Width=\"20\" Height=\"10\"><Caption><TextObj ID=\"130\" BaseRef=\"102\"/></Caption>"
    "<Border LineWidth=\"1\" Color=\"[R #0 #0 #0]\"/><Background><Color Value=\"[R #D0 #D0 #D0]\"/></Background></Button>"
    "<ImageField ID=\"111\" Width=\"20\" Height=\"20\" Binding=\"f:/data/d\" UIBoundary=\"1 1 19 19\"><Caption/>"
    "</ImageField><CheckBox ID=\"112\" Width=\"10\" Height=\"10\" Binding=\"f:/data/a\" UIBoundary=\"1 1 9 9\">"
    "<Caption/><UIBorder LineWidth=\"1\" Color=\"[R #0 #0 #0]\"/></CheckBox>"
    "<RadioGroup ID=\"113\" Width=\"40\" Height=\"10\" Binding=\"f:/data/b\"><Caption/><Radio ID=\"120\" Width=\"10\" "
    "Height=\"10\" UIBoundary=\"0 0 10 10\" Pos=\"0 0\" Value=\"a\"><Caption/></Radio><Radio ID=\"121\" Width=\"10\" "
    "Height=\"10\" UIBoundary=\"0 0 10 10\" Pos=\"12 0\" Value=\"b\"><Caption/></Radio></RadioGroup>"
    "<TextField ID=\"114\" Width=\"40\" Height=\"12\" Binding=\"f:/data/c\" UIBoundary=\"0 0 40 12\" "
    "MultipleLine=\"true\"><Caption/><TextStyle VAlign=\"Bottom\" Font=\"DejaVu Sans\" Size=\"8\" "
    "Color=\"[R #0 #0 #0]\"/></TextField><RichTextField ID=\"115\" Width=\"20\" Height=\"10\" "
    "Binding=\"f:/data/c\" UIBoundary=\"0 0 20 10\"><Caption/></RichTextField>"
    "<DropdownList ID=\"116\" Width=\"40\" Height=\"10\" Binding=\"f:/data/b\" UIBoundary=\"0 0 40 10\"><Caption/>"
    "<Items ItemHeight=\"0\"><Item ItemText=\"A\" ItemValue=\"a\"/><Item ItemText=\"B\" ItemValue=\"b\"/></Items>"
    "</DropdownList><ListBox ID=\"117\" Width=\"40\" Height=\"30\" Binding=\"f:/data/e\" UIBoundary=\"0 0 40 30\">"
    "<Caption/><Items ItemHeight=\"0\"><Item ItemText=\"one\"/><Item ItemText=\"two\"/></Items></ListBox>"
    "</Controls></Res>";

void DrawInto(CXPLPage& page, bool printing, const XPLTimeLineState* state = nullptr)
{
    std::unique_ptr<ICPKOutputSystem> output(CreateSkiaOutputSystem());
    if (output == nullptr)
        return;
    std::vector<uint8_t> pixels(32 * 32 * 4);
    __DK_BITMAPBUFFER_DEV device;
    device.lWidth = 32;
    device.lHeight = 32;
    device.nKind = kDKPixelKindRGB32;
    device.lStride = 32 * 4;
    device.pbyBuffer = pixels.data();
    if (output->BeginDevice(1, &device, printing ? 1 : 0, nullptr, nullptr) != 1)
        return;
    page.Draw(output.get(), __DK_MATRIX{0.25f, 0, 0, 0.25f, 0, 0}, state, nullptr);
    output->EndDevice();
}

// Draws the page at moments of its time lines' animations (the main one's
// and, by ID, the further ones').
void DrawAnimated(CXPLPage& page)
{
    std::vector<XPLFurtherTimeLineState> further;
    XPLTimeLineRecord record;
    uint8_t bytes[sizeof record];
    for (uint32_t i = 0; i < page.GetTimeLineExCount() && i < 4; ++i) {
        if (const CXPLTimeLine* line = page.GetTimeLineEx(i))
            further.push_back({bytes, line->ID});
    }
    const DK_CLOCKTIME times[] = {{0, false}, {500, false}, {1500, false}, {1e9, false}, {0, true}};
    for (int32_t step = 0; step < 3; ++step) {
        for (const DK_CLOCKTIME& time : times) {
            record.Step = step;
            record.Time = time;
            std::memcpy(bytes, &record, sizeof record);
            for (uint8_t play : {uint8_t(1), uint8_t(0)}) {
                XPLTimeLineState state;
                state.Record = bytes;
                state.PlayFlag = play;
                state.Further = further.data();
                state.FurtherCount = static_cast<uint32_t>(further.size());
                DrawInto(page, false, &state);
            }
        }
    }
}

// Makes every run of the page's texts a line: the rectangles of ranges at,
// inside and beyond its ends, with and without its gaps, the joins and
// tests against the line before it, and a block of all runs' texts.
void GatherLines(CXPLPage& page)
{
    std::unique_ptr<IXEKTextEnumerator> texts(page.CreateTextEnumerator());
    auto* walk = dynamic_cast<CXEKTextEnumerator*>(texts.get());
    if (walk == nullptr)
        return;
    std::vector<std::unique_ptr<XEK_TEXTLINE>> lines;
    XEK_TEXTBLOCK block;
    while (walk->MoveNext()) {
        CXPLText* text = walk->CurrentText();
        if (text == nullptr)
            continue;
        const __DK_MATRIX* matrix = walk->CurrentMatrix();
        for (XPL_TEXTCODE* code = text->TextCodes; code != nullptr && lines.size() < 256; code = code->Next) {
            const int32_t n = int32_t(std::min<uint32_t>(code->GetExpandedLength(), 64));
            for (int32_t rotation : {0, 90, 180, 270, 45, text->ReadDirection}) {
                for (int32_t i = -1; i <= n + 1; ++i) {
                    GetTextCodeRangeRect(code, rotation, i, i, true);
                    GetTextCodeRangeRect(code, rotation, i, n - i, false);
                }
            }
            auto line = std::make_unique<XEK_TEXTLINE>(code, matrix, text->ReadDirection);
            line->GetDeviceRect();
            line->GetRangeDeviceRect(-1, -1);
            line->GetRangeDeviceRect(1, n);
            if (!lines.empty()) {
                XEK_TEXTLINE& last = *lines.back();
                last.IsSameLine(*line);
                last.IsDuplicateOf(*line, false);
                last.AppendWordGap(*line);
                last.JoinLineEnd(lines.size() > 1 ? lines[lines.size() - 2].get() : nullptr, line.get());
            }
            line->GetCharCount();
            auto* piece = new XEK_TEXTPIECE();
            piece->Box = line->GetDeviceRect();
            piece->Rotation = line->Rotation;
            piece->Text = line->Text;
            block.Pieces.push_back(piece);
            lines.push_back(std::move(line));
        }
    }
    if (!lines.empty())
        lines.back()->JoinLineEnd(nullptr, nullptr);
    for (bool onePerRow : {false, true}) {
        const __DK_BOX* rectangles = nullptr;
        uint32_t count = 0;
        const wchar_t* joined = nullptr;
        uint32_t length = 0;
        block.BuildText(&rectangles, &count, &joined, &length, true, onePerRow, onePerRow);
    }
}

// Walks every enumerator of the page and builds its info lists twice (the
// second build frees the first).
void Enumerate(CXPLPage& page)
{
    for (int pass = 0; pass < 2; ++pass) {
        XEK_TEXTCODEINFOITEM* texts = nullptr;
        page.GetTextCodeInfos(&texts);
        XEK_TEXTUNITINFOITEM* runs = nullptr;
        page.GetTextUnitInfos(&runs);
        XEK_PATHINFOITEM* paths = nullptr;
        page.GetPathInfos(&paths);
        XEK_IMAGEINFOITEM* images = nullptr;
        page.GetImageInfos(&images);
    }
    if (IXEKTextEnumerator* texts = page.CreateTextEnumerator()) {
        __XEK_TEXTOBJECTINFO info;
        while (texts->MoveNext()) {
            texts->GetCurrent(&info);
            if (IXEKTextCodeEnumerator* codes = texts->CreateTextCodeEnumerator()) {
                __XEK_TEXTCODEINFO code;
                while (codes->MoveNext())
                    codes->GetCurrent(&code);
                texts->ReleaseTextCodeEnumerator(codes);
            }
        }
        page.ReleaseTextEnumerator(texts);
    }
    if (IXEKPathEnumerator* paths = page.CreatePathEnumerator()) {
        while (paths->MoveNext()) {
            __XEK_PATHOBJECTINFO info;
            paths->GetCurrent(&info);
            paths->ReleasePathRecord(&info);
        }
        page.ReleasePathEnumerator(paths);
    }
    if (IXEKImageEnumerator* images = page.CreateImageEnumerator()) {
        while (images->MoveNext()) {
            __XEK_IMAGEOBJECTINFO info;
            images->GetCurrent(&info);
            images->ReleaseImageRecord(&info);
        }
        page.ReleaseImageEnumerator(images);
    }
    IXEKGraphicRefEnumerator* references[] = {page.CreateGraphicRefEnumerator(0), page.CreateActionRefEnumerator(),
                                              page.CreateCustomObjectRefEnumerator()};
    references[0]->SetEnterComposites(true);
    for (IXEKGraphicRefEnumerator* walk : references) {
        while (walk->MoveNext())
            walk->GetCurrentMatrix();
        page.ReleaseGraphicRefEnumerator(walk);
    }
    page.ReleaseCachedData();
}

// The page's text in both modes and with both separators, and searches of
// it with and without context, per word and whole.
void TakeText(CXPLPage& page)
{
    for (int32_t mode : {1, 2, 3}) {
        for (bool separator : {false, true}) {
            const wchar_t* text = nullptr;
            uint32_t length = 0;
            page.GetText(&text, &length, separator, mode);
        }
    }
    const wchar_t* const queries[] = {L"co", L"a a", L"ate", L"\u4e66"};
    for (const wchar_t* what : queries) {
        for (int32_t context : {-1, 0, 5}) {
            __XEK_SEARCHQUERY query;
            query.Text = what;
            query.Context = context;
            query.AnyWord = context == 0 ? 1 : 0;
            query.WholeWord = context == 5 ? 1 : 0;
            __XEK_SEARCHRESULT* results = nullptr;
            uint64_t count = 0;
            page.Search(&query, &results, &count);
        }
    }
}

// A runner that runs nothing.
class PageFuzzRunner : public IXEKActionRunner {
public:
    int RunOperation(IXEKActionOp* operation) override { return operation != nullptr ? 0 : 1; }
};

// The distiller at a grid of points, and a selection in reading order and
// one by rectangle.
void Distill(CXPLPage& page)
{
    auto* distiller = static_cast<IXEKPageDistiller*>(page.QueryInterface(kXEKIIDPageDistiller));
    if (distiller == nullptr)
        return;
    PageFuzzRunner runner;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const double px = x * 12.0;
            const double py = y * 12.0;
            distiller->IsNearText(px, py, px + 20, py + 3);
            distiller->GetTextAngleAt(px, py, px - 5, py - 20);
            distiller->IsPointOnText(px, py);
            distiller->IsPointOnImage(px, py);
            __XEK_ACTIONATINFO action;
            distiller->GetActionAt(&action, px, py);
            distiller->RunActionAt(1 + (x + y) % 6, &runner, px, py);
            __XEK_TEXTPOSITION start;
            __XEK_TEXTPOSITION end;
            distiller->GetTextRange(&start, &end, true, px, py, 60 - px, 60 - py);
        }
    }
    __XEK_IMAGEATINFO image;
    distiller->GetImageAt(&image, 10, 10);
    for (int32_t type : {1, 2}) {
        const wchar_t* text = nullptr;
        uint32_t length = 0;
        const __DK_BOX* rects = nullptr;
        uint32_t count = 0;
        distiller->SelectText(type, &text, &length, &rects, &count, type == 1, type == 2, 1, 2, 55, 30, true);
    }
}

// Binds every Set operation of the page's actions, then draws the page
// with the nodes applied (and put back).
void BindSets(CXPLPage& page)
{
    CXPLActions* actions = page.GetActions();
    if (actions == nullptr || actions->Actions == nullptr)
        return;
    for (CXPLAction* action : *actions->Actions) {
        if (action == nullptr || action->Operations == nullptr)
            continue;
        for (CXPLActionOp* operation : *action->Operations) {
            if (auto* set = dynamic_cast<CXPLSetActionOp*>(operation))
                page.BindSetOperations(set);
        }
    }
    DrawInto(page, false);
}

// A page part of what the page's actions and time lines write for the
// subset and version; false when a writer fails.
bool WriteInteractive(CXPLPage& page, uint32_t subset, int32_t version, std::string& text)
{
    IEosStream* stream = nullptr;
    if (CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) != kEosOK)
        return false;
    bool written = true;
    {
        std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, CUnicodeString(L"/Doc_1/Pages/")));
        EosXMLWriterOptions options;
        options.noBOM = 1;
        written = writer != nullptr && writer->StartDocument(&options) == 0;
        if (written)
            writer->StartElement(L"Page", nullptr);
        if (written && page.Actions != nullptr) {
            auto* editor = static_cast<CXPLActionsEditor*>(page.Actions->GetEditor());
            if (editor != nullptr && editor->ContainsOperation(subset, version)) {
                writer->StartElement(L"Actions", nullptr);
                written = editor->Write(writer.get(), subset, version) == 0;
                writer->EndElement(L"Actions", nullptr);
            }
        }
        // The main time line from 258, the further ones from 259, never for
        // the archive subset.
        auto writeLine = [&](CXPLTimeLine* line, const wchar_t* element) {
            auto* editor = static_cast<CXPLTimeLineEditor*>(line->GetEditor());
            if (editor == nullptr)
                return false;
            writer->StartElement(element, nullptr);
            const bool ok = editor->Write(writer.get(), subset, version) == 0;
            writer->EndElement(element, nullptr);
            return ok;
        };
        if (written && subset != 1 && version >= 258 && page.TimeLine != nullptr)
            written = writeLine(page.TimeLine, L"TimeLine");
        if (written && subset != 1 && version > 258) {
            for (uint32_t i = 0; written && i < page.GetTimeLineExCount(); ++i)
                written = writeLine(page.GetTimeLineEx(i), L"TimeLineEx");
        }
        if (written) {
            writer->EndElement(L"Page", nullptr);
            writer->EndDocument();
        }
    }
    return druxfuzz::TakeWrittenText(stream, written, text);
}

// Writes, reads back and writes again; the two texts must be the same.
void RoundTripInteractive(CXPLDocument& document, CXPLPage& page, uint32_t subset, int32_t version)
{
    std::string first;
    if (!WriteInteractive(page, subset, version, first))
        return;
    druxfuzz::Package package = druxfuzz::MakePackage(
        {kPagePath}, reinterpret_cast<const uint8_t*>(first.data()), first.size());
    if (package == nullptr)
        return;
    auto* context = new CXPLDocContext(CUnicodeString(L""));
    context->SetContainer(package.get());
    context->SetVersion(version, subset);
    CXPLDocument rereadDocument(context, CUnicodeString(kDocumentPath), 0, nullptr, nullptr);
    CXPLPage reread(&rereadDocument, 1, CUnicodeString(kPagePath));
    if (reread.Load(1) != 0)
        return;
    std::string second;
    if (!WriteInteractive(reread, subset, version, second) || second != first)
        std::abort();
}

// The kit's view of the time lines: steps, ranges, and their editors'
// lists (nothing is changed).
void WalkTimeLines(CXPLPage& page)
{
    std::vector<CXPLTimeLine*> lines;
    if (page.TimeLine != nullptr)
        lines.push_back(page.TimeLine);
    for (uint32_t i = 0; i < page.GetTimeLineExCount(); ++i)
        lines.push_back(page.GetTimeLineEx(i));
    for (CXPLTimeLine* line : lines) {
        if (line == nullptr)
            continue;
        const uint32_t steps = line->GetStepCount();
        for (uint32_t s = 0; s <= steps; ++s) {
            __XEK_TIMESTEP step;
            line->GetStep(s, &step);
        }
        __XEK_TIMEPOS start;
        __XEK_TIMEPOS end;
        line->GetTotalRange(&start, &end);
        for (uint32_t a = 0; a < line->GetAnimationCount(); ++a) {
            IXEKAnimation* animation = line->GetAnimation(a);
            if (animation == nullptr)
                continue;
            line->GetAnimationRange(animation, &start, &end);
            for (uint32_t o = 0; o < animation->GetOperationCount(); ++o) {
                IXEKAnimationOp* op = animation->GetOperation(o);
                op->GetFrom();
                op->GetDuration();
                if (auto* simple = static_cast<IXEKSimpleAnimationOp*>(op->QueryInterface(kXEKIIDSimpleAnimationOp)))
                    simple->GetAttributeType();
            }
        }
    }
}

// Writes every control the page places through its editor, for every
// subset and version (what a failing write leaves is dropped).
void WriteControls(CXPLPage& page)
{
    if (page.Content == nullptr)
        return;
    CXPLGraphicUnitEnumerator walk(page.Content->Layers);
    while (walk.MoveNext()) {
        auto* control = dynamic_cast<CXPLControl*>(static_cast<CXPLGraphicRef*>(walk.Current())->GetUnit());
        auto* editor = control != nullptr ? dynamic_cast<CXPLControlEditor*>(control->GetEditor()) : nullptr;
        if (editor == nullptr)
            continue;
        for (uint32_t subset : {1u, 16u}) {
            for (int32_t version = 256; version <= 259; ++version) {
                std::string text;
                druxfuzz::WriteUnitElement(editor, L"/Doc_1/Pages/", subset, version, text);
            }
        }
    }
}

void Read(druxns::IEosContainer* package, int32_t version)
{
    auto* context = new CXPLDocContext(CUnicodeString(L""));
    context->SetContainer(package);
    context->SetVersion(version, 16);
    context->ParseLog.Enable(true);
    if (context->RoadMap != nullptr)
        context->RoadMap->SetRoot(CUnicodeString(L"/Doc_1/"));
    // The controls' texts are laid out in the document's fonts.
    context->EnsureFontEngine();
    // The document takes over the context.
    CXPLDocument document(context, CUnicodeString(kDocumentPath), 0, nullptr, nullptr);
    document.Forms = CUnicodeString(druxfuzz::kControlFormsPath);
    document.LoadForms();
    {
        CXPLPage page(&document, 1, CUnicodeString(kPagePath));
        if (page.Load(1) == 0 && page.Load(2) == 0) {
            DrawInto(page, false);
            DrawInto(page, true);
            XEK_HITINFO record;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    page.HitTestInfo(x * 16.0, y * 16.0, &record);
                    page.HitTestGraphicRef(x * 16.0, y * 16.0, true);
                }
            }
            for (int32_t mode = 0; mode < 2; ++mode) {
                IXEKGraphicRef** refs = nullptr;
                uint32_t count = 0;
                if (page.GetGraphicRefsInBox(__DK_BOX{0, 0, 64, 64}, mode, &refs, &count) == 0)
                    page.FreeArray(refs);
            }
            for (int64_t id = 1; id < 6; ++id) {
                CXPLGraphicRef* found = page.FindGraphicRef(id);
                page.GetFollowingObject(found);
                int64_t block = 0;
                int32_t layer = 0;
                page.LocateGraphicRef(found, &block, &layer);
            }
            page.FindGraphicRefByAnchorName(L"a");
            Enumerate(page);
            GatherLines(page);
            TakeText(page);
            Distill(page);
            BindSets(page);
            WalkTimeLines(page);
            DrawAnimated(page);
            WriteControls(page);
            if (version == kXPLVersion1_3) {
                for (uint32_t subset : {1u, 2u, 8u, 16u}) {
                    for (int32_t written = 256; written <= 259; ++written)
                        RoundTripInteractive(document, page, subset, written);
                }
            }
        }
    }
    druxfuzz::FormatDiagnostics(context->ParseLog);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    druxfuzz::Package package = druxfuzz::MakePackage({kPagePath}, data, size);
    if (package == nullptr ||
        package->AddEntryFromBuffer(kResourcePath, reinterpret_cast<const uint8_t*>(kResources),
                                    static_cast<int64_t>(sizeof kResources - 1), nullptr, 0, false) != 0 ||
        !druxfuzz::AddControlForms(package.get()))
        return 0;
    druxfuzz::StartKitWithControlFonts();
    Read(package.get(), kXPLVersion1_0);
    Read(package.get(), kXPLVersion1_3);
    return 0;
}
