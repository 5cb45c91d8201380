/*
 * Draws one page of a DRUX book into a 32-bit bitmap held in memory. WithBookDocument brackets the
 * kit's start and end around a callback that gets the open document, and RenderBookPage uses it to
 * call RenderDocumentPage. That function measures the turned page, sizes a white bitmap, applies
 * an optional Set action and then form values, and draws once, or twice for an animated state.
 * Changed pages stay lent until the drawing is over. StartKitOnce is a separate way to start the
 * kit, with a temporary work folder that lasts for the process.
 */
#include "DruxPageRender.h"

#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/interactive/XEKActions.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLControl.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/pages/XPLDrawState.h"
#include "drux/pages/XPLPage.h"
#include "render/DKBitmapBuffer.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>

namespace lectrarender {

namespace {

// The reader's default fonts and the files of the bundle that stand in
// for them.
struct DefaultFont {
    const wchar_t* Name;
    const char* File;
};
// Two names may share one file, as SimSun and MingLiu do; each name is registered on its own.
constexpr DefaultFont kDefaultFonts[] = {
    {L"Arial", "LiberationSans-Regular.ttf"},
    {L"SimSun", "wqy-zenhei.ttc"},
    {L"MingLiu", "wqy-zenhei.ttc"},
};

// Bitmaps larger than this many pixels a side are refused.
constexpr double kMaxSide = 16384;

// The page's own application or physical box, else the document's.
bool PageBox(IXEKDoc* document, int32_t pageNumber, __DK_BOX* box)
{
    CXPLPage* page = document->LoadPage(static_cast<uint32_t>(pageNumber));
    if (page == nullptr)
        return false;
    // The application box wins over the physical one when the page has both. The pointer leads
    // into the page's own data.
    const __DK_BOX* own = page->Area.ApplicationBox != nullptr ? page->Area.ApplicationBox : page->Area.PhysicalBox;
    bool found = true;
    // The box is copied while the page is still held, because `own` must not be used after
    // ReleasePage below.
    if (own != nullptr)
        *box = *own;
    else
        found = document->GetPageArea(1, box) == 0;
    document->ReleasePage(page);
    return found;
}

// Runs the Set operations of the page's action (numbered from 1) on the
// loaded page: 0, or 5 when the page has no such action.
int RunPageSetAction(CXPLPage* page, int32_t number)
{
    if (page == nullptr || page->Load(2) != 0)
        return 5;
    CXPLActions* actions = page->GetActions();
    // Actions are numbered from 1 for the caller and from 0 in the list, so action 1 is index 0.
    // The caller passes only numbers above 0, which keeps the subtraction from wrapping when cast.
    CXPLAction* action = actions != nullptr ? actions->GetAction(static_cast<uint32_t>(number - 1)) : nullptr;
    if (action == nullptr)
        return 5;
    if (action->Operations != nullptr) {
        for (CXPLActionOp* operation : *action->Operations) {
            // Other kinds of operation in the same action are passed over, so an action without
            // any Set operation changes nothing and still returns 0.
            if (operation == nullptr || operation->GetType() != kXPLActionSet)
                continue;
            XEK_SETPARAMS block;
            if (operation->GetParameters(&block) == 0)
                page->RunSetAction(&block);
        }
    }
    return 0;
}

// Sets each value through the editor of the page's controls bound to it
// (a radio group's, for its radios): 0, or 5 with the binding that no
// control of the page has, or the editor's code.
int SetPageFormValues(CXPLPage* page, const std::vector<std::pair<std::wstring, std::wstring>>& values,
                      std::wstring* missing)
{
    // Load must succeed before Content is read; the order of these tests matters.
    if (page == nullptr || page->Load(2) != 0 || page->Content == nullptr)
        return 5;
    // Values are applied in the order given, and the first failure ends the work, leaving the
    // earlier values set on the page.
    for (const auto& [binding, text] : values) {
        bool found = false;
        // Each value starts its own walk over the layers, since the previous one has run to the
        // end.
        CXPLGraphicUnitEnumerator walk(page->Content->Layers);
        while (walk.MoveNext()) {
            auto* reference = static_cast<CXPLGraphicRef*>(walk.Current());
            // Units that are not controls give null here and are skipped, as are controls with
            // another binding.
            auto* control = dynamic_cast<CXPLControl*>(reference->GetUnit());
            if (control == nullptr || !(control->Binding == binding.c_str()))
                continue;
            auto* editor = dynamic_cast<CXPLControlEditor*>(control->GetEditor());
            if (editor == nullptr)
                return 5;
            if (int rc = editor->SetBoundValue(text.c_str()); rc != 0)
                return rc;
            // The walk goes on after a match, so each control of the page bound to this name gets
            // the value, not just the first.
            found = true;
        }
        // `missing` is filled only here. The caller tells an unknown binding from other failures
        // by whether it is empty, since both may carry code 5.
        if (!found) {
            *missing = binding;
            return 5;
        }
    }
    return 0;
}

// Releases a page the document lent when it goes out of scope.
class LentPage {
public:
    // A null page is allowed and makes the object do nothing. The document is only borrowed and
    // has to outlive it.
    LentPage(IXEKDoc* document, CXPLPage* page) : m_document(document), m_page(page) {}
    // A copy would hand the same page back twice.
    LentPage(const LentPage&) = delete;
    LentPage& operator=(const LentPage&) = delete;
    ~LentPage()
    {
        if (m_page != nullptr)
            m_document->ReleasePage(m_page);
    }

private:
    IXEKDoc* m_document;
    CXPLPage* m_page;
};

}  // namespace

void RegisterDefaultFonts(const std::wstring& resources)
{
    const std::filesystem::path folder = std::filesystem::path(resources) / "Resource" / "Font";
    for (const DefaultFont& font : kDefaultFonts) {
        const std::filesystem::path file = folder / font.File;
        // The error_code form of exists reports trouble as false instead of throwing. A font file
        // that is absent is skipped without a message.
        std::error_code ignored;
        if (std::filesystem::exists(file, ignored))
            DruxKitRegisterFont(font.Name, file.wstring().c_str());
    }
}

void SetReaderDefaultFonts(IXEKDoc* document)
{
    document->SetDefaultFont(L"Arial", 0);
    document->SetDefaultFont(L"SimSun", 134);
}

bool StartKitOnce()
{
    // The folder is removed at exit; the kit leaves it empty.
    static std::string folder;
    // The initializer of a local static runs once, even with several threads calling. Its result
    // is kept, so a failed start is not tried again and later calls also return false.
    static const bool started = [] {
        folder = "/tmp/lectra-kit-XXXXXX";
        if (const char* tmp = getenv("TMPDIR"); tmp != nullptr && *tmp != 0)
            folder = std::string(tmp) + "/lectra-kit-XXXXXX";
        // mkdtemp writes the chosen name over the X's in place, so afterwards `folder` holds the
        // real path.
        if (mkdtemp(folder.data()) == nullptr)
            return false;
        // Exit handlers run in reverse order of registration. `folder` was constructed earlier, so
        // this one runs while the string still exists. rmdir removes the directory only if it is
        // empty.
        std::atexit([] { rmdir(folder.c_str()); });
        const std::wstring work = std::wstring(folder.begin(), folder.end()) + L"/";
        return DruxKitInitialize(nullptr, work.c_str(), nullptr) == 0;
    }();
    return started;
}

int RenderDocumentPage(IXEKDoc* document, const RenderOptions& options, PageBitmap* out, std::string* error)
{
    const auto fail = [error](int code, const std::string& message) {
        if (error != nullptr)
            *error = message;
        return code;
    };
    if (document == nullptr || out == nullptr)
        return fail(5, "no document");
    // The finite tests are needed beside the sign test: NaN compares false with 0 and would
    // otherwise pass, as would infinity.
    if (!std::isfinite(options.Scale) || options.Scale <= 0 || !std::isfinite(options.Rotation))
        return fail(5, "the scale must be a positive number and the rotation a number");
    if (options.Page < 1 || static_cast<uint32_t>(options.Page) > document->GetPageCountValue())
        return fail(20421133, "the book has no page " + std::to_string(options.Page));
    __DK_BOX box;
    if (!PageBox(document, options.Page, &box))
        return fail(20421211, "page " + std::to_string(options.Page) + " cannot be read");

    // The page's corners turned as the render turns them, in scaled units:
    // the offset moves the turned page into the bitmap.
    const double angle = -options.Rotation * std::numbers::pi / 180.0;
    const double w = (box.x1 - box.x0) * options.Scale;
    const double h = (box.y1 - box.y0) * options.Scale;
    // Starting from 0 is correct because the corner (0, 0) stays at the origin under any rotation.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // With w = 100, h = 200 and a rotation of 90, the angle is -90 degrees and a corner (u, v)
    // goes to (v, -u). x then spans 0 to 200 and y spans -100 to 0, so the bitmap is wider than
    // high and the offset set below is (0, 100).
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, std::pair{w, 0.0}, std::pair{0.0, h}, std::pair{w, h}}) {
        const double x = u * std::cos(angle) - v * std::sin(angle);
        const double y = u * std::sin(angle) + v * std::cos(angle);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    // 96 dots per inch over 25.4 millimetres per inch, times the document's unit. With a unit of
    // 1, a side of 210 gives 793.7 and is rounded up to 794 pixels.
    const double pixelsPerUnit = 96.0 * document->GetUnit() / 25.4;
    // The small subtraction absorbs rounding noise from the sines and cosines: 800.0000001 stays
    // 800 instead of becoming 801.
    const double width = std::ceil((maxX - minX) * pixelsPerUnit - 1e-6);
    const double height = std::ceil((maxY - minY) * pixelsPerUnit - 1e-6);
    // Written as a negated "all in range" so that NaN, which fails every comparison, is refused
    // too. It must come before the casts and the allocation; at the limit of 16384 by 16384 the
    // buffer takes 1 GiB.
    if (!(width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide))
        return fail(5, "the page would make a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels");

    out->width = static_cast<int32_t>(width);
    out->height = static_cast<int32_t>(height);
    // 0xFF in each byte makes the bitmap white before anything is drawn. The sizes are widened
    // before multiplying, so the product is not computed in 32 bits.
    out->pixels.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height) * 4, 0xFF);
    __DK_BITMAPBUFFER_DEV target;
    target.lWidth = out->width;
    target.lHeight = out->height;
    target.nKind = kDKPixelKindRGB32;
    target.lStride = static_cast<int64_t>(out->width) * 4;
    target.nDPI = 96;
    // The target points into the vector, so `pixels` must not be resized until the last RenderPage
    // call has returned.
    target.pbyBuffer = out->pixels.data();

    __DK_PAGERENDEROPTION request;
    request.PageNumber = options.Page;
    request.OutputKind = 1;
    request.Target = &target;
    request.Area = box;
    request.ScaleX = request.ScaleY = options.Scale;
    request.Rotation = options.Rotation;
    request.Offset = {-minX, -minY};
    request.RenderFlags = 14;

    // The page the Set operations ran on stays lent until it is drawn, so
    // the drawing is of that page.
    CXPLPage* setPage = nullptr;
    // Zero or a negative number means that no action is wanted.
    if (options.RunSetAction > 0) {
        setPage = document->LoadPage(static_cast<uint32_t>(options.Page));
        if (RunPageSetAction(setPage, options.RunSetAction) != 0) {
            // The guard object does not exist yet, so this failure path gives the page back
            // itself.
            if (setPage != nullptr)
                document->ReleasePage(setPage);
            return fail(5, "page " + std::to_string(options.Page) + " has no action " +
                               std::to_string(options.RunSetAction));
        }
    }
    // Holds the page to the end of the function, covering each later return. Without a Set action
    // the pointer is null and nothing is released.
    const LentPage lent(document, setPage);
    // Form values are set on the page that is then drawn.
    CXPLPage* formPage = nullptr;
    // Form values come after the Set action. If they fail, this page is released by hand below,
    // while `lent` takes care of the earlier one.
    if (!options.FormValues.empty()) {
        formPage = document->LoadPage(static_cast<uint32_t>(options.Page));
        std::wstring missing;
        if (int rc = SetPageFormValues(formPage, options.FormValues, &missing); rc != 0) {
            if (formPage != nullptr)
                document->ReleasePage(formPage);
            if (!missing.empty())
                return fail(rc, "no control of page " + std::to_string(options.Page) + " is bound to " +
                                    std::string(missing.begin(), missing.end()));
            return fail(rc, "a form value of page " + std::to_string(options.Page) + " could not be set");
        }
    }
    const LentPage lentForms(document, formPage);

    if (!options.Animated) {
        const int rc = document->RenderPage(&request, nullptr);
        if (rc != 0)
            return fail(rc, "page " + std::to_string(options.Page) + " could not be drawn");
        return 0;
    }
    XPLTimeLineRecord record;
    record.Step = options.Step;
    record.Time = {options.Time, false};
    uint8_t bytes[sizeof record];
    // The state takes the record as raw bytes. The buffer lives outside the loop, so both passes
    // read the same step and time.
    std::memcpy(bytes, &record, sizeof record);
    // The page is drawn twice into the same bitmap, first with the play flag 1 and then with 0;
    // the pixels are not cleared in between. A failure in the first pass skips the second.
    for (const uint8_t play : {uint8_t(1), uint8_t(0)}) {
        XPLTimeLineState state;
        state.Record = bytes;
        state.PlayFlag = play;
        request.AnimationState = &state;
        const int rc = document->RenderPage(&request, nullptr);
        // `state` ends with this iteration, so the request must not keep pointing at it.
        request.AnimationState = nullptr;
        if (rc != 0)
            return fail(rc, "page " + std::to_string(options.Page) + " could not be drawn");
    }
    return 0;
}

