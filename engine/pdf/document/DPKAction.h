// The actions and destinations of the PDF kit as its callers see them: the
// action types, the fit kinds of a destination, the destination record and
// the target records an action fills (IDPKOutline::GetAction).
//
// Every file name, parameter string and URI in a target comes from the
// document, which anyone may have written: it is untrusted text. The kit
// never runs or opens anything. A reader that offers to follow a target
// opens only http, https and mailto addresses, through the platform's
// SystemOpener and after the user has confirmed; it never launches a file,
// never hands parameters to a shell, and reads a remote go-to's file only as
// a plain name inside the book's own folder.
#pragma once

#include <cstdint>

// What an action does (CDLAction::GetType).
enum : int32_t {
    kDPKActionUnknown = 0,
    kDPKActionGoTo = 1,
    kDPKActionGoToR = 2,
    kDPKActionLaunch = 3,
    kDPKActionURI = 4,
    kDPKActionNamed = 10,
};

// How a destination shows its page.
enum : int32_t {
    kDPKFitXYZ = 0,
    kDPKFit = 1,
    kDPKFitH = 2,
    kDPKFitV = 3,
    kDPKFitR = 4,
    kDPKFitB = 5,
    kDPKFitBH = 6,
    kDPKFitBV = 7,
};

// The lengths, in wide characters with the terminating zero, of the names
// and addresses in the target records.
constexpr int32_t kDPKTargetNameLength = 1024;
constexpr int32_t kDPKTargetURILength = 2048;

// An explicit destination as the document writes it: the page (an object
// or, with pageIsObject 0, a page index from 0), the fit and its numbers in
// the page's user space.
struct DPK_DEST {
    int32_t fit = kDPKFitXYZ;
    uint8_t pageIsObject = 0;
    // The page object's number (-1 for a page dictionary written in place),
    // or the page index.
    int32_t page = 0;
    int32_t generation = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;
    double zoom = 0;  // 0 when absent or null
    uint8_t hasLeft = 0;
    uint8_t hasTop = 0;
    uint8_t hasRight = 0;
    uint8_t hasBottom = 0;
    uint8_t valid = 0;
};

// Where a go-to leads: the page (from 1) and the destination's numbers
// moved into the page's visible area (rotated with the page).
struct DPK_GOTOTARGET {
    int32_t fit = kDPKFitXYZ;
    int64_t page = 0;
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    uint8_t hasLeft = 0;
    uint8_t hasTop = 0;
    uint8_t hasRight = 0;
    uint8_t hasBottom = 0;
    float zoom = 0;
};

// A go-to into another file: whether to show it in a new window, the file
// as the document names it (untrusted), and the destination there.
struct DPK_GOTORTARGET {
    uint8_t newWindow = 0;
    wchar_t fileName[kDPKTargetNameLength] = {};
    DPK_GOTOTARGET target;
};

// A launch: the file and its parameters as the document names them
// (untrusted; never run).
struct DPK_LAUNCHTARGET {
    int32_t reserved = 0;
    wchar_t fileName[kDPKTargetNameLength] = {};
    wchar_t parameters[kDPKTargetNameLength] = {};
};

// An address, joined with the document's URI base; both fields hold it
// (untrusted; never opened by the kit).
struct DPK_URITARGET {
    wchar_t uri[kDPKTargetURILength] = {};
    wchar_t address[kDPKTargetURILength] = {};
};
