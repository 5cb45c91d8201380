/*
 * Manages the memory of optional style values, where a null pointer means not set and a set
 * pointer is owned. Small templates free, forget, test, copy or default the pointers, and the
 * records' methods apply them to their members. Nested records are copied through their own
 * Assign, so copying a block reaches down to the padding of its container and the image of its
 * background. A new owned member normally belongs in the destructor, Clear, IsEmpty and Assign
 * alike, or it may leak, be freed twice or get lost in a copy.
 */
#include "drux/text/XPLStyleRecords.h"

#include "drux/core/XPLContainerFile.h"

namespace {

// Deletes what each pointer holds, in the order given, and nulls it.
template <typename... T>
void Free(T*&... values)
{
    ((delete values, values = nullptr), ...);
}

// Nulls each pointer without deleting anything.
template <typename... T>
void Forget(T*&... values)
{
    ((values = nullptr), ...);
}

template <typename... T>
bool NoneSet(const T*... values)
{
    // Only the pointers are tested, so a width set to 0.0 counts as set.
    return ((values == nullptr) && ...);
}

// A value: its copy, or nothing.
template <typename T>
void CopyStyleValue(T*& target, const T* source)
{
    // Equal pointers mean the same object or two nulls; going on would delete the source before it
    // is copied.
    if (target == source)
        return;
    delete target;
    target = source != nullptr ? new T(*source) : nullptr;
}

// A record: its deep copy, or nothing.
template <typename T>
void CopyStyleRecord(T*& target, const T* source)
{
    if (target == source)
        return;
    delete target;
    target = nullptr;
    if (source != nullptr) {
        // Records cannot be copy-constructed, so a new one is made and filled by Assign. A source
        // record with nothing set still gives a record, not null.
        target = new T();
        target->Assign(*source);
    }
}

// A new file of the same path, owner and document context; replacement
// bytes or a replacement file go with it, held by an editor of its own
// that sends no notices.
CXPLContainerFile* CopyStyleImageFile(const CXPLContainerFile& source)
{
    auto* copy = new CXPLContainerFile();
    copy->Path = source.Path;
    copy->Owner = source.Owner;
    copy->Context = source.Context;
    const auto* sourceEditor = static_cast<const CXPLContainerFileEditor*>(source.Editor);
    // An editor is made only for a modified source; otherwise the path, owner and context are the
    // whole copy.
    if (sourceEditor != nullptr && sourceEditor->IsModified()) {
        auto* editor = new CXPLContainerFileEditor(copy);
        copy->Editor = editor;
        editor->SourceFile = sourceEditor->SourceFile;
        editor->SourceData = sourceEditor->SourceData;
        editor->Guard.Modified = true;
    }
    return copy;
}

template <typename T>
bool RecordEmpty(const T* record)
{
    return record == nullptr || record->IsEmpty();
}

template <typename T>
void MakeDefault(T*& value, T fallback)
{
    if (value == nullptr)
        value = new T(fallback);
}

}  // namespace

__DK_COLOR XPLDefaultStyleColor()
{
    __DK_COLOR color;
    DKColorSetRGB(0, 0, 0, color, 8);
    // Alpha 0xFF over zero red, green and blue. It is set last, so it stands whatever the call
    // above left in argb.
    color.argb = 0xFF000000u;
    return color;
}

__XPL_TEXTCOLOR::~__XPL_TEXTCOLOR()
{
    Free(Text, Value);
}

__XPL_STYLELINESTYLE::~__XPL_STYLELINESTYLE()
{
    Free(LineWidth, Color, Type);
}

void __XPL_STYLELINESTYLE::Clear()
{
    // The record no longer deletes these values after this, so another owner must already hold the
    // pointers.
    Forget(LineWidth, Color, Type);
}

bool __XPL_STYLELINESTYLE::IsEmpty() const
{
    return NoneSet(LineWidth, Color, Type);
}

void __XPL_STYLELINESTYLE::Assign(const __XPL_STYLELINESTYLE& other)
{
    if (this == &other)
        return;
    CopyStyleValue(LineWidth, other.LineWidth);
    CopyStyleValue(Color, other.Color);
    CopyStyleValue(Type, other.Type);
}

void __XPL_STYLELINESTYLE::FillDefaults()
{
    // Called on a border, this fills the inherited line alone; the four sides stay as they are.
    MakeDefault(LineWidth, 1.0);
    MakeDefault(Color, XPLDefaultStyleColor());
    MakeDefault(Type, DK_DASHSTYLE_TYPE(1));
}

__XPL_STYLEBORDER::~__XPL_STYLEBORDER()
{
    Free(Left, Right, Top, Bottom);
}

void __XPL_STYLEBORDER::Clear()
{
    // The line the border inherits is forgotten too, or the destructor
    // would still free it.
    __XPL_STYLELINESTYLE::Clear();
    Forget(Left, Right, Top, Bottom);
}

bool __XPL_STYLEBORDER::IsEmpty() const
{
    // Sides are tested by pointer, not by content: a border holding a Left with nothing set is not
    // empty, and then neither is the block that holds the border.
    return __XPL_STYLELINESTYLE::IsEmpty() && NoneSet(Left, Right, Top, Bottom);
}

void __XPL_STYLEBORDER::Assign(const __XPL_STYLEBORDER& other)
{
    if (this == &other)
        return;
    __XPL_STYLELINESTYLE::Assign(other);
    CopyStyleRecord(Left, other.Left);
    CopyStyleRecord(Right, other.Right);
    CopyStyleRecord(Top, other.Top);
    CopyStyleRecord(Bottom, other.Bottom);
}

