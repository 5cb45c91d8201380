// druxgen: writes small DRUX books from a compact description, for tests
// and fuzz seeds. The books are XDA packages made by the project's own
// container, with text XML parts written by the project's own XML writer:
// the main entry with one body per document (document information with
// creator, modifier, custom items and cover; an optional security part
// path), a document part per document (common data with template pages,
// the page tree with its sections, outlines, actions and extension parts),
// page parts (area, resources, layers with nested page blocks and page
// objects with clips, actions, time lines), and any extra parts the
// description names.
//
// The writer follows the format's description, not the engine's model
// writers, so that a reader test checks the model against an independent
// writer. The same book is written with text XML parts or, on request, with
// binary XML parts and the binary schema they were encoded with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace druxgen {

using Bytes = std::vector<uint8_t>;

struct Creator {
    std::wstring Name, Date, Version, ID;  // "Creator", "CreationDate", "Version", "CreatorID"
};

struct ExtPart {
    std::wstring PartID, Name, Version, Author, Company;
    std::wstring DataPath;  // the "Data" text; relative paths are under the document's folder
    Bytes Data;             // written at the data path unless empty
};

// An element written as it stands, for the parts of a book whose content
// varies freely (actions and their operations, time lines and animations,
// units). A child named "#text" is character data among its siblings.
struct Element {
    std::wstring Name;
    std::vector<std::pair<std::wstring, std::wstring>> Attributes;
    std::wstring Text;
    std::vector<Element> Children;
};

// A node of the page tree: a page ("Page" with its ID and part) or a page
// set ("PageSet" with its Count, its Template list and its children). A set
// whose Count is empty states the number of pages below it.
struct PageNode {
    bool Set = false;
    std::wstring ID, BaseLoc;
    std::wstring Count, Template;
    std::vector<PageNode> Children;
};

struct PageSection {
    std::wstring Title, PageSeqBegin, PageSeqEnd;
    std::wstring PageNumBegin, NumberStyle, Prefix, Suffix;  // empty: left out
};

struct TemplatePage {
    std::wstring ID, BaseLoc, Name, ZOrderType;  // empty Name and ZOrderType: left out
};

struct OutlineEntry {
    std::wstring Title;
    bool HasTitle = true;  // false leaves the attribute out
    std::wstring Expanded, Count, TextStyle, TextColor;  // empty: left out
    std::vector<Element> Actions;  // "Action" elements
    std::vector<OutlineEntry> Children;
};

// The four boxes of a page area ("x y width height"); empty: left out.
struct PageArea {
    std::wstring PhysicalBox = L"0 0 210 297";
    std::wstring ApplicationBox = L"0 0 210 297";
    std::wstring ContentBox = L"0 0 210 297";
    std::wstring BleedBox;
};

struct ClipArea {
    std::wstring CTM, DrawParam, PageObject;  // empty: left out
};

struct PageObject {
    std::wstring ID, BaseRef, CTM, Boundary, DrawParam, AnchorName;  // empty: left out
    std::vector<std::vector<ClipArea>> Clips;  // one "Clips" element each
};

struct BlockItem;

struct PageBlock {
    std::wstring ID, Boundary, Flag, Layout, AnchorName;  // empty (but ID): left out
    std::vector<std::wstring> CustomTags;  // the IDs of "CustomTag" elements
    std::vector<BlockItem> Items;          // page objects and nested blocks in order
};

struct BlockItem {
    bool IsBlock = false;
    PageObject Object;
    PageBlock Block;
};

struct Layer {
    std::wstring Type, DrawParam, Layout;  // empty: left out
    std::vector<std::wstring> CustomTags;
    std::vector<PageBlock> Blocks;
};

// A page part.
struct Page {
    std::wstring Path;  // relative paths are under the package root
    std::wstring Template;  // empty: left out
    bool HasArea = false;
    PageArea Area;
    std::vector<std::wstring> PageRes;
    bool HasContent = true;
    std::vector<std::wstring> ContentTags;  // "CustomTag" elements directly in "Content"
    std::vector<Layer> Layers;
    std::wstring HighlightMode;  // of the page's actions; empty: left out
    std::vector<Element> Actions;    // "Action" elements; none: no "Actions"
    std::vector<Element> TimeLines;  // "TimeLine" and "TimeLineEx" elements
};

