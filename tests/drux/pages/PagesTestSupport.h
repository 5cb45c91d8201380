// Helpers of the page model's tests: a concrete graphic unit that records
// how it is drawn, with its editor; an output device for the recording
// fake; and a resource part with its collections built directly.
#pragma once

#include <gtest/gtest.h>

#include "RecordingOutputSystem.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "render/DKBitmapBuffer.h"

#include <vector>

namespace pagestest {

// The matrix that moves nothing.
constexpr __DK_MATRIX kIdentity{1, 0, 0, 1, 0, 0};

class TestGraphicUnitEditor;

// A graphic unit of a type the test chooses, whose Draw records the matrix
// it was given.
class TestGraphicUnit : public CXPLGraphicUnit {
public:
    explicit TestGraphicUnit(int64_t id = 0, int32_t type = kXPLUnitPath) : Type(type) { ID = id; }

    int32_t GetUnitKind() const override { return Type; }
    CXPLEditorObject* GetEditor() override;
    void* QueryInterface(int32_t identifier) override
    {
        if (identifier == kXEKIIDGraphicUnit)
            return static_cast<IXEKGraphicUnit*>(this);
        return CXPLGraphicUnit::QueryInterface(identifier);
    }
    bool GetBoundary(const CXPLDrawParam*, __DK_BOX* box) override
    {
        *box = Box;
        return true;
    }
    void Draw(ICPKOutputSystem*, const __DK_MATRIX& ctm, const CXPLDrawParam*) override { Drawn.push_back(ctm); }

    int32_t Type;
    __DK_BOX Box{1, 2, 3, 4};
    std::vector<__DK_MATRIX> Drawn;
};

class TestGraphicUnitEditor : public CXPLGraphicUnitEditor {
public:
    explicit TestGraphicUnitEditor(TestGraphicUnit* unit) : CXPLGraphicUnitEditor(unit) {}

    // <Path> with the common attributes and elements.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override
    {
        int rc = WriteCommonAttributes(writer, subset, version);
        return rc != 0 ? rc : WriteCommonElements(writer, subset, version);
    }
    int ChildChanged(int detail) override
    {
        ++Notices;
        return 0;
    }

    int Notices = 0;
};

inline CXPLEditorObject* TestGraphicUnit::GetEditor()
{
    return EnsureEditor<TestGraphicUnitEditor>(this);
}

// A small device for the recording fake, so that printing and a view
// transform can be set.
struct FakeDevice {
    std::vector<uint8_t> Pixels = std::vector<uint8_t>(16 * 16 * 4);
    __DK_BITMAPBUFFER_DEV Target;

    FakeDevice()
    {
        Target.lWidth = 16;
        Target.lHeight = 16;
        Target.nKind = kDKPixelKindRGB32;
        Target.lStride = 64;
        Target.pbyBuffer = Pixels.data();
    }
    void Begin(CRecordingOutputSystem& output, bool printing, const double* view = nullptr)
    {
        ASSERT_EQ(output.BeginDevice(1, &Target, printing ? 1 : 0, nullptr, view), 1);
    }
};

// A resource part with one collection per call of Add, in document order.
struct TestResource {
    CXPLSingleResource Part;

    CXPLBaseUnitCollection* NewCollection()
    {
        if (Part.Collections == nullptr)
            Part.Collections = new std::vector<CXPLBaseUnitCollection*>();
        auto* collection = new CXPLBaseUnitCollection();
        collection->SetResource(&Part);
        collection->Units = new std::vector<CXPLBaseUnit*>();
        Part.Collections->push_back(collection);
        return collection;
    }
    // The unit joins the collection's list (taken over) and is registered
    // at its element end by the hook.
    template <typename Unit, typename Hook>
    Unit* Add(CXPLBaseUnitCollection* collection, Unit* unit, Hook hook)
    {
        collection->Units->push_back(unit);
        EXPECT_EQ((unit->*hook)(collection), 0);
        return unit;
    }
};

}  // namespace pagestest
