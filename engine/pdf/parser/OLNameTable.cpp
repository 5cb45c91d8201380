/*
 * Turns name text into a pointer that stands for it, so that later comparisons need no string
 * compare. Lookups try the constant array by bisection first and only then the table's own set,
 * which keeps well-known text out of the set. Intern adds a missing name as a heap copy, while
 * Find leaves the table unchanged. Constant names stay valid for the whole process, but a copied
 * name lives only as long as its table, so whoever keeps such a pointer must also keep a reference
 * on the table. The set and the count have no lock here.
 */
#include "pdf/parser/OLNameTable.h"

#include <cstdlib>

namespace {

// The well-known names, sorted by byte-wise comparison (interning bisects
// them). "NewParagragh", "Paragragh", "Wmode", "Xstep", "Ystep" and "Smask"
// are spellings found in real files and have entries of their own beside
// "WMode", "XStep", "YStep" and "SMask".
const char* const kWellKnownNames[] = {
    "A", "A85", "AIS", "ALaw", "AP", "AS", "ASCII85Decode", "AcroForm", "Alternate", "Annot",
    "Annots", "Approved", "AsIs", "Ascent", "Aspect", "Author", "B", "BBox", "BC", "BE", "BM",
    "BPC", "BS", "Background", "Base", "BaseEncoding", "BaseFont", "BitsPerComponent",
    "BitsPerCoordinate", "BitsPerFlag", "BitsPerSample", "BlackIs1", "BlackPoint", "Border",
    "Bounds", "BoxColorInfo", "Btn", "Butt", "C", "C0", "C1", "CA", "CF", "CFM", "CIDFontType0",
    "CIDFontType0C", "CIDFontType2", "CIDSystemInfo", "CIDToGIDMap", "CL", "CMYK", "CMapName",
    "CS", "CalGray", "CalRGB", "CapHeight", "Caret", "Catalog", "Category", "Ch", "CharProcs",
    "CheckSum", "Circle", "ClosedArrow", "ColorSpace", "Colors", "Columns", "Comment",
    "Components", "Confidential", "Contents", "Coords", "Count", "CreationDate", "Creator",
    "CryptFilterDecodeParms", "D", "DA", "DCT", "DCTDecode", "DP", "DW", "DW2", "Decode",
    "DecodeParms", "Departmental", "DescendantFonts", "Descent", "Dest", "Dests", "DeviceCMYK",
    "DeviceGray", "DeviceN", "DeviceRGB", "Diamond", "Differences", "Domain", "Draft", "E", "EF",
    "EarlyChange", "Encode", "EncodedByteAlign", "Encoding", "Encrypt", "EncryptMetadata",
    "EncryptType", "EndOfBlock", "EndOfLine", "Event", "Experimental", "Expired", "ExtGState",
    "Extend", "F", "FS", "FT", "Ff", "Fields", "FileAttachment", "Filter", "Final", "First",
    "FirstChar", "Fit", "FitB", "FitBH", "FitBV", "FitH", "FitR", "FitV", "FixedPrint", "Flags",
    "FlateDecode", "Font", "FontBBox", "FontDescriptor", "FontFamily", "FontFile", "FontFile2",
    "FontFile3", "FontMatrix", "FontName", "ForComment", "ForPublicRelease", "Form", "FormType",
    "FreeText", "Function", "FunctionType", "Functions", "G", "Gamma", "GoTo", "GoToR", "Graph",
    "Group", "H", "Height", "Help", "Highlight", "I", "IC", "ICCBased", "ID", "IM", "IRT", "IT",
    "Identity", "Image", "ImageMask", "Index", "Indexed", "Info", "Ink", "InkList", "Insert",
    "ItalicAngle", "JBIG2Globals", "K", "Key", "Keywords", "Kids", "L", "LE", "Lab", "LastChar",
    "LastModified", "Launch", "Length", "Limits", "Line", "Linearized", "Link", "M", "MMType1",
    "MacExpertEncoding", "MacRomanEncoding", "Mask", "Matrix", "Metadata", "Mic", "MissingWidth",
    "ModDate", "Movie", "Multiply", "N", "NM", "Name", "Named", "Names", "NewParagragh",
    "NewWindow", "Next", "None", "Normal", "NotApproved", "NotForPublicRelease", "Note", "O",
    "OC", "OCG", "OCGs", "OCMD", "OCProperties", "OE", "OFF", "ObjStm", "Open", "OpenArrow",
    "Order", "Ordering", "OrvelGS", "OrvelWaterMark", "Outlines", "P", "PDF", "Page", "Pages",
    "PaintType", "Paperclip", "Paragragh", "Params", "Parent", "Pattern", "PatternType",
    "PieceInfo", "PolyLine", "Polygon", "Popup", "Poster", "Predictor", "Prev", "ProcSet",
    "Producer", "Properties", "PushPin", "Q", "QuadPoints", "R", "RC", "RClosedArrow", "RD",
    "RGB", "ROpenArrow", "RT", "Range", "Raw", "Rect", "Registry", "Resources", "Root", "Rotate",
    "Rows", "S", "SMask", "Screen", "Separation", "SeparationInfo", "Shading", "ShadingType",
    "Sig", "Signed", "Size", "Slash", "Smask", "Sold", "Sound", "Speaker", "Square", "Squiggly",
    "Stamp", "Standard", "StandardEncoding", "State", "StateModel", "StemV", "StmF", "StrF",
    "StrikeOut", "Subject", "Subtype", "Supplement", "Sy", "T", "TK", "TR", "Tag", "Text",
    "TilingType", "Title", "ToUnicode", "TopSecret", "TrueType", "Tx", "Type", "Type0", "Type1",
    "Type1C", "Type3", "U", "UE", "UF", "URI", "Underline", "Usage", "UseCMap", "UserUnit", "V",
    "VE", "Vertices", "View", "ViewState", "W", "W2", "WMode", "Watermark", "WhitePoint",
    "Widget", "Width", "Widths", "Win", "WinAnsiEncoding", "Wmode", "XHeight", "XObject", "XRef",
    "XRefStm", "XStep", "XYZ", "Xstep", "YStep", "Ystep", "ca", "muLaw",
};

// The count comes from the array itself, so the bisection bound follows any added or removed
// entry.
constexpr size_t kWellKnownCount = sizeof kWellKnownNames / sizeof kWellKnownNames[0];
// Stops the build when the number of entries changes, which also catches a lost comma, since two
// adjacent literals would silently join into one name. It does not check the sort order, which has
// to be kept by hand.
static_assert(kWellKnownCount == 355, "the well-known name array has 355 entries");

// One array with one address, so a caller can recognise the answer for a null text, a miss in Find
// or a failed copy by comparing pointers with EmptyName.
const char kEmptyName[] = "";

}  // namespace