// A form of a forms part: "Form" with its ID and name, and the paths of its
// data schema, default data and data parts (relative to the forms part;
// empty: left out).
struct FormSpec {
    std::wstring ID, Name, DefaultFormData, FormData, DataSchema;
};
// A form data part, its path relative to the forms part's folder.
struct FormDataPart {
    std::wstring Path;
    Bytes Data;
};

struct Document {
    std::wstring DocRoot;  // empty: "Doc_<n>/Document.xml"
    // DocID: empty writes 31 zeros and the document's number, "-" leaves
    // the element out.
    std::wstring DocID, Title, Author, Subject, Keywords, ModDate, DocType, Metadata;
    bool HasCreator = false;
    Creator CreatorInfo;
    bool HasModifier = false;
    Creator ModifierInfo;  // "Modifier", "ModDate", "Version", "ModifierID"
    std::vector<std::pair<std::wstring, std::wstring>> Custom;
    std::wstring Cover;  // the "Cover" text; its bytes are written when CoverData is not empty
    Bytes CoverData;
    std::wstring SecurityPath;  // "SecDescription"; empty: none
    std::wstring StructureRoot;  // "StructureRoot" of the document part; empty: none
    std::vector<ExtPart> Extensions;

    // The document part; empty texts are left out.
    std::wstring DefaultUnit;
    std::wstring MaxUnitID = L"0";
    PageArea Area;
    std::vector<std::wstring> PublicRes;
    std::vector<TemplatePage> TemplatePages;
    std::wstring DefaultCS;
    bool HasSections = false;
    std::vector<PageSection> Sections;
    PageNode Pages{true, {}, {}, L"0", {}, {}};  // the top page set
    std::vector<OutlineEntry> Outlines;  // none: no "Outlines"
    std::wstring Forms, CustomTags;
    // The forms part at Forms (relative to the document's folder), written
    // when it holds forms or styles, and its data parts (relative to its
    // folder).
    std::vector<FormSpec> FormList;
    std::vector<Element> ControlStyles;
    std::vector<FormDataPart> FormDataParts;
    std::wstring HighlightMode;
    std::vector<Element> Actions;  // "Action" elements; none: no "Actions"
};

// The pieces of forms (DruxGenForms.cpp), each an element as the format
// describes it; empty attributes are left out. A "Forms" root of the forms
// and the control styles (after the forms).
Element FormsElement(const std::vector<FormSpec>& forms, const std::vector<Element>& styles);
// A border of a control or style: "Appearance", "LineWidth", "Color",
// "Type", and side elements ("Top", "Bottom", "Left", "Right") with their
// attributes.
Element FormBorderElement(const std::wstring& name, const std::wstring& appearance, const std::wstring& lineWidth,
                          const std::wstring& color, const std::wstring& type = L"",
                          const std::vector<std::pair<std::wstring, std::wstring>>& sides = {});
// A background: a "Color" with its Value (and Index), an "Image" and a
// "Shading" unit ID.
Element FormBackgroundElement(const std::wstring& name, const std::wstring& color, const std::wstring& image = L"",
                              const std::wstring& shading = L"", const std::wstring& index = L"");
// A text style: "HAlign", "VAlign", "Font", "Size", "Color".
Element FormTextStyleElement(const std::wstring& name, const std::wstring& hAlign, const std::wstring& vAlign,
                             const std::wstring& font, const std::wstring& size, const std::wstring& color);
// A "ControlStyle" with its five parts: raised borders of the colour, the
// background colour (none when empty) on both boxes, and the text style.
Element ControlStyleElement(const std::wstring& name, const std::wstring& borderColor,
                            const std::wstring& backgroundColor, const std::wstring& font, const std::wstring& size);

// A "Controls" collection of one control of every kind (IDs from `first`,
// caption references included), each with a caption that shows the text
// unit `textID`, a border and a background, bound (all but the button) to
// the form `form` at "/data/<kind>": a button, an image field, a check box,
// a radio group of the values a, b and b, a text field with a text style,
// a rich text field, a drop-down list of the items A (a), B1 (b) and B2 (b)
// and a list box whose three items have no values.
Element FormControls(int64_t first, const std::wstring& textID, const std::wstring& form);

// A PNG file of 8-bit RGB pixels (rows top to bottom, 3 bytes a pixel).
Bytes RgbPng(uint32_t width, uint32_t height, const Bytes& rgb);

// A resource part: "Res" with its base location and its unit collections,
// each an element tree written as it stands.
struct ResourcePart {
    std::wstring Path;     // relative paths are under the package root
    std::wstring BaseLoc = L".";
    std::vector<Element> Collections;
};

