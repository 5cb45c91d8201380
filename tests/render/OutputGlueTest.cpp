// The output-system factory, AddRectToOutputPath, the PDF page manager and
// the synchronous page-drawing mediator, run with a fake document, page,
// graphics list and graphics objects.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OutputTestSupport.h"
#include "RecordingOutputSystem.h"
#include "render/DPKSkiaOutputSystem.h"
#include "render/MutexRW.h"
#include "render/OGManager.h"
#include "render/OutputSystemFactory.h"
#include "render/SkiaOutputPath.h"
#include "render/SyncPDThreadMediator.h"

namespace {

using namespace rendertest;

// The rows pin which check decides the code. A null target gives 9990048 for type 1 and type 2
// alike, so the type plays no part there. Type 2 with width 0 gives 9990052, whereas type 2 with
// the good target gives 7, so the device's size is looked at before that type is refused. Each bad
// device is a copy of the good one with a single field changed, so a code can be traced to one
// cause.
TEST(OutputFactoryTest, CodesInTheirOrder) {
    Target good(8, 8, kDKPixelKindRGB32);
    __DK_BITMAPBUFFER_DEV noBuffer = good.dev, kind4 = good.dev, width0 = good.dev, noDpi = good.dev;
    noBuffer.pbyBuffer = nullptr;
    kind4.nKind = 4;
    width0.lWidth = 0;
    noDpi.nDPI = 0;
    struct Row {
        const char* what;
        int type;
        const __DK_BITMAPBUFFER_DEV* target;
        int code;
    } rows[] = {
        {"no target", 1, nullptr, 9990048},
        {"no target, type 2", 2, nullptr, 9990048},
        {"no buffer", 1, &noBuffer, 9990065},
        {"pixel kind 4", 1, &kind4, 7},
        {"width 0", 1, &width0, 7},
        {"no resolution", 1, &noDpi, 7},
        {"type 2, width 0", 2, &width0, 9990052},
        {"type 2", 2, &good.dev, 7},
        {"type 3", 3, &good.dev, 7},
        {"made", 1, &good.dev, 0},
    };
    for (const Row& r : rows) {
        // A pointer that is not null and is not dereferenced. It lets the failing rows prove that
        // the factory itself stores null in out; had out started as null, a factory that left it
        // alone would pass as well.
        ICPKOutputSystem* placeholder = reinterpret_cast<ICPKOutputSystem*>(&good);
        ICPKOutputSystem* out = placeholder;
        EXPECT_EQ(CreateOutputSystem(r.type, r.target, &out), r.code) << r.what;
        if (r.code == 0) {
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(out->BeginDevice(1, r.target, 0, nullptr, nullptr), 1);
            delete out;
        } else {
            EXPECT_EQ(out, nullptr) << r.what;
        }
    }
    // The device check agrees with the factory's rows: type 1 with the good device passes, while
    // type 2, pixel kind 4 and a null device fail.
    EXPECT_TRUE(CheckBitmapDevice(1, &good.dev));
    EXPECT_FALSE(CheckBitmapDevice(2, &good.dev));
    EXPECT_FALSE(CheckBitmapDevice(1, &kind4));
    EXPECT_FALSE(CheckBitmapDevice(1, nullptr));

    for (uint32_t kind : {0u, 1u}) {
        std::unique_ptr<ICPKOutputSystem> c(CreateCPKOutputSystem(kind));
        std::unique_ptr<IDPKOutputSystem> d(CreateDPKOutputSystem(kind));
        EXPECT_TRUE(c && d) << kind;
    }
    EXPECT_EQ(CreateCPKOutputSystem(2), nullptr);
    EXPECT_EQ(CreateDPKOutputSystem(2), nullptr);
    std::unique_ptr<ICPKOutputSystem> pathsOnly(CreateSkiaOutputSystem());
    // A path can be made by a system that has not begun a device, and with a null argument.
    std::unique_ptr<IDKOutputPath> path(pathsOnly->CreatePath(nullptr));
    EXPECT_TRUE(path);
    EXPECT_EQ(InitializeCPKOutput(), 0);
    EXPECT_EQ(InitializeDPKOutput(), 0);
    TerminateCPKOutput();
    TerminateDPKOutput();
}

TEST(OutputFactoryTest, RectanglesIntoPaths) {
    const __DK_MATRIX identity{1, 0, 0, 1, 0, 0}, scaled{2, 0, 0, 3, 5, 7};
    __DK_BOX box{0, 0, 10, 20};
    AddRectToOutputPath(&identity, &box, nullptr);  // nothing happens
    CSkiaOutputPath path;
    // This stray point must be gone from the next description, which shows that a rectangle
    // replaces the path's content instead of being appended to it.
    path.MoveTo(99, 99);
    AddRectToOutputPath(&identity, &box, &path);
    EXPECT_EQ(CRecordingOutputSystem::Describe(&path), "M 0 0 L 10 0 L 10 20 L 0 20 Z");
    // Each corner goes through x' = 2x + 5 and y' = 3y + 7, so (0, 0) becomes (5, 7) and (10, 20)
    // becomes (25, 67).
    AddRectToOutputPath(&scaled, &box, &path);
    EXPECT_EQ(CRecordingOutputSystem::Describe(&path), "M 5 7 L 25 7 L 25 67 L 5 67 Z");
    // Without a matrix the call must return before it clears the path, so the rectangle from the
    // previous call is still there.
    AddRectToOutputPath(nullptr, &box, &path);
    EXPECT_EQ(CRecordingOutputSystem::Describe(&path), "M 5 7 L 25 7 L 25 67 L 5 67 Z");
}

// ---- Fakes of the PDF kit ----------------------------------------------------------

struct DrawCall {
    int id;
    // Draw receives pointers to arrays that belong to its caller, so the values are copied here
    // and can be checked after the run.
    double matrix[6];
    double area[4];
    uint32_t flags;
    uintptr_t user;
};

// One log is shared by reference between the list, page, document and graphics fakes, so their
// events fall into a single order that a test can compare. It has to be declared before the fakes
// and outlive them.
struct Log {
    std::vector<std::string> events;
    std::vector<DrawCall> draws;
};

class FakeGraphics : public IPDDrawGraphics {
public:
    FakeGraphics(Log& log, int id, int kind = 1) : m_log(log), m_id(id), m_kind(kind) {}
    // Records the call first, then paints if it was given both an output and a canvas. A run
    // without a canvas therefore still leaves a DrawCall behind, which is how the second mediator
    // test tells "drawn with nothing" from "not called".
    int Draw(IDPKOutputSystem* output, CRenderCanvas* canvas, const double matrix[6], const double area[4],
             uint32_t objectFlags, void*, uint8_t, uintptr_t userValue) override {
        DrawCall c{m_id, {}, {}, objectFlags, userValue};
        std::copy(matrix, matrix + 6, c.matrix);
        std::copy(area, area + 4, c.area);
        m_log.draws.push_back(c);
        // Paints its page-unit box (0, -2)-(2, 0) through the page matrix.
        if (output && canvas) {
            std::unique_ptr<IDKOutputBrush> brush(output->CreateSolidBrush(0xFF000000));
            std::unique_ptr<IDKOutputPath> path(output->CreatePath(nullptr));
            __DK_MATRIX m{float(matrix[0]), float(matrix[1]), float(matrix[2]), float(matrix[3]), float(matrix[4]),
                          float(matrix[5])};
            __DK_BOX box{0, -2, 2, 0};
            AddRectToOutputPath(&m, &box, path.get());
            output->FillPath(canvas, brush.get(), path.get(), 1, 0, 0);
        }
        return 7;  // ignored
    }
    int GetKind() override { return m_kind; }
    void ResetDrawing() override { m_log.events.push_back("reset " + std::to_string(m_id)); }
    int CloseAll() override {
        m_log.events.push_back("close " + std::to_string(m_id));
        return 0;
    }

private:
    Log& m_log;
    int m_id;
    int m_kind;
};

// Keeps two arrays: m_items is the page's fixed content, m_draw is what the caller walks. m_draw
// stays empty until BuildDrawList or Load copies the content over, so a caller that skips both
// finds nothing to draw.
class FakeList : public IPDGraphicsList {
public:
    FakeList(Log& log, std::vector<IPDDrawGraphics*> items, bool separate = false)
        : m_log(log), m_items(std::move(items)), m_separate(separate) {}
    // Logs the first and the last value, cut to whole numbers, so fractions do not show up in the
    // expected events.
    void SetDisplayArea(const double area[4]) override {
        m_log.events.push_back("area " + std::to_string(int(area[0])) + " " + std::to_string(int(area[3])));
    }
    void BuildDrawList(bool all) override {
        m_log.events.push_back(all ? "collect all" : "collect");
        m_draw = m_items;
    }
    void SetDrawingMark(bool drawing) override { m_log.events.push_back(drawing ? "mark" : "unmark"); }
    bool WantsSeparateTarget() override { return m_separate; }
    int32_t GetDrawItemCount() override { return int32_t(m_draw.size()); }
    // An index outside the draw array yields an empty item instead of failing, the same thing a
    // caller sees for an entry whose graphics pointer is null.
    void GetDrawItem(int32_t index, PDDrawItem* item) override {
        *item = index >= 0 && index < int32_t(m_draw.size()) ? PDDrawItem{m_draw[size_t(index)], nullptr} : PDDrawItem{};
    }
    void ClearDrawList() override {
        m_log.events.push_back("clear");
        m_draw.clear();
    }
    // What LoadContent does: the page's content becomes the draw array.
    void Load() { m_draw = m_items; }

private:
    Log& m_log;
    std::vector<IPDDrawGraphics*> m_items;
    std::vector<IPDDrawGraphics*> m_draw;
    bool m_separate;
};

// The built flag selects which way the mediator fills the draw array: a page that is not built
// gets LoadContent, a built one gets BuildDrawList on its list. The two leave different events,
// "load 0" and "collect all".
class FakePage : public IPDDrawPage {
public:
    FakePage(Log& log, FakeList& list, double unit, bool built, IPDDrawGraphics* annotations = nullptr)
        : m_log(log), m_list(list), m_unit(unit), m_built(built), m_annotations(annotations) {}
    IPDGraphicsList* GetGraphicsList() override { return &m_list; }
    // The box is written for whatever kind is asked, but success is reported for kind 1 alone, so
    // a caller that goes by the return value accepts just that one.
    int GetBox(int kind, double box[4]) override {
        // A page 10 wide and 10 high.
        box[0] = 0, box[1] = -10, box[2] = 10, box[3] = 0;
        return kind == 1;
    }
    int LoadAttributes() override { return 1; }
    double GetUserUnit() override { return m_unit; }
    bool HasBuiltGraphics() override { return m_built; }
    void LoadContent(int mode) override {
        m_log.events.push_back("load " + std::to_string(mode));
        m_list.Load();
    }
    IPDDrawGraphics* GetAnnotationGraphics() override { return m_annotations; }

private:
    Log& m_log;
    FakeList& m_list;
    double m_unit;
    bool m_built;
    IPDDrawGraphics* m_annotations;
};

class FakeDocument : public IPDDrawDocument {
public:
    explicit FakeDocument(Log& log) : m_log(log) {}
    // A number that is not in the map gives null, which the mediator has to treat as a page to
    // skip. The map holds plain pointers; the pages belong to the test.
    IPDDrawPage* GetPage(int32_t number) override {
        auto it = m_pages.find(number);
        return it == m_pages.end() ? nullptr : it->second;
    }
    void TouchPageCache(IPDDrawPage*) override { m_log.events.push_back("touch"); }
    COGManager* GetOGManager() override { return &m_manager; }

