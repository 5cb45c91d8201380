// Reads arbitrary bytes as a resource part of a package made in memory,
// with the schema sets 1.0 and 1.3: every unit kind with its end checks,
// and composite units whose own resource parts name the same bytes again
// under a second path. Lookups of a few IDs run on what was read, and
// every diagnostic is formatted afterwards. Every shading and pattern read
// is written by its editor at versions 1.2 and 1.3 in both subsets, and
// its kit faces answer for every ellipse and corner index.
//
// The audio, video and table units read (with their annotations) are
// written back at version 1.2, read again from what was written and
// written once more: the two texts must be the same. Units that name other
// units of the part (a poster, a border's colour space) are left out of
// that check, as the written part does not carry what they name (tables
// whose contents place other units among them).
//
// The document has forms (a fixed forms part whose form "f" holds a value
// of every kind at /data/a to /data/e): every form control read is drawn
// on screen and for print from its bound value, a text field's text is
// measured, and values are set through the controls' editors and the
// controls drawn again. A part that holds only controls is written back at
// version 1.3 by its editor, read again and written once more: the two
// texts must be the same.
#include "DruxFuzzPackage.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLAudio.h"
#include "drux/pages/XPLAxialShd.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/interactive/XPLControl.h"
#include "drux/interactive/XPLTextField.h"
#include "drux/pages/XPLPattern.h"
#include "drux/pages/XPLRadialShd.h"
#include "drux/pages/XPLTriShd.h"
#include "drux/pages/XPLVideo.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/text/XPLTable.h"
#include "drux/text/XPLTableCell.h"
#include "drux/text/XPLTableRow.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"
#include "render/CPKOutputSystem.h"
#include "render/DKBitmapBuffer.h"
#include "render/OutputSystemFactory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t kDocumentPath[] = L"/Doc_1/Document.xml";
const wchar_t kResourcePath[] = L"/Doc_1/Res/R.xml";
const wchar_t kOtherPath[] = L"/Doc_1/Res/S.xml";
const wchar_t kWrittenPath[] = L"/Doc_1/Res/W.xml";
constexpr int32_t kResourceFuzzWriteVersion = kXPLVersion1_2;

bool ResourceFuzzWritable(CXPLBaseUnit* unit);

// Whether every reference of the content that names a unit names one that
// is written too.
bool ResourceFuzzContentWritable(CXPLContent* content)
{
    if (content == nullptr)
        return true;
    CXPLGraphicUnitEnumerator walk(content->Layers);
    while (walk.MoveNext()) {
        CXPLGraphicUnit* unit = static_cast<CXPLGraphicRef*>(walk.Current())->GetUnit();
        if (unit != nullptr && unit->GetUnitKind() != kXPLUnitTable && !ResourceFuzzWritable(unit))
            return false;
    }
    return true;
}

// The units whose write is checked: audio, video and tables that name no
// other unit of the part.
bool ResourceFuzzWritable(CXPLBaseUnit* unit)
{
    switch (unit->GetUnitKind()) {
    case kXPLUnitAudio:
        return true;
    case kXPLUnitTable: {
        auto* table = static_cast<CXPLTable*>(unit);
        if (!ResourceFuzzContentWritable(table->Content))
            return false;
        if (table->Rows != nullptr) {
            for (CXPLTableRow* row : *table->Rows) {
                if (row == nullptr || row->Cells == nullptr)
                    continue;
                for (CXPLTableCell* cell : *row->Cells) {
                    if (cell != nullptr && !ResourceFuzzContentWritable(cell->Content))
                        return false;
                }
            }
        }
        return true;
    }
    case kXPLUnitVideo: {
        auto* video = static_cast<CXPLVideo*>(unit);
        return (video->PosterInfo == nullptr || video->PosterInfo->Image == 0) &&
               (video->Border == nullptr || video->Border->BCS == 0);
    }
    default:
        return false;
    }
}