// The collections of a resource part that holds a unit of every kind, with
// the IDs first, first + 1, ... in document order: an RGB colour space, a
// draw parameter filling red, an embedded font cluster and a font, a text, a path, an image
// file cluster and an image, the three shadings, a pattern, an audio and a
// video, a table, two composite units (the second with "OwnRes" as its own
// resource part when that is not empty), the form controls, a function
// and a script. The data files they name are not written.
std::vector<Element> EveryUnitKind(int64_t first, const std::wstring& ownRes);

// A function unit: "Function" with its ID and name, "InOutArgs" and
// "LocalVars" when not empty, one "Expression" per text (each a bracketed
// list in the expression language, written as it stands).
Element FunctionElement(const std::wstring& id, const std::wstring& name, const std::wstring& args,
                        const std::wstring& locals, const std::vector<std::wstring>& expressions);

// A composite unit: its size, the function applied per pixel (a function
// unit's ID; empty: none), its soft mask (an image unit's ID, else an
// alpha array when AlphaBits is not empty; "Width" and "Height" of the
// array are left out when empty) and the page objects of its content, in
// one body layer's page block.
struct CompositeUnit {
    std::wstring ID, Width, Height;
    std::wstring Function;
    std::wstring MaskImage;
    std::wstring AlphaWidth, AlphaHeight, AlphaBits, AlphaData;
    std::wstring BlockID;  // empty: the unit's ID + 1
    std::vector<PageObject> Objects;
};
Element CompositeElement(const CompositeUnit& unit);

// A shading: "AxialShd" (kind 0), "RadialShd" (1) or "TriShd" (2) with its
// colour space and function (empty: left out), and what its kind has.
// Colours are texts of the format ("[R #FF #0 #0]"). Empty attributes are
// left out.
struct ShadingStop {
    std::wstring Position, Color;
};
struct ShadingEllipse {
    std::wstring Center, Radius, Color, Extend;
};
struct ShadingUnit {
    int Kind = 0;
    std::wstring ID, ColorSpace, Function;
    std::wstring MapType, MapUnit;                            // axial and radial
    std::wstring Extend, StartPoint, EndPoint, StartColor, EndColor;  // axial
    std::wstring Eccentricity, Angle;                         // radial
    std::vector<ShadingEllipse> Ellipses;                     // radial
    std::vector<std::pair<std::wstring, std::wstring>> Points;  // triangle: position and colour
    std::vector<ShadingStop> Stops;                           // axial and radial
};
Element ShadingElement(const ShadingUnit& unit);
// A colour stop ("SamplePoint") as the shadings hold them.
Element SamplePointElement(const ShadingStop& stop);

// A pattern: its size, the cell's size, the steps, origin and reflect
// method (empty: left out), and the page objects of its cell, in one body
// layer's page block (BlockID, empty: the unit's ID + 1).
struct PatternUnit {
    std::wstring ID, Width, Height, CellWidth, CellHeight;
    std::wstring XStep, YStep, ViewportOrg, ReflectMethod;
    std::wstring BlockID;
    std::vector<PageObject> Objects;
};
Element PatternElement(const PatternUnit& unit);

// The elements of actions, for the owners' Actions lists (outline entries,
// pages, the document, units written as XML). Attribute lists are written
// in the order given.
using Attributes = std::vector<std::pair<std::wstring, std::wstring>>;
// "Action" with its "Event", a "Region" holding the areas when there are
// any, then the operations.
Element ActionElement(const std::wstring& event, const std::vector<Element>& areas,
                      const std::vector<Element>& operations);
// "Area" with its "Start" point ("x y") and segments: "L x y" (a line),
// "Q x1 y1 x2 y2", "C x1 y1 x2 y2 x3 y3", "A rx ry angle large sweep x y"
// (large and sweep as true or false). False for a segment it cannot read.
bool AreaElement(const std::wstring& start, const std::vector<std::wstring>& segments, Element& out);
// "Goto" with its "Dest" attributes.
Element GotoElement(const Attributes& dest);
// "GotoR" with "NewWindow" (empty: left out), "File" and its "Dest".
Element GotoRElement(const std::wstring& file, const std::wstring& newWindow, const Attributes& dest);
// "Launch" with "OSType" (empty: left out), "File" and "Parameters" (empty:
// left out). The launched file's bytes, when a book embeds them, are a
// part of the book at that path.
Element LaunchElement(const std::wstring& osType, const std::wstring& file, const std::wstring& parameters);
// "URI" with its address and base (empty: left out).
Element URIElement(const std::wstring& uri, const std::wstring& base);
// "Sound" with "Volume", "Synchronous" and "Repeat" (empty: left out) and
// the audio unit's ID.
Element SoundElement(const std::wstring& volume, const std::wstring& synchronous, const std::wstring& repeat,
                     const std::wstring& soundID);
