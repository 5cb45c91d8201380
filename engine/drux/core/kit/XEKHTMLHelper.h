// The HTML helper of the logical structure's HTML export: the export asks it
// for styling hooks (flags of its run table, class names for text runs,
// anchors of paragraphs) and lets it keep the stack of open paragraph and
// span tags, so that it never opens a paragraph inside an open paragraph or
// span. The kit's own helper (CXEKHTMLHelper, made by
// DruxKitCreateHTMLHelper) answers every styling hook with nothing.
//
// A helper lives for one export and is used by the export's thread only.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class IXEKDoc;

// What the export tells the helper about one text run when it asks for its
// class name.
struct XEK_HTMLRUNINFO {
    uint64_t Flags = 0;        // the run-table flags the helper gave
    int64_t PageRef = 0;       // the unit ID of the run's page
    int64_t FontID = 0;
    int64_t DrawParamID = 0;
    double Size = 0;           // font size in document units
    double Alpha = 1;
};

// One anchor of a paragraph: an identifier and the element offset it marks.
struct XEK_HTMLANCHOR {
    const wchar_t* ID = nullptr;
    int64_t Offset = 0;
};

// A picture the export rendered of a page object: its encoded file (type
// "jpg", the bytes from the C allocator, given back with free) and its size
// in pixels; Pixels may hold the 32-bit pixels instead, rows top down.
struct XEK_OBJECTIMAGE {
    wchar_t FileType[32] = {};
    uint64_t ByteCount = 0;
    uint8_t* Data = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t> Pixels;
};

class IXEKHTMLHelper {
public:
    // Flags stored with each text run of the export.
    virtual uint64_t GetRunFlags() = 0;
    // The scale of pictures the export renders (not used by the export).
    virtual double GetImageScale() = 0;
    // Stores a rendered picture under its number (not used by the export):
    // 0 when nothing was stored.
    virtual int32_t SaveImage(int32_t imageNumber, const uint8_t* data, uint64_t length) = 0;
    // The class name of a text run, or null; given back through
    // ReleaseClassName.
    virtual const wchar_t* GetClassName(const XEK_HTMLRUNINFO* run) = 0;
    virtual void ReleaseClassName(const wchar_t* name) = 0;
    // The anchors of a paragraph (*anchors null and *count 0 for none), given
    // back through ReleaseParagraphInfo: 0 or a code.
    virtual int32_t GetParagraphInfo(int64_t paragraph, XEK_HTMLANCHOR** anchors, uint32_t* count) = 0;
    virtual void ReleaseParagraphInfo(XEK_HTMLANCHOR* anchors, uint32_t count) = 0;
    // 1 when the tag is opened (pushed), 0 when refused; the export writes a
    // start tag, and later its end tag and PopTag, only after a 1.
    virtual int32_t PushTag(const wchar_t* tag) = 0;
    // Closes the innermost open tag; nothing on an empty stack.
    virtual void PopTag() = 0;
    // Keeps a picture of the export under its number (the unit or block
    // ID), with the ID of the object it shows and the page's reference, and
    // answers the path of the kept picture, or null; the path is given back
    // through ReleasePath.
    virtual const wchar_t* StoreImage(int64_t imageNumber, const XEK_OBJECTIMAGE* image, int64_t refID,
                                      int64_t pageRef)
    {
        return nullptr;
    }
    // The path of a media unit's data, kept for the export, or null.
    virtual const wchar_t* StoreMedia(int64_t unitID, int64_t refID, int64_t pageRef) { return nullptr; }
    virtual void ReleasePath(const wchar_t* path) {}
    virtual ~IXEKHTMLHelper() = default;
};

class CXEKHTMLHelper final : public IXEKHTMLHelper {
public:
    // Kept, not owned: the document must outlive the helper.
    explicit CXEKHTMLHelper(IXEKDoc* document) : Document(document) {}

    uint64_t GetRunFlags() override { return 0; }
    double GetImageScale() override { return 0; }
    int32_t SaveImage(int32_t, const uint8_t*, uint64_t) override { return 0; }
    const wchar_t* GetClassName(const XEK_HTMLRUNINFO*) override { return nullptr; }
    void ReleaseClassName(const wchar_t*) override {}
    int32_t GetParagraphInfo(int64_t paragraph, XEK_HTMLANCHOR** anchors, uint32_t* count) override;
    void ReleaseParagraphInfo(XEK_HTMLANCHOR*, uint32_t) override {}
    // Refuses "<p>" while the innermost open tag is "<p>" or "<span>"; any
    // other tag is pushed. A null tag is refused.
    int32_t PushTag(const wchar_t* tag) override;
    void PopTag() override;

    IXEKDoc* GetDocument() const { return Document; }
    // The open tags, outermost first.
    const std::vector<CUnicodeString>& GetTags() const { return Tags; }

private:
    IXEKDoc* Document;  // not owned
    std::vector<CUnicodeString> Tags;
};
