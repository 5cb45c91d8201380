// The element identifiers of the kit's element table that the chapter parser
// and its tag actions name in code. Identifiers 2 to 91 follow the table's
// XHTML names in order, 92 to 109 the SVG names, 110 to 115 the ruby names,
// 116 to 129 the later HTML names.
#pragma once

#include <cstdint>

enum : int32_t {
    kEKElemA = 2,
    kEKElemBase = 9,
    kEKElemBody = 14,
    kEKElemBr = 15,
    kEKElemDl = 28,
    kEKElemFrame = 34,
    kEKElemFrameset = 35,
    kEKElemHead = 36,
    kEKElemH1 = 37,
    kEKElemH6 = 42,
    kEKElemHr = 43,
    kEKElemHtml = 44,
    kEKElemImg = 47,
    kEKElemLink = 54,
    kEKElemMeta = 57,
    kEKElemOl = 61,
    kEKElemP = 64,
    kEKElemStyle = 76,
    kEKElemSub = 77,
    kEKElemSup = 78,
    kEKElemTable = 79,
    kEKElemTbody = 80,
    kEKElemTd = 81,
    kEKElemTh = 84,
    kEKElemThead = 85,
    kEKElemTitle = 86,
    kEKElemTr = 87,
    kEKElemUl = 90,
    kEKElemSvgImage = 92,   // "image"; "svg:image" is 100
    kEKElemRect = 93,       // the seven shapes 93 to 99, their "svg:" forms 101 to 107
    kEKElemCircle = 94,
    kEKElemEllipse = 95,
    kEKElemLine = 96,
    kEKElemPolyline = 97,
    kEKElemPolygon = 98,
    kEKElemPath = 99,
    kEKElemPrefixedSvgImage = 100,
    kEKElemPrefixedShapeOffset = 8,  // "svg:rect" is kEKElemRect + 8
    kEKElemSvg = 108,
    kEKElemPrefixedSvg = 109,
    kEKElemRuby = 110,
    kEKElemLast = 129,
};