// "Movie" with the video unit's ID and "Operator" (empty: left out).
Element MovieElement(const std::wstring& movieID, const std::wstring& op);
// "Submit" with its "Type", "URI" and one "Fields" per field entry.
Element SubmitElement(const std::wstring& type, const std::wstring& uri, const std::vector<std::wstring>& fields);
// "Reset" with one "Fields" per field entry.
Element ResetElement(const std::vector<std::wstring>& fields);
// "RunScript" with "Refresh" (empty: left out) and the script unit's ID.
Element RunScriptElement(const std::wstring& refresh, const std::wstring& scriptID);
// One attribute assignment of a "Set": the attribute's name, the value and
// the graphic references' IDs as written ("[1 2]").
struct SetRecord {
    std::wstring Name, Value, RefIDs;
};
Element SetElement(const std::vector<SetRecord>& records);
// "TimeLine" (the operation) with "TimeLineRef" and "Message" (empty: left
// out).
Element TimeLineOpElement(const std::wstring& timeLineRef, const std::wstring& message);

// ---- Time lines of a page -------------------------------------------------------

// An operation of an animation: "SimpleAnimation", "SetAnimation",
// "MotionAnimation" or "ColorAnimation" with its attributes in order.
Element AnimationOpElement(const std::wstring& name, const Attributes& attributes);
// "Animation" with its "RefIDList" ("[1 2]"), "Trigger" and operations.
Element AnimationElement(const std::wstring& refIDList, const std::wstring& trigger,
                         const std::vector<Element>& operations);
// A page's "TimeLine" (main) or "TimeLineEx" with its "ID" and animations.
Element TimeLineElement(bool main, const std::wstring& id, const std::vector<Element>& animations);

// ---- Units written as element trees (for "resunit" and the collections) ----

// The content of a layer as an element ("Layer" with its type, drawing
// parameter, layout, custom tags and page blocks), for the contents of
// units that hold layers (tables, composite units).
Element LayerElement(const Layer& layer);

// A run of a text unit: its position and its text; kernings (in
// thousandths of the size) go before the characters at their index.
struct TextRun {
    std::wstring X, Y, Text;
    std::wstring CharSpace;  // empty: left out
    std::vector<std::pair<size_t, int>> Kernings;
};
// "Text" with its font, size and runs; a reading direction other than "0"
// (or empty) is written as "ReadDirection". Bold set by overprinting is two
// units (or two runs) at nearly one place; a word broken at a line end is a
// run ending in "-" above the run that goes on.
Element TextElement(const std::wstring& id, const std::wstring& font, const std::wstring& size,
                    const std::vector<TextRun>& runs, const std::wstring& readDirection = L"");
// "Font" whose program is a part of the book ("EmbeddedFont" with "Base"
// and "FontFile"; the file path is relative to the resource part's base).
Element EmbeddedFontElement(const std::wstring& id, const std::wstring& name, const std::wstring& file);

// The annotation of a unit ("Annot"); empty fields are left out. The type
// is the word ("Text", "Note", "Link", "Path", "Highlight", "Stamp",
// "Attachment", "Watermark", or any other word for a type the reader does
// not know).
struct Annotation {
    std::wstring Type, Creator, Flag = L"0", LastModDate;
    std::wstring Remark, Associate, CustomInfomation;
    std::wstring Attachment, Signature;  // "Galleries" with either, when given
};
Element AnnotElement(const Annotation& annotation);
// Adds the annotation to a unit's element, in front of its own children
// (the common children of a graphic unit come first).
void AddAnnotation(Element& unit, const Annotation& annotation);

// An audio or video unit ("Audio", "Video"); empty fields are left out.
struct MediaUnit {
    std::wstring ID, Type, Title, File, UnitWidth, UnitHeight;
    std::wstring IconType, CustomFace;  // audio
    std::wstring Width, Height, Rotate;  // video
    std::wstring PosterImage, PosterLocal;  // video: "Poster" with "Image" or "Local"
    bool HasBorder = false;  // video: "Border" with "BS", "BCS" and "BC"
    std::wstring BorderStyle, BorderSpace, BorderColor;
};
Element AudioElement(const MediaUnit& audio);
Element VideoElement(const MediaUnit& video);

