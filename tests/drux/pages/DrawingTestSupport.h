// Helpers of the drawing tests of paths, clips, references and guards: an
// output path that records the calls it gets with their numbers, drawing
// parameters with chosen colours and width, and a recording output system
// attached to a 200 by 200 device that also counts saved clips.
#pragma once

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "RecordingOutputSystem.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLPath.h"
#include "drux/pages/XPLResourceLookup.h"
#include "render/DKBitmapBuffer.h"
#include "render/DKOutput.h"

#include <string>
#include <vector>

namespace drawingtest {

struct PathCall {
    std::string Name;
    std::vector<double> Numbers;
};

// Records every call; the queries answer nothing.
class RecordingPath : public IDKOutputPath {
public:
    __DK_POS GetLastPoint() override { return {0, 0}; }
    void MoveTo(double x, double y) override { Add("MoveTo", {x, y}); }
    void LineTo(double x, double y) override { Add("LineTo", {x, y}); }
    void QuadTo(const __DK_POS& c, const __DK_POS& e) override { Add("QuadTo", {c.x, c.y, e.x, e.y}); }
    void CubicTo(const __DK_POS& c1, const __DK_POS& c2, const __DK_POS& e) override
    {
        Add("CubicTo", {c1.x, c1.y, c2.x, c2.y, e.x, e.y});
    }
    // Oval box, matrix (identity when null), start and sweep.
    void AddArc(const __DK_BOX* oval, const __DK_MATRIX* m, double start, double sweep) override
    {
        const __DK_MATRIX n = m != nullptr ? *m : __DK_MATRIX{1, 0, 0, 1, 0, 0};
        Add("AddArc", {oval->x0, oval->y0, oval->x1, oval->y1, n.a, n.b, n.c, n.d, n.e, n.f, start, sweep});
    }
    void Reset() override { Add("Reset", {}); }
    void BeginFigure() override { Add("BeginFigure", {}); }
    void CloseFigure() override { Add("CloseFigure", {}); }
    void AddLine(double, double, double, double) override { Add("AddLine", {}); }
    void AddBezier(double, double, double, double, double, double, double, double) override { Add("AddBezier", {}); }
    void AddEllipse(double, double, double, double) override { Add("AddEllipse", {}); }
    void AddRect(double, double, double, double) override { Add("AddRect", {}); }
    void AddRoundRect(const __DK_BOX*, const __DK_MATRIX*, double, double) override { Add("AddRoundRect", {}); }
    void Rotate(float) override {}
    void AppendPath(IDKOutputPath*) override { Add("AppendPath", {}); }
    void SetFillMode(int mode) override { Add("SetFillMode", {double(mode)}); }
    int GetBounds(__DK_BOX*, double) override { return 0; }
    IDKOutputPath* Clone() override { return nullptr; }
    void Reverse() override {}
    void Widen(IDKOutputPen*) override { Add("Widen", {}); }
    int Flatten(std::vector<__DK_POS>*, std::vector<uint32_t>*, double) override { return 0; }
    void Transform(const __DK_MATRIX*) override {}
    int SnapRectangle() override { return 0; }
    int Contains(double, double) override { return 0; }
    int OutlineContains(IDKOutputPen*, double, double) override { return 0; }

    // The names of the calls, one blank between them.
    std::string Names() const
    {
        std::string out;
        for (const PathCall& call : Calls)
            out += (out.empty() ? "" : " ") + call.Name;
        return out;
    }
    const PathCall* Find(const std::string& name, size_t nth = 0) const
    {
        for (const PathCall& call : Calls) {
            if (call.Name == name && nth-- == 0)
                return &call;
        }
        return nullptr;
    }