    std::map<int32_t, IPDDrawPage*> m_pages;
    COGManager m_manager;

private:
    Log& m_log;
};

// Keeps its own event list, apart from Log, so the number of progress reports may vary without
// disturbing the exact comparison of the page events.
class FakeSink : public IPDProgressSink {
public:
    void Progress(int32_t page, const double area[4], int32_t zero, int32_t value) override {
        events.push_back("progress " + std::to_string(page) + " " + std::to_string(int(area[1])) + " " +
                         std::to_string(zero) + " " + std::to_string(value));
    }
    void PageDone(int32_t page, int32_t done, int32_t value) override {
        events.push_back("done " + std::to_string(page) + " " + std::to_string(done) + " " + std::to_string(value));
    }
    void JobDone(int32_t done) override { events.push_back("job " + std::to_string(done)); }
    std::vector<std::string> events;
};

// ---- COGManager --------------------------------------------------------------------

TEST(OGManagerTest, PageMatrices) {
    CDPKSkiaOutputSystem output;
    Target t(20, 20, kDKPixelKindRGB32);
    int32_t rx, ry;
    CRenderCanvas* canvas = output.CreateDeviceCanvas(1, &t.dev, &rx, &ry);
    const double box[4] = {1, -30, 21, 2};
    // The offsets combine the box edges and the area's left and top, all times 2. At rotation 0
    // the x offset is -(1 + 3) * 2 = -8 and the y offset is -30 * 2 + 68 = 8. At 90 the box edges
    // change places: 30 * 2 - 3 * 2 = 54 and -1 * 2 + 68 = 66.
    struct Row {
        double rotation;
        double expected[6];
    } rows[] = {
        // s = 2, L = 3, T = 4: Ty = (B1 - T) * s = -68.
        {45, {0, 0, 0, 0, 0, 0}},  // a new manager's matrix stays
        {0, {2, 0, 0, -2, -8, 8}},
        {90, {0, 2, 2, 0, 54, 66}},
        {45, {0, 2, 2, 0, 54, 66}},  // the previous page's stays
        {180, {-2, 0, 0, 2, -4, 128}},
        {270, {0, 2, -2, 0, -66, 70}},
        {269.9, {0, 2, -2, 0, -66, 70}},  // truncated to 269: kept
        {NAN, {0, 2, -2, 0, -66, 70}},
    };
    // One manager serves all rows on purpose: a rotation other than 0, 90, 180 or 270 keeps the
    // matrix of the page before, so the order of the rows is part of what is tested.
    COGManager manager;
    for (const Row& r : rows) {
        PDDrawRequest request;
        request.zoomX = 2;
        request.zoomY = 5;  // not used for the matrix
        request.area[0] = 3, request.area[3] = 4;
        request.rotation = r.rotation;
        EXPECT_EQ(manager.BeginPage(&request, canvas, &output, nullptr, 0, nullptr, 0, box, 0), 1);
        const double* m = manager.GetPageMatrix();
        for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(m[i], r.expected[i]) << r.rotation << " " << i;
        // BeginPage leaves one save open and EndPage takes it back and drops the output. Each pass
        // must end at zero, or the next page would start on top of the old state.
        EXPECT_EQ(manager.GetSaveCount(), 1);
        manager.EndPage();
        EXPECT_EQ(manager.GetSaveCount(), 0);
        EXPECT_EQ(manager.GetOutput(), nullptr);
    }
    output.ReleaseDeviceCanvas(canvas);
}

TEST(OGManagerTest, AnnotationGraphicsAndTheMutex) {
    Log log;
    FakeGraphics annotations(log, 7, IPDDrawGraphics::kAnnotationGraphics), plain(log, 8, 3);
    COGManager manager;
    PDDrawRequest request;
    const double box[4] = {0, -10, 10, 0};
    // The graphics argument is kept when its kind is kAnnotationGraphics and ignored otherwise.
    // The log shows the same: number 7 is reset and closed, and number 8 leaves no event at all.
    // The pages run here without a canvas or an output.
    manager.BeginPage(&request, nullptr, nullptr, nullptr, 0, &annotations, 0, box, 0);
    EXPECT_EQ(manager.GetPageGraphics(), &annotations);
    manager.EndPage();
    manager.BeginPage(&request, nullptr, nullptr, nullptr, 0, &plain, 0, box, 0);
    EXPECT_EQ(manager.GetPageGraphics(), nullptr);
    manager.EndPage();
    EXPECT_EQ(log.events, (std::vector<std::string>{"reset 7", "close 7"}));

    // A second thread's page waits until the first page ends.
    manager.BeginPage(&request, nullptr, nullptr, nullptr, 0, nullptr, 0, box, 0);
    // Written by the second thread while this one reads it, so it has to be atomic.
    std::atomic<bool> started{false};
    std::thread other([&] {
        manager.BeginPage(&request, nullptr, nullptr, nullptr, 0, nullptr, 0, box, 0);
        started = true;
        manager.EndPage();
    });
    // Gives the second thread time to reach BeginPage. The flag is set after that call returns, so
    // it must still be false while this thread's page is open.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(started);
    // This has to come before join: the other thread cannot leave BeginPage until the page ends,
    // and joining first would wait forever.
    manager.EndPage();
    other.join();
    EXPECT_TRUE(started);

    CMutexRW holder;
    EXPECT_NE(holder.Get(), nullptr);
    holder.Lock();
    holder.Unlock();
}

// ---- CSyncPDThreadMediator ---------------------------------------------------------

TEST(SyncMediatorTest, RunsTheJobPageByPage) {
    Log log;
    FakeGraphics first(log, 1), second(log, 2), annotations(log, 9, IPDDrawGraphics::kAnnotationGraphics);
    // The null entry in the middle of the first list checks that the walk goes on to the object
    // behind it instead of stopping there.
    FakeList list1(log, {&first, nullptr, &second}), list2(log, {&first});
    FakePage page1(log, list1, 1, false, &annotations), page2(log, list2, 2, true);
    FakeDocument document(log);
    document.m_pages = {{1, &page1}, {2, &page2}};
    CDPKSkiaOutputSystem output;
    Target target(40, 40, kDKPixelKindRGB32, 0xFF, 144);
    FakeSink sink;

    PDDrawRequest requests[3];
    for (PDDrawRequest& r : requests) {
        r.target = &target.dev;
        // The request holds left, bottom, right and top in this order. The area handed to Draw is
        // ordered differently, with the bottom in the last place.
        r.area[0] = 0, r.area[1] = -10, r.area[2] = 10, r.area[3] = 0;
        r.objectFlags = 0x42;
        r.sinkValue = 5;
    }
    requests[0].pageNumber = 1;
    requests[1].pageNumber = 9;  // no such page: skipped
    requests[2].pageNumber = 2;
    PDDrawJob job;
    job.requests = requests;
    job.count = 3;
    job.document = &document;
    job.sink = &sink;
    job.output = &output;
    job.userValue = 77;

    CSyncPDThreadMediator mediator;
    EXPECT_EQ(mediator.IsSynchronous(), 1);
    EXPECT_EQ(mediator.GetKind(), 2);
    // Waiting before any job has run must simply return, as there is nothing that could end the
    // wait.
    mediator.Wait();
    EXPECT_EQ(mediator.Run(&job), 0);

    // Zoom 1 at 144 dpi with a user unit of 1 becomes 2; a user unit of 2
    // makes it 1.
    EXPECT_DOUBLE_EQ(requests[0].zoomX, 2);
    EXPECT_DOUBLE_EQ(requests[0].zoomY, 2);
    EXPECT_DOUBLE_EQ(requests[1].zoomX, 1);  // skipped: untouched
    EXPECT_DOUBLE_EQ(requests[2].zoomX, 1);

    // Objects without graphics are skipped; each drawing gets the page
    // matrix, the scaled area, the flags and the user value.
    ASSERT_EQ(log.draws.size(), 3u);
    EXPECT_EQ(log.draws[0].id, 1);
    EXPECT_EQ(log.draws[1].id, 2);
    EXPECT_EQ(log.draws[2].id, 1);
    EXPECT_EQ(log.draws[0].flags, 0x42u);
    EXPECT_EQ(log.draws[0].user, 77u);
    EXPECT_DOUBLE_EQ(log.draws[0].matrix[0], 2);
    // The sign flips the vertical axis: page units grow upwards and pixel rows grow downwards.
    EXPECT_DOUBLE_EQ(log.draws[0].matrix[3], -2);
    EXPECT_DOUBLE_EQ(log.draws[0].area[3], -20);  // bottom times the vertical zoom
    // The page's box (0, -2)-(2, 0) lands at the top left, zoomed by 2.
    EXPECT_EQ(target.Pixel(1, 1) & 0xFFFFFF, 0u);
    EXPECT_EQ(target.Pixel(3, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(target.Pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);

    // The first line is page 1, the second page 2. The annotation graphics are reset and closed
    // before the draw array is cleared, and page 2 has none. Request 9 leaves no event, so a page
    // that is not found is dropped before the list or the cache is touched.
    const std::vector<std::string> events = {
        "area 0 0", "load 0", "touch", "mark", "reset 9", "close 9", "clear",
        "area 0 0", "collect all", "touch", "mark", "clear",
    };
    EXPECT_EQ(log.events, events);
    // At least one progress report a page, then its end, then the job's.
    ASSERT_GE(sink.events.size(), 5u);
    EXPECT_EQ(sink.events.front(), "progress 1 0 0 5");
    EXPECT_EQ(sink.events.back(), "job 1");
    int done = 0, progress2 = 0;
    for (const std::string& e : sink.events) {
        // A match at position 0 is a prefix test, and the comparison adds 1 or 0 to the count.
        done += e.rfind("done ", 0) == 0;
        progress2 += e == "progress 2 0 0 5";
    }
    EXPECT_EQ(done, 2);
    EXPECT_GE(progress2, 1);
    EXPECT_EQ(sink.events[sink.events.size() - 2], "done 2 1 5");

    // Quiet jobs report nothing; so do jobs without a sink.
    FakeSink quiet;
    // The job is reused with its count cut to 1, so these runs draw page 1 alone and differ from
    // the first in their reporting.
    job.sink = &quiet;
    job.quiet = 1;
    job.count = 1;
    mediator.Run(&job);
    EXPECT_TRUE(quiet.events.empty());
    job.sink = nullptr;
    job.quiet = 0;
    mediator.Run(&job);
    EXPECT_EQ(mediator.Run(nullptr), 0);
}

TEST(SyncMediatorTest, SeparateTargetsAndUnusableCanvases) {
    Log log;
    FakeGraphics graphics(log, 1);
    FakeList list(log, {&graphics}, true);
    FakePage page(log, list, 0, true);  // a user unit of 0 counts as 1
    FakeDocument document(log);
    document.m_pages = {{1, &page}};
    CDPKSkiaOutputSystem output;
    // At 72 dpi the zoom is multiplied by 1, and the zero user unit must not be divided by, so the
    // zoom comes out as 1.
    Target grey(10, 10, kDKPixelKindGrey8, 0xFF, 72);
    PDDrawRequest request;
    request.target = &grey.dev;
    PDDrawJob job;
    job.requests = &request;
    job.count = 1;
    job.document = &document;
    job.output = &output;
    CSyncPDThreadMediator mediator;
    mediator.Run(&job);
    // Kind 2 gives no canvas: the objects draw with none, and nothing is
    // drawn; the resolution still rescales the zoom.
    ASSERT_EQ(log.draws.size(), 1u);
    EXPECT_DOUBLE_EQ(request.zoomX, 1);
    EXPECT_EQ(output.GetTargetCanvas(), nullptr);
    // The buffer must still hold its fill value everywhere, since the fake graphics paint nothing
    // without a canvas.
    for (uint8_t b : grey.buffer) ASSERT_EQ(b, 0xFF);
}

}  // namespace
