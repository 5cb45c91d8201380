/*
 * Turns what a page does on events and over time into plain text, through three entry points that
 * build on one another. DescribeBookPageActions opens a book and passes its document to
 * DescribeDocumentPageActions, which checks the page number, loads the page with its resources,
 * and releases it once the text is made. DescribePageActions walks the loaded page and leaves the
 * wording of operations and time lines to the helpers above it. Codes outside a word table still
 * leave a mark in the text, as a number or a question mark. The walk only reads the page's
 * objects; no operation is carried out here.
 */
#include "DruxPageActions.h"

#include "DruxPageRender.h"

#include "drux/core/XEKDoc.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLAnimations.h"
#include "drux/pages/XPLPage.h"
#include "drux/text/XPLTimeLine.h"
#include "foundation/EosUTF8.h"
#include "foundation/NumberText.h"

#include <string>

namespace lectrarender {

namespace {

// Indexed directly by an action's Event, so the order is fixed. Entry 0 only keeps the numbering
// in step: events 1 to 20 run from "ME" to "FDC". A new word also needs the upper bound in
// DescribePageActions raised.
const char* const kEventWords[] = {"",    "ME",  "MX",  "LMD", "LMU", "RMD", "RMU", "FO",  "FL",  "DO", "WC",
                                   "WS",  "DS",  "PWS", "PS",  "PWH", "PH",  "WP",  "DP",  "FWC", "FDC"};

// Wide text as UTF-8; control characters and what has no UTF-8 form as
// "?".
std::string Utf8(const wchar_t* text)
{
    std::string out;
    // A null pointer is read as empty text, so callers can pass a buffer without checking it
    // first.
    for (const wchar_t* p = text; p != nullptr && *p != 0; ++p) {
        const uint32_t c = static_cast<uint32_t>(*p);
        // The range test comes first, so a control character never reaches the encoder. Either
        // failure adds exactly one "?", so a tab or line break inside a name cannot split the
        // line-based output.
        if (c < 0x20 || !EosAppendUTF8(out, c))
            out += '?';
    }
    return out;
}

std::string Quoted(const CUnicodeString& text)
{
    return '"' + Utf8(text.GetBuffer()) + "\"";
}

std::string Bool(bool value)
{
    return value ? "true" : "false";
}

std::string Fields(const std::vector<CUnicodeString>* fields)
{
    std::string out;
    // A missing list and an empty one read the same: nothing follows the operation's own words.
    if (fields == nullptr)
        return out;
    for (const CUnicodeString& field : *fields)
        out += " field " + Quoted(field);
    return out;
}

std::string DescribeOperation(CXPLActionOp* op)
{
    static const char* const kMovieOps[] = {"play", "stop", "pause", "resume"};
    static const char* const kSubmitTypes[] = {"?", "http", "mail", "web-service"};
    static const char* const kMessages[] = {"default", "start", "click", "end"};
    // The type decides which class the operation is cast to, and the static_casts are unchecked,
    // so a case must name the class that belongs to its constant.
    switch (op->GetType()) {
    case kXPLActionGoto: {
        auto* go = static_cast<CXPLGotoActionOp*>(op);
        return "goto page " + IntegerText(go->GetPageNum()) + " type " + IntegerText(static_cast<int32_t>(go->Dest.Type));
    }
    case kXPLActionGotoR: {
        auto* remote = static_cast<CXPLGotoRActionOp*>(op);
        return "gotor file " + Quoted(remote->File) + " page " + IntegerText(remote->Dest.PageNum);
    }
    case kXPLActionLaunch:
        return "launch file " + Quoted(static_cast<CXPLLaunchActionOp*>(op)->File.Path);
    case kXPLActionURI:
        return "uri " + Quoted(static_cast<CXPLURIActionOp*>(op)->URI);
    case kXPLActionSound: {
        auto* sound = static_cast<CXPLSoundActionOp*>(op);
        return "sound unit " + IntegerText(sound->Sound) + (sound->GetSoundUnit() != nullptr ? " (found)" : " (missing)") +
               " volume " + IntegerText(sound->Volume) + " synchronous " + Bool(sound->Synchronous) + " repeat " +
               Bool(sound->Repeat);
    }
    case kXPLActionMovie: {
        auto* movie = static_cast<CXPLMovieActionOp*>(op);
        const int32_t which = movie->Operator;
        // Movie operators count from 0, so 2 prints "pause", while 7 falls outside the table and
        // prints "operator 7".
        return "movie unit " + IntegerText(movie->Movie) + " " +
               (which >= 0 && which <= 3 ? kMovieOps[which] : "operator " + IntegerText(which));
    }
    case kXPLActionSubmit: {
        auto* submit = static_cast<CXPLSubmitActionOp*>(op);
        const int32_t type = submit->Type;
        // Submit types count from 1, unlike the movie operators. Type 2 prints "mail"; type 0
        // prints "type 0", so the "?" entry merely fills index 0. The leading std::string makes
        // the whole chain a string concatenation.
        return std::string("submit ") + (type >= 1 && type <= 3 ? kSubmitTypes[type] : "type " + IntegerText(type)) +
               " to " + Quoted(submit->URI) + Fields(submit->Fields);
    }
    case kXPLActionReset:
        return "reset" + Fields(static_cast<CXPLResetActionOp*>(op)->Fields);
    case kXPLActionRunScript: {
        auto* script = static_cast<CXPLRunScriptActionOp*>(op);
        return "run-script unit " + IntegerText(script->Script) +
               (script->GetScriptUnit() != nullptr ? " (found)" : " (missing)") + " refresh " + Bool(script->Refresh);
    }
    case kXPLActionSet: {
        auto* set = static_cast<CXPLSetActionOp*>(op);
        std::string out = "set";
        for (uint32_t i = 0; i < set->GetAttributeCount(); ++i) {
            const XPLSETATTRIBUTEOP* record = set->GetAttributeOp(i);
            if (record == nullptr)
                continue;
            // A record named A with value 1 and references 7 and 9 adds ` A="1" on [7 9]`. Several
            // records follow one another on the same line.
            out += ' ' + Utf8(record->Name.GetBuffer()) + "=" + Quoted(record->Value) + " on [";
            // Without a reference list the brackets stay empty, so the record is still shown.
            if (record->RefIDs != nullptr) {
                for (size_t k = 0; k < record->RefIDs->size(); ++k)
                    out.append(k != 0 ? " " : "").append(IntegerText((*record->RefIDs)[k]));
            }
            out += "]";
        }
        return out;
    }
    case kXPLActionTimeLine: {
        auto* line = static_cast<CXPLTimeLineActionOp*>(op);
        const int32_t message = line->Message;
        return "time-line " + IntegerText(line->TimeLineRef) + " " +
               (message >= 0 && message <= 3 ? kMessages[message] : "message " + IntegerText(message));
    }
    default:
        // A type without a case above is reported by its number instead of being dropped.
        return "kind " + IntegerText(op->GetType());
    }
}

std::string DescribeTimeLine(CXPLTimeLine* line, const char* which)
{
    static const char* const kTriggers[] = {"none", "click", "sequence", "parallel"};
    static const char* const kOpKinds[] = {"simple", "set", "motion", "color"};
    // The count is the time line's own, so it includes animations that the loop below skips
    // because they are null.
    std::string out = std::string("time line ") + IntegerText(line->ID) + " (" + which + "): " +
                      IntegerText(line->GetAnimationCount()) + " animations\n";
    for (uint32_t a = 0; a < line->GetAnimationCount(); ++a) {
        CXPLAnimation* animation = line->GetAnimation(a);
        if (animation == nullptr)
            continue;
        const int32_t trigger = animation->Trigger;
        // Numbers come from the position in the time line, not from what was printed: if the
        // second of three animations is null, the text lists 1 and 3.
        out += "  animation " + IntegerText(a + 1) + " " +
               (trigger >= 0 && trigger <= 3 ? kTriggers[trigger] : "trigger " + IntegerText(trigger)) + " on [";
        for (uint32_t k = 0; k < animation->GetRefIDCount(); ++k)
            out.append(k != 0 ? " " : "").append(IntegerText(animation->GetRefID(k)));
        out += "]";
        for (uint32_t o = 0; o < animation->GetOperationCount(); ++o) {
            const int32_t kind = animation->GetOperation(o)->GetKind();
            // Operation kinds share the animation's line. Here an unknown kind gives only "?",
            // without its number.
            out += std::string(" ") + (kind >= 0 && kind <= 3 ? kOpKinds[kind] : "?");
        }
        out += "\n";
    }
    const uint32_t steps = line->GetStepCount();
    for (uint32_t s = 0; s < steps; ++s) {
        __XEK_TIMESTEP step;
        // The step is filled only when GetStep returns 0. A step that cannot be had is left out,
        // and the following ones keep their own numbers.
        if (line->GetStep(s, &step) != 0)
            continue;
        out += "  step " + IntegerText(s + 1) + " " + (step.ClickStarted != 0 ? "on click" : "by itself") +
               " duration " + TrimmedFixedText(step.Duration, 3) + (step.OpenEnd ? " open" : "") + "\n";
    }
    return out;
}

}  // namespace

std::string DescribePageActions(CXPLPage* page)
{
    std::string out;
    if (page == nullptr)
        return out;
    // Actions and the main time line are both optional; a page with neither, and without further
    // time lines, gives an empty string, just as a null page does.
    if (page->Actions != nullptr) {
        for (uint32_t a = 0; a < page->Actions->GetActionCount(); ++a) {
            CXPLAction* action = page->Actions->GetAction(a);
            const int32_t event = action->Event;
            // The bounds leave out the empty entry 0: event 3 prints "LMD", event 0 prints "event
            // 0" and event 25 prints "event 25".
            out += "action " + IntegerText(a + 1) + " " +
                   (event >= 1 && event <= 20 ? kEventWords[event] : "event " + IntegerText(event)) + "\n";
            for (uint32_t o = 0; o < action->GetOperationCount(); ++o)
                out += "  " + DescribeOperation(action->GetOperation(o)) + "\n";
        }
    }
    if (page->TimeLine != nullptr)
        out += DescribeTimeLine(page->TimeLine, "main");
    // The output order is fixed: actions, the main time line, then the further ones in index
    // order.
    for (uint32_t i = 0; i < page->GetTimeLineExCount(); ++i) {
        if (CXPLTimeLine* line = page->GetTimeLineEx(i))
            out += DescribeTimeLine(line, "further");
    }
    return out;
}

int DescribeDocumentPageActions(IXEKDoc* document, int32_t pageNumber, std::string* out, std::string* error)
{
    const auto fail = [error](int code, const std::string& message) {
        // The message is optional, but the code is returned either way, so callers may pass a null
        // `error`.
        if (error != nullptr)
            *error = message;
        return code;
    };
    if (document == nullptr || out == nullptr)
        return fail(5, "no document");
    // The signed test runs first; otherwise a negative number would turn into a huge unsigned one
    // in the cast. Page numbers start at 1, and the last page equals the page count.
    if (pageNumber < 1 || static_cast<uint32_t>(pageNumber) > document->GetPageCountValue())
        return fail(20421133, "the book has no page " + std::to_string(pageNumber));
    CXPLPage* page = document->LoadPage(static_cast<uint32_t>(pageNumber));
    if (page == nullptr)
        return fail(20421211, "page " + std::to_string(pageNumber) + " cannot be read");
    // The resources bind the sounds and scripts to their units.
    const int rc = page->Load(2);
    if (rc != 0) {
        // The page was lent by LoadPage, so it goes back on this path too. `out` has not been
        // touched at this point.
        document->ReleasePage(page);
        return fail(rc, "page " + std::to_string(pageNumber) + " cannot be loaded");
    }
    *out = DescribePageActions(page);
    // The text owns its characters, so the page can be given back as soon as it is built.
    document->ReleasePage(page);
    return 0;
}

int DescribeBookPageActions(const std::wstring& book, int32_t pageNumber, const std::wstring& password,
                            std::string* out, std::string* error)
{
    // Capturing by reference is sound because the callback runs before WithBookDocument returns.
    // If the book cannot be opened the callback does not run, and `out` keeps its old content.
    return WithBookDocument(book, password, error, [&](IXEKDoc* document) {
        return DescribeDocumentPageActions(document, pageNumber, out, error);
    });
}

}  // namespace lectrarender