// A grid table ("Table"): its size, grid and weights (empty: left out), its
// own content's layers, then its rows of cells, each cell with the layers
// of its content.
struct TableCell {
    std::wstring StartGridV, Class;
    std::vector<Layer> Layers;
};
struct TableRow {
    std::wstring StartGridH, RowNum, MaxHeight;
    std::vector<TableCell> Cells;
};
struct Table {
    std::wstring ID, Width, Height, GridV, GridH, GridVGroup, GridHGroup, Title;
    std::vector<Layer> Layers;
    std::vector<TableRow> Rows;
};
Element TableElement(const Table& table);

// A part written as it is, under its absolute path.
struct Part {
    std::wstring Path;
    Bytes Data;
};

// A picture of 8-bit grey samples: its size and its rows as a BMP keeps
// them, bottom row first, each padded to 4 bytes. The default is a 4 x 2
// ramp.
struct GreyPicture {
    uint16_t Width = 4;
    uint16_t Height = 2;
    Bytes Rows{0, 80, 160, 240, 40, 120, 200, 255};
};

// Adds pictures to a resource part: a grey colour space (ID first), an
// image file cluster (first + 1, "Images.dat") holding the grey picture,
// an image of the 4 x 2 PNG part "Image.png" (first + 2) and a tiny image
// of the cluster's picture (first + 3). Answers the two data parts, in the
// part's base folder, for the book's parts.
std::vector<Part> ImageUnits(ResourcePart& part, int64_t first, const Bytes& png, const GreyPicture& grey = {});

struct Book {
    std::wstring Version = L"1.3";  // "-" leaves the attribute out
    std::wstring PhysicalModel = L"XDA";
    std::wstring Subset = L"DRUX_Full";
    // The XML parts (main entry, document, page and resource parts) as
    // binary XML: each is encoded with the binary schema made from the
    // engine's schema trees of the package's version and subset, and the
    // package carries that schema as "/__ECSEnv/01/Schema.bsg". Parts given
    // as bytes are stored as they are.
    bool BinaryXML = false;
    std::vector<Document> Documents;
    std::vector<Page> Pages;
    std::vector<ResourcePart> Resources;
    std::vector<Part> Parts;
};

// A book of one page of 210 x 297 units of 1 mm that places one control of
// every kind (FormControls, IDs from 300, captions of the text unit 120
// "Form") bound to the form "sample" ("Forms.xml" with its default data and
// data parts), each at its place of kFormsSamplePlaces. The data hold a 2 x
// 2 PNG (red, green / blue, white; `RgbPng`) in Base64 for the image field
// ("[png]:..."), "True" for the check box, "b" for the radio group (radios
// a, b and b), "Sample" for the text field and "b" for the drop-down list
// (items A, B1 and B2 valued a, b and b); the list box's items have no
// values.
Book FormsSampleBook();
// The control IDs of the sample page and where their boxes stand on it (x,
// y in units).
struct FormsSamplePlace {
    int64_t ID;
    double X, Y;
};
extern const FormsSamplePlace kFormsSamplePlaces[8];

// A book of two pages of 210 x 297 units of 1 mm: page 1 places `count`
// text fields (60 by 5 units, their text of 10 points in DejaVu Sans,
// without frames) in two columns, bound to the form "fields" whose data
// hold "Field <n>" at "/data/f<n>"; page 2 places the same texts as text
// units of the same font and size where the fields' texts stand.
Book FormFieldsBook(int count);

// Writes the book as one saved revision, then every later state as one more
// incremental save of the same package (its parts written again). An empty
// message on success, else what went wrong.
std::string WriteFile(const std::vector<Book>& states, const std::wstring& path);
std::string WriteFile(const Book& book, const std::wstring& path);
// The same into memory.
std::string WriteBytes(const std::vector<Book>& states, Bytes& out);
std::string WriteBytes(const Book& book, Bytes& out);

// Stores one part anew in a package written by WriteBytes, deflated as the
// parts given as bytes are, and rewrites the package whole as one saved
// revision: the other parts keep their stored bytes and are not encoded
// again, so that a caller that varies one part of a fixed book (a fuzz
// target) writes the rest once. A relative path is under the package root.
// An empty message on success, else what went wrong.
std::string ReplacePart(const Bytes& package, const std::wstring& path, const Bytes& data, Bytes& out);