    std::vector<PathCall> Calls;

private:
    void Add(const char* name, std::vector<double> numbers) { Calls.push_back({name, std::move(numbers)}); }
};

inline __DK_COLOR Argb(int a, int r, int g, int b)
{
    __DK_COLOR color;
    DKColorSetARGB(a, r, g, b, color, 8);
    return color;
}

// A drawing parameter with the colours (alpha 0 leaves a colour unset)
// and the width.
inline void Paint(CXPLDrawParam& param, uint32_t fill, uint32_t stroke, double width)
{
    if ((fill >> 24) != 0)
        param.SetFillColor(Argb(fill >> 24, (fill >> 16) & 0xFF, (fill >> 8) & 0xFF, fill & 0xFF));
    if ((stroke >> 24) != 0)
        param.SetStrokeColor(Argb(stroke >> 24, (stroke >> 16) & 0xFF, (stroke >> 8) & 0xFF, stroke & 0xFF));
    param.SetWidth(width);
}

// The recording fake on a 200 by 200 device, counting SaveClip.
class Output : public CRecordingOutputSystem {
public:
    explicit Output(bool printing = false, bool attach = true)
    {
        Target.lWidth = 200;
        Target.lHeight = 200;
        Target.nKind = kDKPixelKindRGB32;
        Target.lStride = 800;
        Target.pbyBuffer = Pixels.data();
        if (attach) {
            EXPECT_EQ(BeginDevice(1, &Target, printing ? 1 : 0, nullptr, nullptr), 1);
        }
    }
    IDKOutputRegion* SaveClip() override
    {
        ++Saves;
        return CRecordingOutputSystem::SaveClip();
    }
    // The clip's bounds as (left, top, right, bottom).
    __DK_BOX ClipBox() { return GetClipBounds(); }

    int Saves = 0;
    std::vector<uint8_t> Pixels = std::vector<uint8_t>(200 * 200 * 4);
    __DK_BITMAPBUFFER_DEV Target;
};

// The units of one resource part, found as a reference's binding finds them.
class PartLookup : public IXPLResourceLookup {
public:
    PartLookup(CXPLSingleResource* part, CXPLDocContext* context) : m_part(part), m_context(context) {}
    CXPLBaseUnit* FindUnit(int64_t id, int32_t kind) override { return m_part->FindUnit(id, kind); }
    CXPLDocContext* GetDocContext() override { return m_context; }

private:
    CXPLSingleResource* m_part;
    CXPLDocContext* m_context;
};

// A resource part whose units references and clips bind to, with a
// context whose parse log records.
struct ResourceFixture {
    CXPLDocContext Context{CUnicodeString(L"/")};
    pagestest::TestResource Resource;
    CXPLBaseUnitCollection* Units = Resource.NewCollection();
    PartLookup Lookup{&Resource.Part, &Context};

    ResourceFixture() { Context.ParseLog.Enable(true); }

    template <typename Unit>
    Unit* Add(Unit* unit)
    {
        return Resource.Add(Units, unit, &CXPLBaseUnit::AddToCollection);
    }
    CXPLPath* Path(int64_t id, const wchar_t* text, bool fill = true, bool stroke = true)
    {
        auto* path = new CXPLPath();
        path->ID = id;
        path->Fill = fill;
        path->Stroke = stroke;
        EXPECT_EQ(path->SetAbbreviatedData(text), 0);
        return Add(path);
    }
    CXPLDrawParam* Param(int64_t id, uint32_t fill, uint32_t stroke, double width)
    {
        auto* param = new CXPLDrawParam();
        param->ID = id;
        Paint(*param, fill, stroke, width);
        return Add(param);
    }
    // The codes logged so far, in order; the log is then emptied.
    std::vector<int64_t> TakeCodes()
    {
        std::vector<int64_t> codes;
        for (uint32_t i = 0; i < Context.ParseLog.GetCount(); ++i)
            codes.push_back(Context.ParseLog.GetLogEntry(i)->Code);
        Context.ParseLog.Clear();
        return codes;
    }
};

inline void ExpectBox(const __DK_BOX& box, double x0, double y0, double x1, double y1, double tolerance = 1e-6)
{
    EXPECT_NEAR(box.x0, x0, tolerance);
    EXPECT_NEAR(box.y0, y0, tolerance);
    EXPECT_NEAR(box.x1, x1, tolerance);
    EXPECT_NEAR(box.y1, y1, tolerance);
}

}  // namespace drawingtest