// The checked units of the resource written as one resource part, every
// subset in turn; false when nothing is written or a write fails.
bool WriteResourceUnits(CXPLSingleResource& resource, uint32_t subset, std::string& text)
{
    std::vector<CXPLBaseUnit*> units;
    if (resource.Collections != nullptr) {
        for (CXPLBaseUnitCollection* collection : *resource.Collections) {
            if (collection == nullptr || collection->Units == nullptr)
                continue;
            for (CXPLBaseUnit* unit : *collection->Units) {
                if (unit != nullptr && ResourceFuzzWritable(unit))
                    units.push_back(unit);
            }
        }
    }
    if (units.empty())
        return false;
    IEosStream* stream = nullptr;
    if (CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) != kEosOK)
        return false;
    bool written = true;
    {
        std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, CUnicodeString(L"/Doc_1/Res/")));
        EosXMLWriterOptions options;
        options.noBOM = 1;
        written = writer != nullptr && writer->StartDocument(&options) == 0;
        if (written) {
            writer->StartElement(L"Res", nullptr);
            writer->StartAttribute(L"BaseLoc");
            writer->WriteText(L".", -1, true);
            writer->EndAttribute();
        }
        for (CXPLBaseUnit* unit : units) {
            auto* editor = written ? dynamic_cast<CXPLBaseUnitEditor*>(unit->GetEditor()) : nullptr;
            if (editor == nullptr) {
                written = false;
                break;
            }
            const int32_t kind = unit->GetUnitKind();
            const wchar_t* collection = kind == kXPLUnitTable ? L"Tables" : L"Media";
            const wchar_t* element = kind == kXPLUnitTable ? L"Table" : kind == kXPLUnitAudio ? L"Audio" : L"Video";
            writer->StartElement(collection, nullptr);
            writer->StartElement(element, nullptr);
            written = editor->WriteXML(writer.get(), subset, kResourceFuzzWriteVersion) == 0;
            writer->EndElement(element, nullptr);
            writer->EndElement(collection, nullptr);
            if (!written)
                break;
        }
        if (written) {
            writer->EndElement(L"Res", nullptr);
            writer->EndDocument();
        }
    }
    return druxfuzz::TakeWrittenText(stream, written, text);
}

// Writes the part with `write` at the version, reads what was written and
// writes it again: the two texts must be the same.
template <typename Write>
void RoundTripResource(CXPLSingleResource& resource, int32_t version, Write write)
{
    std::string first;
    if (!write(resource, first))
        return;
    druxfuzz::Package package = druxfuzz::MakePackage(
        {kWrittenPath}, reinterpret_cast<const uint8_t*>(first.data()), first.size());
    if (package == nullptr)
        return;
    auto* context = new CXPLDocContext(CUnicodeString(L""));
    context->SetContainer(package.get());
    context->SetVersion(version, 16);
    CXPLDocument document(context, CUnicodeString(kDocumentPath), 0, nullptr, nullptr);
    CXPLSingleResource reread(&document, CUnicodeString(kWrittenPath), nullptr);
    if (reread.LoadPart() != 0)
        return;
    std::string second;
    if (!write(reread, second) || second != first)
        std::abort();
}

void RoundTripResourceUnits(CXPLSingleResource& resource, uint32_t subset)
{
    RoundTripResource(resource, kResourceFuzzWriteVersion, [subset](CXPLSingleResource& part, std::string& text) {
        return WriteResourceUnits(part, subset, text);
    });
}

// Writes every shading and pattern of the resource through its editor
// (what a failing write leaves is dropped) and asks the shadings' faces
// for ellipses and corners that may be missing.
void WriteShadingsAndPatterns(CXPLSingleResource& resource)
{
    if (resource.Collections == nullptr)
        return;
    for (CXPLBaseUnitCollection* collection : *resource.Collections) {
        if (collection == nullptr || collection->Units == nullptr)
            continue;
        for (CXPLBaseUnit* unit : *collection->Units) {
            const int32_t kind = unit != nullptr ? unit->GetUnitKind() : 0;
            if (kind != kXPLUnitShading && kind != kXPLUnitPattern)
                continue;
            if (auto* radial = dynamic_cast<CXPLRadialShd*>(unit)) {
                DKColorARGB color{};
                for (uint32_t index : {0u, 1u, 2u})
                    radial->GetEllipseColorARGB(index, &color);
            } else if (auto* triangle = dynamic_cast<CXPLTriShd*>(unit)) {
                DKColorARGB color{};
                for (uint32_t index : {0u, 1u, 2u, 3u})
                    triangle->GetVertexColorARGB(index, &color);
            }
            auto* editor = dynamic_cast<CXPLBaseUnitEditor*>(unit->GetEditor());
            if (editor == nullptr)
                continue;
            for (int32_t version : {kXPLVersion1_2, kXPLVersion1_3}) {
                for (uint32_t subset : {16u, 1u}) {
                    std::string text;
                    druxfuzz::WriteUnitElement(editor, L"/Doc_1/Res/", subset, version, text);
                }
            }
        }
    }
}