int WithBookDocument(const std::wstring& book, const std::wstring& password, std::string* error,
                     const std::function<int(IXEKDoc*)>& use)
{
    const auto fail = [error](int code, const std::string& message) {
        if (error != nullptr)
            *error = message;
        return code;
    };
    std::wstring resources = lectrapage::ResourceFolder();
    // The slash is added only to a folder that is known; an empty one stays empty and is passed to
    // the kit as null.
    if (!resources.empty() && resources.back() != L'/')
        resources += L'/';
    int rc = DruxKitInitialize(resources.empty() ? nullptr : resources.c_str(), nullptr, nullptr);
    if (rc != 0)
        return fail(rc, "the DRUX kit could not start");
    RegisterDefaultFonts(resources);
    IXEKDRUXFile* file = nullptr;
    rc = DruxKitCreateFile(&file);
    if (rc != 0 || file == nullptr) {
        // From here on the kit has started, so each way out has to terminate it.
        DruxKitTerminate();
        // A null file with code 0 still counts as a failure; 8 replaces the 0 so that the caller
        // does not take it for success.
        return fail(rc != 0 ? rc : 8, "the DRUX kit made no package file");
    }
    IXEKDoc* document = nullptr;
    rc = file->OpenFile(book.c_str(), 0);
    if (rc != 0) {
        // Only the message matters here: `rc` already holds the code, and control falls through to
        // the shared cleanup.
        fail(rc, "the file cannot be opened as a DRUX book");
    } else if ((rc = file->OpenDoc(&document, 0, password.empty() ? nullptr : password.c_str())) != 0 ||
               document == nullptr) {
        if (rc == 0)
            rc = 8;
        fail(rc, rc == 50 ? "the password does not open the book" : "the book's first document cannot be opened");
    } else {
        // The callback's code becomes the result, and it sets its own message. It must not keep
        // the document, because the file and the kit are closed right after.
        rc = use(document);
    }
    // The file is a kit object, so it is released before the kit itself ends.
    DruxKitReleaseFile(file);
    DruxKitTerminate();
    return rc;
}

int RenderBookPage(const std::wstring& book, const RenderOptions& options, PageBitmap* out, std::string* error)
{
    return WithBookDocument(book, options.Password, error, [&](IXEKDoc* document) {
        // Both settings are made before the page is first loaded, which happens inside
        // RenderDocumentPage.
        SetReaderDefaultFonts(document);
        document->SetPageCacheSize(3);
        return RenderDocumentPage(document, options, out, error);
    });
}

}  // namespace lectrarender