// The destructor is private, so a table can only live on the heap and ends through Release.
COLNameTable* COLNameTable::Create() { return new COLNameTable(); }

COLNameTable::~COLNameTable()
{
    // The copies came from malloc, hence free. The set still holds the dead pointers after this
    // loop, which is harmless because destroying a set does not call its comparison.
    for (const char* name : m_names)
        std::free(const_cast<char*>(name));
}

void COLNameTable::Release()
{
    // No member may be touched after the delete, as the table is gone by then.
    if (--m_refCount <= 0)
        delete this;
}

const char* COLNameTable::FindWellKnown(const char* text)
{
    if (!text)
        return nullptr;
    size_t low = 0;
    size_t high = kWellKnownCount;
    // The candidates are the half-open range from low up to but not including high. With 355
    // entries at most 9 comparisons are needed: for "0", which sorts before "A", middle takes the
    // values 177, 88, 44, 22, 11, 5, 2, 1 and 0, then the range is empty.
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = std::strcmp(text, kWellKnownNames[middle]);
        // Returns the array's pointer and not the caller's, since the pointer is the identity of
        // the name.
        if (order == 0)
            return kWellKnownNames[middle];
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return nullptr;
}

const char* const* COLNameTable::GetWellKnownNames(size_t* count)
{
    // The count may be skipped by passing null, but the array has no null entry at its end, so a
    // caller that walks it needs the count.
    if (count)
        *count = kWellKnownCount;
    return kWellKnownNames;
}

const char* COLNameTable::EmptyName() { return kEmptyName; }

const char* COLNameTable::Find(const char* text) const
{
    if (!text)
        return kEmptyName;
    if (const char* wellKnown = FindWellKnown(text))
        return wellKnown;
    // The set orders by content through ByteLess, so a pointer from anywhere finds an equal copy.
    auto it = m_names.find(text);
    return it == m_names.end() ? kEmptyName : *it;
}

const char* COLNameTable::Intern(const char* text)
{
    if (!text)
        return kEmptyName;
    if (const char* wellKnown = FindWellKnown(text))
        return wellKnown;
    auto it = m_names.find(text);
    if (it != m_names.end())
        return *it;
    // Reached only for text that is neither well known nor in the set, so the insertion below
    // cannot meet a duplicate and the new copy always gets an owner.
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy)
        return kEmptyName;
    // The extra byte carries the terminating zero, which strcmp in the set relies on.
    std::memcpy(copy, text, length + 1);
    m_names.insert(copy);
    return copy;
}