__XPL_EDGEDISTANCE::~__XPL_EDGEDISTANCE()
{
    Free(Left, Right, Top, Bottom);
}

void __XPL_EDGEDISTANCE::Clear()
{
    Forget(Left, Right, Top, Bottom);
}

bool __XPL_EDGEDISTANCE::IsEmpty() const
{
    return NoneSet(Left, Right, Top, Bottom);
}

void __XPL_EDGEDISTANCE::Assign(const __XPL_EDGEDISTANCE& other)
{
    if (this == &other)
        return;
    CopyStyleValue(Left, other.Left);
    CopyStyleValue(Right, other.Right);
    CopyStyleValue(Top, other.Top);
    CopyStyleValue(Bottom, other.Bottom);
}

void __XPL_EDGEDISTANCE::FillDefaults()
{
    MakeDefault(Left, 0.0);
    MakeDefault(Right, 0.0);
    MakeDefault(Top, 0.0);
    MakeDefault(Bottom, 0.0);
}

__XPL_PIECESTYLEBACKGROUND::~__XPL_PIECESTYLEBACKGROUND()
{
    Free(BgColor, BgImage);
}

void __XPL_PIECESTYLEBACKGROUND::Clear()
{
    Forget(BgColor, BgImage);
}

bool __XPL_PIECESTYLEBACKGROUND::IsEmpty() const
{
    return NoneSet(BgColor, BgImage);
}

void __XPL_PIECESTYLEBACKGROUND::Assign(const __XPL_PIECESTYLEBACKGROUND& other)
{
    // The image needs this test: assigning a record to itself would otherwise delete BgImage
    // before it could be copied.
    if (this == &other)
        return;
    CopyStyleValue(BgColor, other.BgColor);
    delete BgImage;
    BgImage = nullptr;
    if (other.BgImage != nullptr)
        BgImage = CopyStyleImageFile(*other.BgImage);
}

__XPL_PIECESTYLETEXT::~__XPL_PIECESTYLETEXT()
{
    Free(ColorData, Color, Align, Indent, LineGap, ParaSpacing);
}

void __XPL_PIECESTYLETEXT::Clear()
{
    Forget(ColorData, Color, Align, Indent, LineGap, ParaSpacing);
}

bool __XPL_PIECESTYLETEXT::IsEmpty() const
{
    return NoneSet(Color, Align, Indent, LineGap, ParaSpacing);
}

void __XPL_PIECESTYLETEXT::Assign(const __XPL_PIECESTYLETEXT& other)
{
    if (this == &other)
        return;
    // The target's own ColorData stays as it was; only the values below are replaced.
    CopyStyleValue(Color, other.Color);
    CopyStyleValue(Align, other.Align);
    CopyStyleValue(Indent, other.Indent);
    CopyStyleValue(LineGap, other.LineGap);
    CopyStyleValue(ParaSpacing, other.ParaSpacing);
}

void __XPL_PIECESTYLETEXT::FillDefaults()
{
    // Values already set are kept: an Indent of 0.0 stays 0.0, and only a null Indent becomes 2.0.
    MakeDefault(Color, XPLDefaultStyleColor());
    MakeDefault(Align, XEK_PIECESTYLE_TEXTALIGN(0));
    MakeDefault(Indent, 2.0);
    MakeDefault(LineGap, 1.0);
    MakeDefault(ParaSpacing, 0.0);
}

__XPL_STYLECONTAINER::~__XPL_STYLECONTAINER()
{
    Free(HAlign, VAlign, Padding);
}

void __XPL_STYLECONTAINER::Clear()
{
    Forget(HAlign, VAlign, Padding);
}

bool __XPL_STYLECONTAINER::IsEmpty() const
{
    return NoneSet(HAlign, VAlign) && RecordEmpty(Padding);
}

void __XPL_STYLECONTAINER::Assign(const __XPL_STYLECONTAINER& other)
{
    if (this == &other)
        return;
    CopyStyleValue(HAlign, other.HAlign);
    CopyStyleValue(VAlign, other.VAlign);
    CopyStyleRecord(Padding, other.Padding);
}

__XPL_STYLEBLOCK::~__XPL_STYLEBLOCK()
{
    Free(WidthOp, HeightOp, VAlignInline, Background, Border, Margin, Container);
}

void __XPL_STYLEBLOCK::Clear()
{
    Forget(WidthOp, HeightOp, VAlignInline, Background, Border, Margin, Container);
}

bool __XPL_STYLEBLOCK::IsEmpty() const
{
    // Emptiness is judged through the nesting: a block that holds only a Container, which holds
    // only a Padding with no side set, is empty.
    return NoneSet(WidthOp, HeightOp, VAlignInline) && RecordEmpty(Background) && RecordEmpty(Border) &&
           RecordEmpty(Margin) && RecordEmpty(Container);
}

void __XPL_STYLEBLOCK::Assign(const __XPL_STYLEBLOCK& other)
{
    if (this == &other)
        return;
    CopyStyleValue(WidthOp, other.WidthOp);
    CopyStyleValue(HeightOp, other.HeightOp);
    CopyStyleValue(VAlignInline, other.VAlignInline);
    // The target's old records are deleted and replaced, not refilled, so pointers into them are
    // invalid after this.
    CopyStyleRecord(Background, other.Background);
    CopyStyleRecord(Border, other.Border);
    CopyStyleRecord(Margin, other.Margin);
    CopyStyleRecord(Container, other.Container);
}