// Puts the binary schema of the version (256 to 259) and subset (1, 8, 16),
// made from the engine's schema trees, where the container looks for the
// bundle's schemas below the resource folder (ending in "/"), unless one is
// there already: a container encodes binary parts with it and embeds it
// into the package when it saves. An empty message on success.
std::string PlaceBookSchema(const std::wstring& resources, int32_t version, uint32_t subset);
// Stores that schema in the book as "/__ECSEnv/01/Schema.bsg", as one more
// saved block, so that the book's binary parts can be written and read
// whatever resource folder a kit has. An empty message on success.
std::string CarryBookSchema(const std::wstring& path, int32_t version, uint32_t subset);

// The text of a document part (the document's index gives its default
// DocRoot) and of a page part, as they are written into a book.
std::string DocumentPartBytes(const Document& document, Bytes& out);
std::string PagePartBytes(const Page& page, Bytes& out);
std::string ResourcePartBytes(const ResourcePart& part, Bytes& out);
// The text of an XML part whose root is the element tree.
std::string ElementPartBytes(const Element& root, Bytes& out);

// The logical structure of a book over page objects of one of its pages
// (DruxGenStructure.cpp): a structure root part of two stories, the first
// with a section whose sub-section holds another, paragraphs whose
// fragments mix pieces, markers, a ruby group and a quote annotation, and
// a flow table with a caption, column records, header, body and footer
// groups and a table nested in a cell; the second story continues in a
// story part (version 1.4 and later). A style table part of three styles,
// one with a block (background, margin, border, container) and one based on
// another. `objects` are the page object IDs the pieces point at (at least
// one).
struct StructureSample {
    Element Root;
    Element Story;
    Element Styles;
};
StructureSample SampleStructure(const std::wstring& pageID, const std::vector<std::wstring>& objects,
                                const std::wstring& storyPath, const std::wstring& stylesPath);
// Adds the sample's parts under the folder of a document ("Structure.xml",
// "Story_1.xml", "Styles/StyleTable.xml") and names the structure root in
// the document part. An empty message on success.
std::string AddSampleStructure(Book& book, size_t document, const std::wstring& pageID,
                               const std::vector<std::wstring>& objects);

// A piece style as the style table part writes it. Empty texts are left
// out. `Fonts` are written in order; `InBlock` false writes the background
// and margin directly under "PieceStyle" (the form of versions 1.1 and
// 1.2), true inside "Block" with the block's operators, border and
// container (version 1.3).
struct PieceStyleFontSpec {
    std::wstring Name;
    std::wstring Size = L"10";
    std::wstring Encoding;  // written also when empty
    std::wstring Style;     // "Normal", "Italic"
    std::wstring Weight;    // "Normal", "Bold"
};
struct PieceStyleSpec {
    std::wstring ID;
    std::wstring Name;
    std::wstring Base;
    std::wstring Type;
    // "Text": the colour (its Value attribute), align word, numbers.
    std::wstring Color, Align, Indent, LineGap, ParaSpacing;
    std::vector<PieceStyleFontSpec> Fonts;
    bool InBlock = true;
    std::wstring WidthOp, HeightOp, VAlignInline;
    std::wstring BgColor, BgImage;
    // Sides as (name, value): "Left", "Right", "Top", "Bottom".
    std::vector<std::pair<std::wstring, std::wstring>> Margin;
    // The border's common line and the sides' lines as (side, attributes).
    std::vector<std::pair<std::wstring, std::wstring>> Border;  // "LineWidth", "Color", "Type"
    std::vector<std::pair<std::wstring, std::vector<std::pair<std::wstring, std::wstring>>>> BorderSides;
    std::wstring HAlign, VAlign;
    std::vector<std::pair<std::wstring, std::wstring>> Padding;
};
Element PieceStyleElement(const PieceStyleSpec& style);
// A "StyleTable" root of the styles.
Element StyleTableElement(const std::vector<PieceStyleSpec>& styles);

// A "Fragment" on the page holding a marker of every type and value the
// reader meets: Space 3, Space 0, Tab 5, NewLine 1, NewLine 2 and NewLine -1
// (both refused by the reader), NewParagraph 0, NewPage 1, and a marker of
// an unknown type.
Element MarkerSampleFragment(const std::wstring& pageID);

// Reads a description (format in README.md). Every "save" line ends one
// state; the next state starts as a copy of it. An empty message on success.
std::string Parse(const std::string& text, std::vector<Book>& states);

}  // namespace druxgen