// The controls of the resource.
std::vector<CXPLControl*> ResourceControls(CXPLSingleResource& resource, bool* onlyControls)
{
    std::vector<CXPLControl*> controls;
    *onlyControls = true;
    if (resource.Collections == nullptr)
        return controls;
    for (CXPLBaseUnitCollection* collection : *resource.Collections) {
        if (collection == nullptr || collection->Units == nullptr)
            continue;
        for (CXPLBaseUnit* unit : *collection->Units) {
            auto* control = unit != nullptr ? dynamic_cast<CXPLControl*>(unit) : nullptr;
            if (control != nullptr)
                controls.push_back(control);
            else if (unit != nullptr)
                *onlyControls = false;
        }
    }
    return controls;
}

void DrawControl(CXPLControl* control)
{
    std::unique_ptr<ICPKOutputSystem> output(CreateSkiaOutputSystem());
    if (output == nullptr)
        return;
    std::vector<uint8_t> pixels(48 * 48 * 4);
    __DK_BITMAPBUFFER_DEV device;
    device.lWidth = 48;
    device.lHeight = 48;
    device.nKind = kDKPixelKindRGB32;
    device.lStride = 48 * 4;
    device.pbyBuffer = pixels.data();
    for (int printing : {0, 1}) {
        if (output->BeginDevice(1, &device, printing, nullptr, nullptr) != 1)
            return;
        control->Draw(output.get(), __DK_MATRIX{0.5f, 0, 0, 0.5f, 0, 0}, nullptr);
        output->EndDevice();
    }
}

// Draws every control, measures text fields, sets a value of each kind
// through every control's editor and draws again.
void DrawControls(const std::vector<CXPLControl*>& controls)
{
    for (const wchar_t* value : {static_cast<const wchar_t*>(nullptr), L"True", L"b", L"Neutral", L"[x]:AAAA", L""}) {
        for (CXPLControl* control : controls) {
            if (value != nullptr) {
                auto* editor = dynamic_cast<CXPLControlEditor*>(control->GetEditor());
                if (editor == nullptr)
                    continue;
                editor->SetBoundValue(value);
            }
            DrawControl(control);
            if (auto* field = dynamic_cast<CXPLTextField*>(control)) {
                double height = 0;
                for (double limit : {0.0, 1.5, 40.0})
                    field->MeasureTextHeight(limit, &height);
            }
        }
    }
}

// The part as its editor writes it at version 1.3 (a part of controls only
// is written, read again and written once more); false when it fails.
bool WriteControlsPart(CXPLSingleResource& resource, std::string& text)
{
    auto* editor = dynamic_cast<CXPLSingleResourceEditor*>(resource.GetEditor());
    IEosStream* stream = nullptr;
    if (editor == nullptr || CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) != kEosOK)
        return false;
    const bool written = editor->WriteXML(stream, 16, kXPLVersion1_3) == 0;
    return druxfuzz::TakeWrittenText(stream, written, text);
}

void Read(druxns::IEosContainer* package, int32_t version)
{
    auto* context = new CXPLDocContext(CUnicodeString(L""));
    context->SetContainer(package);
    context->SetVersion(version, 16);
    context->ParseLog.Enable(true);
    // The document takes over the context.
    if (context->RoadMap != nullptr)
        context->RoadMap->SetRoot(CUnicodeString(L"/Doc_1/"));
    CXPLDocument document(context, CUnicodeString(kDocumentPath), 0, nullptr, nullptr);
    document.Forms = CUnicodeString(druxfuzz::kControlFormsPath);
    document.LoadForms();
    {
        CXPLSingleResource resource(&document, CUnicodeString(kResourcePath), nullptr);
        resource.LoadPart();
        for (int64_t id = 0; id < 4; ++id)
            resource.FindUnit(id, 0);
        std::vector<CUnicodeString> paths;
        resource.CollectPartPaths(paths);
        for (uint32_t subset : {16u, 1u})
            RoundTripResourceUnits(resource, subset);
        WriteShadingsAndPatterns(resource);
        bool onlyControls = false;
        const std::vector<CXPLControl*> controls = ResourceControls(resource, &onlyControls);
        if (!controls.empty()) {
            if (onlyControls && version == kXPLVersion1_3)
                RoundTripResource(resource, kXPLVersion1_3, WriteControlsPart);
            if (context->EnsureFontEngine() == 0)
                DrawControls(controls);
        }
    }
    druxfuzz::FormatDiagnostics(context->ParseLog);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    druxfuzz::Package package = druxfuzz::MakePackage({kResourcePath, kOtherPath}, data, size);
    if (package == nullptr ||
        !druxfuzz::AddControlForms(package.get()))
        return 0;
    druxfuzz::StartKitWithControlFonts();
    Read(package.get(), kXPLVersion1_0);
    Read(package.get(), kXPLVersion1_3);
    return 0;
}
