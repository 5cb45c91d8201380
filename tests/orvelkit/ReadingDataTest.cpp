// The "ReadingData" annotation document: the text forms of colours, points,
// point lists and line styles; a set of every kind written to the exact
// document (checked by reading it back and with Python's own XML parser);
// documents read by their shape, hand-written; the fixed widths and lossy
// forms of a round trip; characters XML cannot carry; and hostile input
// (entity bombs, document types, deep nesting, huge values, too many
// annotations, data that is not XML), refused without a crash or a hang.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "annotations/AnnotationParser.h"
#include "core/Files.h"
#include "core/Text.h"

namespace {

std::shared_ptr<const plat::Bytes> ReadingDataBytes(std::string_view text) {
    return std::make_shared<plat::Bytes>(text.begin(), text.end());
}

std::string ReadingDataString(const std::shared_ptr<const plat::Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::shared_ptr<CMKAnnotationObjects> ReadingDataLoad(std::string_view text) {
    return AnnotationParser::loadAnnotation(ReadingDataBytes(text));
}

template <class T>
std::shared_ptr<T> ReadingDataAt(const std::shared_ptr<CMKAnnotationObjects>& objects, size_t index) {
    if (!objects || !objects->annObjects()) return nullptr;
    return objects->annObjects()->at(index).object<T>();
}

void ReadingDataAdd(CMKAnnotationObjects& objects, const std::shared_ptr<plat::Object>& object) {
    objects.annObjects()->push(plat::Value(object));
}

std::shared_ptr<plat::Array> ReadingDataPoints(std::initializer_list<plat::Point> points) {
    auto array = plat::Array::make();
    for (const plat::Point& point : points) array->push(point);
    return array;
}

void ExpectColor(const std::optional<plat::Color>& color, double red, double green, double blue) {
    ASSERT_TRUE(color.has_value());
    EXPECT_DOUBLE_EQ(color->red, red);
    EXPECT_DOUBLE_EQ(color->green, green);
    EXPECT_DOUBLE_EQ(color->blue, blue);
    EXPECT_EQ(color->alpha, 1);
}

TEST(ReadingData, TextForms) {
    using P = AnnotationParser;
    // Colours: red, green, blue times 255 cut toward zero, without alpha.
    EXPECT_EQ(P::fromColor2NSString(std::nullopt), std::nullopt);
    EXPECT_EQ(P::fromColor2NSString(plat::Color::rgba(1, 0.5, 0, 0.3)), u"255 127 0");
    EXPECT_EQ(P::fromColor2NSString(plat::Color::rgba(0.999, 1.0 / 255, std::nan(""), 1)), u"254 1 0");
    struct ColorRow {
        std::optional<plat::Str> text;
        bool some;
        double red, green, blue;
    } colors[] = {
        {std::nullopt, false, 0, 0, 0},
        {u"", false, 0, 0, 0},
        {u"255 127", false, 0, 0, 0},
        {u"255 127 0", true, 1, 127.0 / 255, 0},
        {u"255 127 0 40", true, 1, 127.0 / 255, 0},
        // Split at single blanks: the empty piece reads as 0.
        {u"255  51 0", true, 1, 0, 51.0 / 255},
        {u"12abc x -255", true, 12.0 / 255, 0, -1},
    };
    for (const ColorRow& row : colors) {
        SCOPED_TRACE(plat::str::toUtf8(row.text.value_or(u"(none)")));
        auto color = P::fromNSString2Color(row.text);
        EXPECT_EQ(color.has_value(), row.some);
        if (row.some) ExpectColor(color, row.red, row.green, row.blue);
    }
    // What was read is written as it was, even far outside 0 to 255, where
    // the product over 255 times 255 misses the integer by a rounding step.
    for (const char16_t* text : {u"16325 0 0", u"0 -1048432 2147483647", u"37 239 113"})
        EXPECT_EQ(P::fromColor2NSString(P::fromNSString2Color(plat::Str(text))), text);

    // Points: "%0.2f %0.2f"; read as 32-bit floats around the first blank.
    EXPECT_EQ(P::fromPoint2NSString({10.004, 3.5}), u"10.00 3.50");
    EXPECT_EQ(P::fromPoint2NSString({-2.125, 1e6}), u"-2.12 1000000.00");
    struct PointRow {
        std::optional<plat::Str> text;
        plat::Point point;
    } points[] = {
        {u"10.00 3.50", {10, 3.5}},
        {u"10.5", {0, 0}},
        {std::nullopt, {0, 0}},
        {u"7 8 9", {7, 8}},
        {u"1.25abc -2e1", {1.25, -20}},
        // No drawing can use infinities or NaNs, nor a number beyond a float.
        {u"1e400 nan", {0, 0}},
        {u"inf 1", {0, 1}},
    };
    for (const PointRow& row : points) {
        SCOPED_TRACE(plat::str::toUtf8(row.text.value_or(u"(none)")));
        EXPECT_EQ(P::fromNSString2Point(row.text), row.point);
    }

    // Point lists: all values "%0.2f" with single blanks; an odd count of
    // pieces (the empty text is one) gives no list.
    EXPECT_EQ(P::fromPoints2NSString(nullptr), std::nullopt);
    EXPECT_EQ(P::fromPoints2NSString(plat::Array::make()), std::nullopt);
    EXPECT_EQ(P::fromPoints2NSString(ReadingDataPoints({{1, 2}, {3.456, -4}})), u"1.00 2.00 3.46 -4.00");
    for (const char16_t* odd : {u"1 2 3", u"", u"1 2 "}) EXPECT_EQ(P::fromNSString2Points(plat::Str(odd)), nullptr);
    EXPECT_EQ(P::fromNSString2Points(std::nullopt), nullptr);
    auto list = P::fromNSString2Points(plat::Str(u"1 2 3.5 -4"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->equals(*ReadingDataPoints({{1, 2}, {3.5, -4}})));

    // Line styles.
    struct StyleRow {
        int32_t code;
        std::optional<plat::Str> text;
        int32_t readBack;
    } styles[] = {{1, u"Solid", 1}, {2, u"Dash", 2}, {3, u"Dot", 3}, {4, u"DotDash", 4},
                  {0, std::nullopt, 1}, {5, std::nullopt, 1}, {-1, std::nullopt, 1}};
    for (const StyleRow& row : styles) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(P::fromLineStyle2NSString(row.code), row.text);
        EXPECT_EQ(P::fromNSString2LineStyle(row.text), row.readBack);
    }
    for (const char16_t* other : {u"dash", u"Dotted", u"", u"Solid"})
        EXPECT_EQ(P::fromNSString2LineStyle(plat::Str(other)), 1);
}

// A set of every kind, and two entries that are not written.
std::shared_ptr<CMKAnnotationObjects> ReadingDataEveryKind() {
    auto objects = std::make_shared<CMKAnnotationObjects>();
    auto note = std::make_shared<CMKAnnNoteObject>();
    note->setCreatedTime(u"2026-12-19T10:00:00");
    note->setAuthor(u"Ann & <Bo>");
    note->setNPageNumber(3);
    note->setPtPosition({10.004, 3.5});
    note->setNParaIndex(7);
    note->setNElemIndex(12);
    note->setLastModeTime(u"2026-12-19 10:05:00 +0000");
    note->setStrContent(u"Look \"here\" \U0001F600");
    note->setColor(plat::Color::rgba(0, 1, 0, 1));  // not stored for notes
    ReadingDataAdd(*objects, note);

    auto bookmark = std::make_shared<CMKAnnBookmarkObject>();
    bookmark->setAuthor(u"host");
    bookmark->setNPageNumber(5);
    bookmark->setNParaIndex(2);
    bookmark->setStrContent(u"Chapter 2");
    ReadingDataAdd(*objects, bookmark);

    auto highlight = std::make_shared<CMKAnnHighlightObject>();
    highlight->setColor(plat::Color::rgba(1, 0.5, 0, 1));
    auto range = std::make_shared<CMKRefContentObject>();
    range->setStartPos(std::make_shared<CMKRefPosObject>(11, 4, 0, 2, 0));
    range->setEndPos(std::make_shared<CMKRefPosObject>(11, 4, 9, 2, 9));
    highlight->setRefObject(range);
    ReadingDataAdd(*objects, highlight);

    ReadingDataAdd(*objects, nullptr);  // a missing entry
    auto untyped = std::make_shared<CMKAnnotationObject>();
    untyped->setNType(2);
    ReadingDataAdd(*objects, untyped);

    auto underline = std::make_shared<CMKAnnUnderlineObject>();
    underline->setWidth(3.5f);
    underline->setStyle(2);
    ReadingDataAdd(*objects, underline);

    auto crossline = std::make_shared<CMKAnnCrosslineObject>();
    crossline->setWidth(5);
    crossline->setStyle(0);
    auto half = std::make_shared<CMKRefContentObject>();
    half->setStartPos(std::make_shared<CMKRefPosObject>(1, 2, 3, 4, 5));
    crossline->setRefObject(half);
    ReadingDataAdd(*objects, crossline);

    auto pencil = std::make_shared<CMKAnnPencilObject>();
    pencil->setNPageNumber(8);
    pencil->setWidth(2.9f);
    pencil->setColor(plat::Color::rgba(0, 0, 1, 1));
    pencil->setArrayPoints(ReadingDataPoints({{1, 2}, {3.456, -4}}));
    ReadingDataAdd(*objects, pencil);
    return objects;
}

const char kReadingDataEveryKind[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ReadingData Version=\"1\">"
    "<Note CreateTime=\"2026-12-19T10:00:00\" Author=\"Ann &amp; &lt;Bo&gt;\" PageNum=\"3\" Position=\"10.00 3.50\" "
    "ParaIndex=\"7\" ElemIndex=\"12\" LastModeTime=\"2026-12-19 10:05:00 +0000\">"
    "<Content>Look \"here\" \xF0\x9F\x98\x80</Content></Note>"
    "<Bookmark CreateTime=\"\" Author=\"host\" PageNum=\"5\" ParaIndex=\"2\" ElemIndex=\"0\">"
    "<Content>Chapter 2</Content></Bookmark>"
    "<Highlight CreateTime=\"\" Author=\"\" Color=\"255 127 0\"><RefContent><SegmentReference>"
    "<Start ObjID=\"11\" PageNum=\"4\" ObjElemIndex=\"0\" ParaIndex=\"2\" ElemIndex=\"0\"/>"
    "<End ObjID=\"11\" PageNum=\"4\" ObjElemIndex=\"9\" ParaIndex=\"2\" ElemIndex=\"9\"/>"
    "</SegmentReference></RefContent></Highlight>"
    "<UnderLine CreateTime=\"\" Author=\"\" Color=\"255 0 0\" Style=\"Dash\" Width=\"1.000000\">"
    "<RefContent><SegmentReference>"
    "<Start ObjID=\"0\" PageNum=\"0\" ObjElemIndex=\"0\" ParaIndex=\"0\" ElemIndex=\"0\"/>"
    "<End ObjID=\"0\" PageNum=\"0\" ObjElemIndex=\"0\" ParaIndex=\"0\" ElemIndex=\"0\"/>"
    "</SegmentReference></RefContent></UnderLine>"
    "<DeleteLine CreateTime=\"\" Author=\"\" Color=\"255 0 0\" Style=\"\" Width=\"1\">"
    "<RefContent><SegmentReference>"
    "<Start ObjID=\"1\" PageNum=\"2\" ObjElemIndex=\"3\" ParaIndex=\"4\" ElemIndex=\"5\"/>"
    "<End ObjID=\"0\" PageNum=\"0\" ObjElemIndex=\"0\" ParaIndex=\"0\" ElemIndex=\"0\"/>"
    "</SegmentReference></RefContent></DeleteLine>"
    "<Freehand CreateTime=\"\" Author=\"\" PageNum=\"8\" Color=\"0 0 255\" Width=\"2\">"
    "<Points>1.00 2.00 3.46 -4.00</Points></Freehand>"
    "</ReadingData>\n";

// Each element of an XML file as Python's ElementTree reads it: the tag, the
// attributes in document order, the text.
std::string ReadingDataPythonTree(const std::string& path) {
    const std::string script =
        "import sys, xml.etree.ElementTree as ET\n"
        "for e in ET.parse(sys.argv[1]).getroot().iter():\n"
        "    line = e.tag + ''.join('|%s=%s' % kv for kv in e.attrib.items())\n"
        "    if e.text: line += '|' + e.text\n"
        "    sys.stdout.buffer.write((line + '\\n').encode('utf-8'))\n";
    const std::string scriptPath = path + ".py";
    std::ofstream(scriptPath) << script;
    std::string command = "python3 '" + scriptPath + "' '" + path + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

TEST(ReadingData, WritesEveryKindAndReadsItBack) {
    auto saved = AnnotationParser::saveAnnotation(ReadingDataEveryKind());
    EXPECT_EQ(ReadingDataString(saved), kReadingDataEveryKind);

    // A second parser reads the same elements, attributes and texts.
    plat::fs::TempFolder folder("lectra-readingdata-");
    const std::string path = folder.path() + "/ReadingData.xml";
    std::ofstream(path, std::ios::binary) << ReadingDataString(saved);
    EXPECT_EQ(ReadingDataPythonTree(path),
              "ReadingData|Version=1\n"
              "Note|CreateTime=2026-12-19T10:00:00|Author=Ann & <Bo>|PageNum=3|Position=10.00 3.50|ParaIndex=7|"
              "ElemIndex=12|LastModeTime=2026-12-19 10:05:00 +0000\n"
              "Content|Look \"here\" \xF0\x9F\x98\x80\n"
              "Bookmark|CreateTime=|Author=host|PageNum=5|ParaIndex=2|ElemIndex=0\n"
              "Content|Chapter 2\n"
              "Highlight|CreateTime=|Author=|Color=255 127 0\n"
              "RefContent\nSegmentReference\n"
              "Start|ObjID=11|PageNum=4|ObjElemIndex=0|ParaIndex=2|ElemIndex=0\n"
              "End|ObjID=11|PageNum=4|ObjElemIndex=9|ParaIndex=2|ElemIndex=9\n"
              "UnderLine|CreateTime=|Author=|Color=255 0 0|Style=Dash|Width=1.000000\n"
              "RefContent\nSegmentReference\n"
              "Start|ObjID=0|PageNum=0|ObjElemIndex=0|ParaIndex=0|ElemIndex=0\n"
              "End|ObjID=0|PageNum=0|ObjElemIndex=0|ParaIndex=0|ElemIndex=0\n"
              "DeleteLine|CreateTime=|Author=|Color=255 0 0|Style=|Width=1\n"
              "RefContent\nSegmentReference\n"
              "Start|ObjID=1|PageNum=2|ObjElemIndex=3|ParaIndex=4|ElemIndex=5\n"
              "End|ObjID=0|PageNum=0|ObjElemIndex=0|ParaIndex=0|ElemIndex=0\n"
              "Freehand|CreateTime=|Author=|PageNum=8|Color=0 0 255|Width=2\n"
              "Points|1.00 2.00 3.46 -4.00\n");

    auto loaded = AnnotationParser::loadAnnotation(saved);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getAnnotationCount(), 6);
    auto note = ReadingDataAt<CMKAnnNoteObject>(loaded, 0);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->createdTime(), u"2026-12-19T10:00:00");
    EXPECT_EQ(note->author(), u"Ann & <Bo>");
    EXPECT_EQ(note->nPageNumber(), 3);
    EXPECT_EQ(note->ptPosition(), (plat::Point{10, 3.5}));
    EXPECT_EQ(note->nParaIndex(), 7u);
    EXPECT_EQ(note->nElemIndex(), 12u);
    EXPECT_EQ(note->strContent(), u"Look \"here\" \U0001F600");
    EXPECT_EQ(note->lastModeTime(), u"");  // not read
    EXPECT_EQ(note->color(), std::nullopt);
    EXPECT_TRUE(note->bAddedNew());
    auto bookmark = ReadingDataAt<CMKAnnBookmarkObject>(loaded, 1);
    ASSERT_NE(bookmark, nullptr);
    EXPECT_EQ(bookmark->strContent(), u"Chapter 2");
    EXPECT_EQ(bookmark->nPageNumber(), 5);
    EXPECT_EQ(bookmark->nParaIndex(), 2u);
    auto highlight = ReadingDataAt<CMKAnnHighlightObject>(loaded, 2);
    ASSERT_NE(highlight, nullptr);
    ExpectColor(highlight->color(), 1, 127.0 / 255, 0);
    ASSERT_NE(highlight->refObject(), nullptr);
    ASSERT_NE(highlight->refObject()->endPos(), nullptr);
    const CMKRefPosObject& end = *highlight->refObject()->endPos();
    EXPECT_EQ(std::vector<uint64_t>({end.nRefID(), end.nPageNumber(), end.nObjectElemIndex(), end.nParaIndex(),
                                     end.nParaElemIndex()}),
              std::vector<uint64_t>({11, 4, 9, 2, 9}));
    // The fixed widths of the line kinds; a freehand width cut to an integer.
    auto underline = ReadingDataAt<CMKAnnUnderlineObject>(loaded, 3);
    ASSERT_NE(underline, nullptr);
    EXPECT_EQ(underline->width(), 1.0f);
    EXPECT_EQ(underline->style(), 2);
    auto crossline = ReadingDataAt<CMKAnnCrosslineObject>(loaded, 4);
    ASSERT_NE(crossline, nullptr);
    EXPECT_EQ(crossline->width(), 1.0f);
    EXPECT_EQ(crossline->style(), 1);  // style 0 was written empty
    ASSERT_NE(crossline->refObject(), nullptr);
    ASSERT_NE(crossline->refObject()->startPos(), nullptr);
    EXPECT_EQ(crossline->refObject()->startPos()->nParaElemIndex(), 5u);
    auto pencil = ReadingDataAt<CMKAnnPencilObject>(loaded, 5);
    ASSERT_NE(pencil, nullptr);
    EXPECT_EQ(pencil->width(), 2.0f);
    EXPECT_EQ(pencil->nPageNumber(), 8);
    ExpectColor(pencil->color(), 0, 0, 1);
    ASSERT_NE(pencil->arrayPoints(), nullptr);
    EXPECT_TRUE(pencil->arrayPoints()->equals(*ReadingDataPoints({{1, 2}, {3.46f, -4}})));
    EXPECT_FALSE(pencil->bDone());

    // What was read writes the same document again, but for what reading
    // leaves out: a note's last change and a line style outside 1 to 4.
    std::string again = kReadingDataEveryKind;
    for (auto [from, to] : {std::pair<std::string, std::string>{"LastModeTime=\"2026-12-19 10:05:00 +0000\"",
                                                                 "LastModeTime=\"\""},
                            {"Style=\"\"", "Style=\"Solid\""}}) {
        ASSERT_NE(again.find(from), std::string::npos);
        again.replace(again.find(from), from.size(), to);
    }
    EXPECT_EQ(ReadingDataString(AnnotationParser::saveAnnotation(loaded)), again);

    // No set, or an empty one: the root alone, which reads as an empty set.
    const char kEmpty[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ReadingData Version=\"1\"/>\n";
    EXPECT_EQ(ReadingDataString(AnnotationParser::saveAnnotation(nullptr)), kEmpty);
    auto empty = std::make_shared<CMKAnnotationObjects>();
    EXPECT_EQ(ReadingDataString(AnnotationParser::saveAnnotation(empty)), kEmpty);
    empty->setAnnObjects(nullptr);
    EXPECT_EQ(ReadingDataString(AnnotationParser::saveAnnotation(empty)), kEmpty);
    auto none = AnnotationParser::loadAnnotation(ReadingDataBytes(kEmpty));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getAnnotationCount(), 0);
}

TEST(ReadingData, ReadsDocumentsByTheirShape) {
    struct Row {
        const char* name;
        const char* xml;
        std::function<void(const std::shared_ptr<CMKAnnotationObjects>&)> check;
    } rows[] = {
        {"freehand spelled FreeLine",
         "<ReadingData><FreeLine PageNum='4' Color='0 0 255' Width='2.9'><Points>1 2 3 4</Points></FreeLine>"
         "<Freehand><Points>1 2 3</Points></Freehand></ReadingData>",
         [](const auto& set) {
             ASSERT_EQ(set->getAnnotationCount(), 2);
             auto pencil = ReadingDataAt<CMKAnnPencilObject>(set, 0);
             ASSERT_NE(pencil, nullptr);
             EXPECT_EQ(pencil->nPageNumber(), 4);
             EXPECT_EQ(pencil->width(), 2.9f);
             ExpectColor(pencil->color(), 0, 0, 1);
             ASSERT_NE(pencil->arrayPoints(), nullptr);
             EXPECT_TRUE(pencil->arrayPoints()->equals(*ReadingDataPoints({{1, 2}, {3, 4}})));
             auto odd = ReadingDataAt<CMKAnnPencilObject>(set, 1);
             ASSERT_NE(odd, nullptr);
             EXPECT_EQ(odd->arrayPoints(), nullptr);
             EXPECT_EQ(odd->color(), std::nullopt);  // no "Color": none, not the initial red
             EXPECT_EQ(odd->width(), 1.0f);
         }},
        {"note positions",
         "<ReadingData><Note Postion='5 6'><Content>a</Content></Note>"
         "<Note Position='1 2' Postion='5 6'/><Note/></ReadingData>",
         [](const auto& set) {
             ASSERT_EQ(set->getAnnotationCount(), 3);
             EXPECT_EQ(ReadingDataAt<CMKAnnNoteObject>(set, 0)->ptPosition(), (plat::Point{5, 6}));
             EXPECT_EQ(ReadingDataAt<CMKAnnNoteObject>(set, 0)->strContent(), u"a");
             EXPECT_EQ(ReadingDataAt<CMKAnnNoteObject>(set, 1)->ptPosition(), (plat::Point{1, 2}));
             EXPECT_EQ(ReadingDataAt<CMKAnnNoteObject>(set, 2)->ptPosition(), plat::Point());
         }},
        {"bookmark titles",
         "<ReadingData><Bookmark PageNum='2'/>"
         "<Bookmark><Content>one</Content><Content>two</Content></Bookmark>"
         "<Bookmark><Title>only child</Title></Bookmark></ReadingData>",
         [](const auto& set) {
             ASSERT_EQ(set->getAnnotationCount(), 3);
             EXPECT_EQ(ReadingDataAt<CMKAnnBookmarkObject>(set, 0)->strContent(), u"");
             EXPECT_EQ(ReadingDataAt<CMKAnnBookmarkObject>(set, 0)->nPageNumber(), 2);
             EXPECT_EQ(ReadingDataAt<CMKAnnBookmarkObject>(set, 1)->strContent(), u"");
             EXPECT_EQ(ReadingDataAt<CMKAnnBookmarkObject>(set, 2)->strContent(), u"only child");
         }},
        {"range shapes, not names",
         "<ReadingData><Highlight><RefContent><SegmentReference><Start ObjID='3'/></SegmentReference>"
         "</RefContent></Highlight>"
         "<Highlight><A><B><C ObjID='7' PageNum='1'/><D ObjElemIndex='2' ParaIndex='3' ElemIndex='4'/></B></A>"
         "</Highlight>"
         "<Highlight Color='1 2'/></ReadingData>",
         [](const auto& set) {
             ASSERT_EQ(set->getAnnotationCount(), 3);
             auto one = ReadingDataAt<CMKAnnHighlightObject>(set, 0);
             ASSERT_NE(one->refObject(), nullptr);
             EXPECT_EQ(one->refObject()->startPos(), nullptr);
             EXPECT_EQ(one->refObject()->endPos(), nullptr);
             auto renamed = ReadingDataAt<CMKAnnHighlightObject>(set, 1);
             ASSERT_NE(renamed->refObject(), nullptr);
             ASSERT_NE(renamed->refObject()->startPos(), nullptr);
             EXPECT_EQ(renamed->refObject()->startPos()->nRefID(), 7u);
             EXPECT_EQ(renamed->refObject()->startPos()->nPageNumber(), 1u);
             EXPECT_EQ(renamed->refObject()->endPos()->nParaElemIndex(), 4u);
             auto bare = ReadingDataAt<CMKAnnHighlightObject>(set, 2);
             EXPECT_EQ(bare->refObject(), nullptr);
             EXPECT_EQ(bare->color(), CMKAnnHighlightObject::initialColor());
         }},
        {"the last ReadingData wins, at any depth",
         "<Book><ReadingData><Note/><Note/></ReadingData><Shelf><ReadingData><Bookmark/></ReadingData></Shelf></Book>",
         [](const auto& set) {
             ASSERT_EQ(set->getAnnotationCount(), 1);
             EXPECT_NE(ReadingDataAt<CMKAnnBookmarkObject>(set, 0), nullptr);
         }},
        {"a ReadingData inside another comes later in document order",
         "<ReadingData><Note/><ReadingData><UnderLine Style='Dot' Width='0'/></ReadingData><Note/></ReadingData>",
         [](const auto& set) {
             ASSERT_EQ(set->getAnnotationCount(), 1);
             auto line = ReadingDataAt<CMKAnnUnderlineObject>(set, 0);
             ASSERT_NE(line, nullptr);
             EXPECT_EQ(line->style(), 3);
             EXPECT_EQ(line->width(), 1.0f);
         }},
        {"other nodes skipped",
         "<?xml version='1.0'?><!-- mine --><ReadingData Version='9'>text<Circle/><?pi x?><!-- c -->"
         "<DeleteLine Color='0 255 0' Style='DotDash'/></ReadingData>",
         [](const auto& set) {
             ASSERT_EQ(set->getAnnotationCount(), 1);
             auto line = ReadingDataAt<CMKAnnCrosslineObject>(set, 0);
             ASSERT_NE(line, nullptr);
             ExpectColor(line->color(), 0, 1, 0);
             EXPECT_EQ(line->style(), 4);
         }},
        {"integers by their leading digits",
         "<ReadingData><Bookmark PageNum=' 12abc' ParaIndex='-1' ElemIndex='x'/>"
         "<Bookmark PageNum='99999999999999999999' ParaIndex='+7'/></ReadingData>",
         [](const auto& set) {
             ASSERT_EQ(set->getAnnotationCount(), 2);
             auto first = ReadingDataAt<CMKAnnBookmarkObject>(set, 0);
             EXPECT_EQ(first->nPageNumber(), 12);
             EXPECT_EQ(first->nParaIndex(), UINT64_MAX);
             EXPECT_EQ(first->nElemIndex(), 0u);
             auto second = ReadingDataAt<CMKAnnBookmarkObject>(set, 1);
             EXPECT_EQ(second->nPageNumber(), INT64_MAX);
             EXPECT_EQ(second->nParaIndex(), 7u);
         }},
        {"CDATA and character references as text, blanks between elements dropped",
         "<ReadingData>\n  <Note>\n    <Content><![CDATA[a < b]]> &amp; &#x4E2D;</Content>\n  </Note>\n"
         "  <Bookmark>\n    <Content>  </Content>\n  </Bookmark>\n</ReadingData>\n",
         [](const auto& set) {
             ASSERT_EQ(set->getAnnotationCount(), 2);
             EXPECT_EQ(ReadingDataAt<CMKAnnNoteObject>(set, 0)->strContent(), u"a < b & \u4E2D");
             EXPECT_EQ(ReadingDataAt<CMKAnnBookmarkObject>(set, 1)->strContent(), u"  ");
         }},
        {"UTF-16 with a byte order mark",
         nullptr,
         [](const auto& set) {
             ASSERT_EQ(set->getAnnotationCount(), 1);
             EXPECT_EQ(ReadingDataAt<CMKAnnBookmarkObject>(set, 0)->strContent(), u"\u4E2D");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::shared_ptr<CMKAnnotationObjects> set;
        if (row.xml) {
            set = ReadingDataLoad(row.xml);
        } else {
            auto text = plat::text::encode(u"\uFEFF<ReadingData><Bookmark><Content>\u4E2D</Content></Bookmark>"
                                           u"</ReadingData>",
                                           "UTF-16LE");
            set = ReadingDataLoad(text.bytes);
        }
        ASSERT_NE(set, nullptr);
        row.check(set);
    }
}

// Texts that XML 1.0 cannot carry would make a document that no parser
// reads again, and with it every mark of the book: they are written as
// U+FFFD, and what XML can carry comes back as it was.
TEST(ReadingData, WritesOnlyWhatXmlCarries) {
    auto objects = std::make_shared<CMKAnnotationObjects>();
    auto note = std::make_shared<CMKAnnNoteObject>();
    note->setStrContent(plat::Str(u"a\u0001b\r\nc\td ") + char16_t(0xD800) + u"e\uFFFE\U00020000]]>");
    note->setAuthor(plat::Str(u"x\u001Fy\n\"z\"\t"));
    ReadingDataAdd(*objects, note);
    auto saved = AnnotationParser::saveAnnotation(objects);
    auto loaded = AnnotationParser::loadAnnotation(saved);
    ASSERT_NE(loaded, nullptr) << ReadingDataString(saved);
    auto back = ReadingDataAt<CMKAnnNoteObject>(loaded, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->strContent(), u"a\uFFFDb\r\nc\td \uFFFDe\uFFFD\U00020000]]>");
    EXPECT_EQ(back->author(), u"x\uFFFDy\n\"z\"\t");
}

TEST(ReadingData, RefusesHostileInput) {
    const std::string laughs =
        "<?xml version='1.0'?><!DOCTYPE ReadingData [<!ENTITY a 'lol'>"
        "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
        "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'><!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>"
        "<!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'><!ENTITY g '&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;'>"
        "<!ENTITY h '&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;'><!ENTITY i '&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;'>]>"
        "<ReadingData><Note Author='&i;'><Content>&i;</Content></Note></ReadingData>";
    std::string deep = "<ReadingData>";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    deep += "</ReadingData>";
    const std::string tooBig = "<ReadingData><!--" + std::string(AnnotationParser::kReadingDataMaxBytes, 'x') +
                               "--></ReadingData>";
    const std::string hugeValue = "<ReadingData><Note Author='" + std::string(11000000, 'v') + "'/></ReadingData>";
    std::string tooMany = "<ReadingData>";
    for (size_t i = 0; i <= AnnotationParser::kReadingDataMaxAnnotations; ++i) tooMany += "<Note/>";
    tooMany += "</ReadingData>";
    struct Row {
        const char* name;
        std::string data;
    } rows[] = {
        {"entities declared and used a billion times", laughs},
        {"an external entity",
         "<!DOCTYPE r [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><ReadingData><Note><Content>&x;</Content></Note>"
         "</ReadingData>"},
        {"a document type from the network",
         "<!DOCTYPE ReadingData SYSTEM 'http://127.0.0.1:9/x.dtd'><ReadingData/>"},
        {"an entity never declared", "<ReadingData><Note><Content>&x;</Content></Note></ReadingData>"},
        {"nesting 100,000 deep", deep},
        {"more than the size cap", tooBig},
        {"an attribute value beyond the parser's limit", hugeValue},
        {"more annotations than the cap", tooMany},
        {"no ReadingData element", "<Annotations><Note/></Annotations>"},
        {"cut short", "<ReadingData><Note><Content>ab"},
        {"not XML", std::string("%PDF-1.4\n\x00\x01\xff\xfe binary", 20)},
        {"two roots", "<ReadingData/><ReadingData/>"},
        {"empty", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadingDataLoad(row.data), nullptr);
    }
    EXPECT_EQ(AnnotationParser::loadAnnotation(nullptr), nullptr);

    // At the caps, the document still reads.
    std::string atCap = "<ReadingData>";
    for (size_t i = 0; i < AnnotationParser::kReadingDataMaxAnnotations; ++i) atCap += "<Note/>";
    atCap += "</ReadingData>";
    auto many = ReadingDataLoad(atCap);
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->getAnnotationCount(), int64_t(AnnotationParser::kReadingDataMaxAnnotations));
    auto large = ReadingDataLoad("<ReadingData><Note Author='" + std::string(5000000, 'v') + "'/></ReadingData>");
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(ReadingDataAt<CMKAnnNoteObject>(large, 0)->author().size(), 5000000u);
}

}  // namespace
