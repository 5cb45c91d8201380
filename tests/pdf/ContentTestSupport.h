// What the content-layer tests share: a recording PDF output system whose
// paths, pens and brushes log what they are given, and an interpreter run
// over content texts (one stream each) into a page's graphics list.
#pragma once

#include "ColorTestSupport.h"

#include "pdf/content/SLContentStream.h"
#include "pdf/content/SLDocResourceCache.h"
#include "pdf/content/SLGraphics.h"
#include "pdf/content/SLGraphicsList.h"
#include "pdf/content/SLPath.h"
#include "pdf/content/SLState.h"
#include "pdf/parser/DPKArrayHandle.h"
#include "render/DKOutput.h"
#include "render/DPKOutputSystem.h"

#include <charconv>
#include <memory>
#include <string>
#include <vector>

namespace contenttest {

// Gives the shortest text that reads back as the same double, independent of the locale: 2 becomes
// "2" and 0.5 becomes "0.5". Expected log lines can therefore be written by hand. The 32
// characters are enough for any double in this form.
inline std::string Num(double v)
{
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// Logs figures, lines and curves; the remaining calls leave no entry, so a rectangle added through
// AddRect would not show up in a test's log.
class RecordingPath : public IDKOutputPath {
public:
    // The log is borrowed, not owned: it has to outlive the path.
    explicit RecordingPath(std::vector<std::string>* log) : m_log(log) {}
    __DK_POS GetLastPoint() override { return {0, 0}; }
    void MoveTo(double, double) override {}
    void LineTo(double, double) override {}
    void QuadTo(const __DK_POS&, const __DK_POS&) override {}
    void CubicTo(const __DK_POS&, const __DK_POS&, const __DK_POS&) override {}
    void AddArc(const __DK_BOX*, const __DK_MATRIX*, double, double) override {}
    void Reset() override {}
    void BeginFigure() override { m_log->push_back("begin"); }
    void CloseFigure() override { m_log->push_back("close"); }
    void AddLine(double x0, double y0, double x1, double y1) override
    {
        m_log->push_back("line " + Num(x0) + " " + Num(y0) + " " + Num(x1) + " " + Num(y1));
    }
    void AddBezier(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) override
    {
        m_log->push_back("curve " + Num(x0) + " " + Num(y0) + " " + Num(x1) + " " + Num(y1) + " " + Num(x2) + " " +
                         Num(y2) + " " + Num(x3) + " " + Num(y3));
    }
    void AddEllipse(double, double, double, double) override {}
    void AddRect(double, double, double, double) override {}
    void AddRoundRect(const __DK_BOX*, const __DK_MATRIX*, double, double) override {}
    void Rotate(float) override {}
    void AppendPath(IDKOutputPath*) override {}
    void SetFillMode(int) override {}
    int GetBounds(__DK_BOX*, double) override { return 0; }
    IDKOutputPath* Clone() override { return nullptr; }
    void Reverse() override {}
    void Widen(IDKOutputPen*) override {}
    int Flatten(std::vector<__DK_POS>*, std::vector<uint32_t>*, double) override { return 0; }
    void Transform(const __DK_MATRIX*) override {}
    int SnapRectangle() override { return 0; }
    int Contains(double, double) override { return 0; }
    int OutlineContains(IDKOutputPen*, double, double) override { return 0; }

private:
    std::vector<std::string>* m_log;
};

// A pen that keeps what it was set up with.
class RecordingPen : public IDKOutputPen {
public:
    void SetWidth(double width) override { m_width = width; }
    void SetColor(uint32_t argb) override { m_color = argb; }
    // Start and end cap share one field, and the later call wins. A pen given two different caps
    // would show only the last.
    void SetStartCap(int cap) override { m_cap = cap; }
    void SetEndCap(int cap) override { m_cap = cap; }
    void SetMiterLimit(double limit) override { m_miter = limit; }
    void SetLineJoin(int join) override { m_join = join; }
    void SetDashPattern(const double* intervals, int32_t count, double offset) override
    {
        // Copies the lengths, so the caller's array may go away after the call.
        m_dash.assign(intervals, intervals + count);
        m_phase = offset;
    }
    void SetDashStyle(int style) override { m_style = style; }
    void SetUserData(void*) override {}
    void SetTransform(const __DK_MATRIX*) override {}
    double GetWidth() override { return m_width; }

    double m_width = 0;
    uint32_t m_color = 0;
    // Cap and join start at -1, which tells a pen that was never given one from a pen given style
    // 0.
    int m_cap = -1;
    int m_join = -1;
    double m_miter = 0;
    std::vector<double> m_dash;
    double m_phase = 0;
    int m_style = 0;
};

// Keeps just its colour, which FillPath reads back to write into the log.
class RecordingBrush : public IDKOutputBrush {
public:
    explicit RecordingBrush(uint32_t color) : m_color(color) {}
    int GetKind() override { return 0; }
    uint32_t GetColor() override { return m_color; }
    void SetColor(uint32_t argb) override { m_color = argb; }

private:
    uint32_t m_color;
};

// Logs every drawing call; save handles count up from 1.
class RecordingOutput : public IDPKOutputSystem {
public:
    // Output and paths write to this one log, so the entries show how path building, saves and
    // painting follow each other.
    std::vector<std::string> log;
    // A copy of the pen used by the latest stroke; an earlier stroke's settings are overwritten.
    RecordingPen lastPen;
    int saves = 0;
    int restores = 0;
    int depth = 0;

    int IsAvailable() override { return 1; }
    IDKOutputImage* BeginLayer(int32_t, int32_t) override { return nullptr; }
    void EndLayer() override {}
    CRenderCanvas* CreateDeviceCanvas(int, const __DK_BITMAPBUFFER_DEV*, int32_t*, int32_t*) override
    {
        return nullptr;
    }
    void ReleaseDeviceCanvas(CRenderCanvas*) override {}
    CRenderCanvas* SetTargetCanvas(CRenderCanvas*) override { return nullptr; }
    CRenderCanvas* GetTargetCanvas() override { return nullptr; }
    void OffsetLayer(CRenderCanvas*, int32_t, int32_t) override {}
    void SetBlendMode(int mode) override { log.push_back("blend " + std::to_string(mode)); }
    int SaveCanvas(CRenderCanvas*) override
    {
        ++saves;
        log.push_back("save");
        // The handle is the depth after the save: the first save gives 1, one nested in it gives
        // 2.
        return ++depth;
    }
    void RestoreCanvas(CRenderCanvas*, int saveCount, int, int) override
    {
        ++restores;
        log.push_back("restore " + std::to_string(saveCount));
        // Restoring a handle also ends the saves nested inside it: handle 1 at depth 2 leads
        // straight to depth 0. The number of restores alone does not show this, so tests check the
        // depth as well.
        depth = saveCount - 1;
    }
    // At 72 dots per inch one PDF point is one pixel, so logged numbers can be compared with those
    // in the content.
    void GetResolution(double* x, double* y) override { *x = *y = 72; }
    int QueryDeviceMode() override { return 0; }
    int IsYAxisDown() override { return 1; }
    int Lock() override { return 1; }
    int Unlock() override { return 1; }
    int GetOverlayState() override { return 0; }
    int HasOverlay() override { return 0; }
    void SetGamma(double) override {}
    double GetGamma() override { return 1; }
    // The path is handed over to the caller; it holds a pointer to this object's log and must not
    // be used after the output is gone.
    IDKOutputPath* CreatePath(IDKOutputPath*) override { return new RecordingPath(&log); }
    void ClipRect(CRenderCanvas*, const __DK_BOX*, int) override {}
    void ClipPath(CRenderCanvas*, IDKOutputPath*, int mode, int fillRule) override
    {
        log.push_back("clip " + std::to_string(mode) + " " + std::to_string(fillRule));
    }
    void ClipPolygons(CRenderCanvas*, const double*, const int32_t*, int32_t, int) override {}
    int GetClipBounds(CRenderCanvas*, __DK_BOX*) override { return 0; }
    void StrokeRect(CRenderCanvas*, IDKOutputPen*, const __DK_BOX*, int) override {}
    void StrokePath(CRenderCanvas*, IDKOutputPen* pen, IDKOutputPath*, int aaMode) override
    {
        // The cast relies on the pen coming from CreatePen below. The pen is copied by value
        // because the caller owns it and may delete it after the stroke.
        lastPen = *static_cast<RecordingPen*>(pen);
        log.push_back("stroke " + std::to_string(aaMode));
    }
    void FillRect(CRenderCanvas*, IDKOutputBrush*, const __DK_BOX*, int, int) override {}
    void FillPath(CRenderCanvas*, IDKOutputBrush* brush, IDKOutputPath*, int fillRule, int aaMode,
                  uint32_t) override
    {
        // A 32-bit colour takes at most eight hex digits, so the 15 characters offered leave room
        // for the closing zero.
        char color[16];
        *std::to_chars(color, color + 15, brush->GetColor(), 16).ptr = 0;
        // Fill rule, antialiasing mode and colour, the last in lower-case hex without leading
        // zeros: 0xFF000000 is logged as "ff000000" and 0x000000FF as "ff".
        log.push_back("fill " + std::to_string(fillRule) + " " + std::to_string(aaMode) + " " + color);
    }
    void FillStrokeWithBrush(CRenderCanvas*, IDKOutputBrush*, IDKOutputPen*, IDKOutputPath*, int, int) override {}
    IDKOutputImage* CreateImage(int32_t, int32_t) override { return nullptr; }
    IDKOutputImage* CreateImageFromDIB(const DKBitmapInfoHeader*, const void*, uint64_t) override { return nullptr; }
    void DrawImageRect(CRenderCanvas*, const __DK_BOX*, const DKBitmapInfoHeader*, const void*, uint64_t, double,
                       double, double, double) override
    {
    }
    void DrawKeyedImageRect(CRenderCanvas*, uint32_t, uint32_t, const __DK_BOX*, const DKBitmapInfoHeader*,
                            const void*, uint64_t, double, double, double, double) override
    {
    }
    void DrawKeyedImagePixels(CRenderCanvas*, uint32_t, uint32_t, const DKBitmapInfoHeader*, const void*, uint64_t,
                              double, double, double, double, double, double, double, double) override
    {
    }
    void DrawImageAt(CRenderCanvas*, const DKBitmapInfoHeader*, const void*, uint64_t, double, double) override {}
    void DrawImageMaskAt(CRenderCanvas*, const DKBitmapInfoHeader*, const void*, uint64_t, uint32_t, uint32_t,
                         double, double) override
    {
    }
    void DrawImageWithMatrix(CRenderCanvas*, const __DK_MATRIX*, const DKBitmapInfoHeader*, const void*, uint64_t,
                             uint32_t, uint32_t, int) override
    {
    }
    void DrawImageWithStencil(CRenderCanvas*, const DKBitmapInfoHeader*, const void*, uint64_t,
                              const DKBitmapInfoHeader*, const void*, uint64_t, double, double, double,
                              double) override
    {
    }
    void DrawImageAlpha(CRenderCanvas*, IDKOutputImage*, double, double, double) override {}
    void DrawImageDarken(CRenderCanvas*, IDKOutputImage*, double, double, double) override {}
    void DrawGlyphMask(CRenderCanvas*, const CPKGlyphBitmap*, double, double, uint32_t) override {}
    // Like the pens and paths, a new brush belongs to the caller; nothing here keeps track of it.
    IDKOutputBrush* CreateSolidBrush(uint32_t color) override { return new RecordingBrush(color); }
    IDKOutputBrush* CreateImageBrush(IDKOutputImage*, double, double, double, double) override { return nullptr; }
    IDKOutputBrush* CreatePatternBrush(IDKOutputImage*, int, const __DK_MATRIX*) override { return nullptr; }
    IDKOutputBrush* CreateGradientBrush(const __DK_POS*, const __DK_POS*, uint32_t, uint32_t) override
    {
        return nullptr;
    }
    IDKOutputRegion* CreateRegion() override { return nullptr; }
    IDKOutputPen* CreatePen() override { return new RecordingPen(); }
};

// A page of a 100 x 100 box (unless box is set) interpreted from content
// texts, one stream per text (a content array when there are several, or
// when asked); an empty text stands for an element that is not a stream.
class Page {
public:
    // The cache is made from the book's document, so the book has to be constructed first. The
    // order of the members below sees to that.
    Page() : m_cache(m_book.Document()) {}

    // Builds the page's Contents as a bare stream or an array and hands it on. Returns what the
    // interpreter returns: 1 for a page that was run, 0 for an array with an element that is not a
    // stream.
    int32_t Run(const std::vector<std::string>& texts, bool asArray = false, const std::string& resources = "<< >>",
                int32_t rotation = 0)
    {
        // In this branch an empty text is an ordinary stream with no content; the integer in its
        // place is used only when an array is built.
        if (texts.size() == 1 && !asArray)
            return RunContents(m_book.Stream("<< >>", texts[0]), resources, rotation);
        CDPKArrayHandle array(m_book.Document(), false, 0, 0);
        for (const std::string& text : texts)
            array.GetArray()->Add(text.empty() ? CDPKObjectHandle::Integer(0) : m_book.Stream("<< >>", text));
        return RunContents(array.GetHandle(), resources, rotation);
    }

    // The same with the page's Contents given: a stream or an array.
    int32_t RunContents(const CDPKObjectHandle& contents, const std::string& resources = "<< >>",
                        int32_t rotation = 0)
    {
        SLPageSetup setup;
        setup.parser = m_book.Document();
        setup.contents = contents;
        setup.resources = m_book.Parse(resources);
        setup.rotation = rotation;
        // The box is copied at the time of the run, so a test that wants another page size has to
        // change it before calling Run.
        std::copy(box, box + 4, setup.box);
        // The setup only points to the list and the cache; both are members of this page, so they
        // are still there when the list is drawn later.
        setup.list = &list;
        setup.cache = &m_cache;
        return interpreter.ProcessPage(setup, CSLContentStream::kModeDraw);
    }

    // The page's items in order.
    std::vector<SLGraphicsItem> Items() const
    {
        const CSLGraphicsGroup* group = list.GetGroupCount() ? list.GetGroup(0) : nullptr;
        return group ? group->GetItems() : std::vector<SLGraphicsItem>{};
    }
    // The painted paths in order.
    std::vector<std::pair<CSLPath*, CSLState*>> Paths() const
    {
        std::vector<std::pair<CSLPath*, CSLState*>> paths;
        // The type is asked before the cast, which is unchecked; any other kind of item would be
        // read as a path.
        for (const SLGraphicsItem& item : Items())
            if (item.object->GetType() == kSLGraphicsPath)
                paths.emplace_back(static_cast<CSLPath*>(item.object), item.state);
        return paths;
    }
    // Draws the list with an identity device matrix into the recorder.
    void Draw(RecordingOutput* output, int32_t flags = 0)
    {
        SLDrawContext context;
        context.output = output;
        context.renderFlags = flags;
        list.BuildDrawList(true);
        list.DrawPage(context);
        list.ClearDrawList();
    }
    colortest::Book& Book() { return m_book; }
    CSLDocResourceCache& Cache() { return m_cache; }

private:
    // Declared first: the document outlives everything made from it.
    colortest::Book m_book;
    // Has to stay below the book: members are destroyed in reverse order, so the cache goes while
    // its document still exists.
    CSLDocResourceCache m_cache;

public:
    // The list and the interpreter come after the book and the cache and are destroyed before
    // them. They are public so that tests can look at the recorded saves and the groups directly.
    CSLGraphicsList list;
    CSLContentStream interpreter;
    // The page box: left, top, right, bottom.
    double box[4] = {0, 100, 100, 0};
};

}  // namespace contenttest
