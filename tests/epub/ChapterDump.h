// Readable text forms of a chapter's parsed content for the chapter parser's
// tests: one line per content element with its kind, code, flags, paragraph
// and what matters of its data and style.
#pragma once

#include <string>
#include <vector>

#include "EpubTestSupport.h"
#include "epub/css/EKStyle.h"
#include "epub/package/EpubPackage.h"
#include "epub/xhtml/EKChapterContent.h"
#include "foundation/NumberText.h"

namespace epubtest {

// "kind code flags paragraph", then for a run its text in quotes (" bold"
// and " link#fragment" when they apply), for an image its path, for an SVG
// drawing its shape count.
inline std::string DumpElement(const EKContentElement& e)
{
    std::string line = IntegerText(e.kind) + " " + IntegerText(e.code) + " 0x" + HexText(e.flags) + " " +
                       IntegerText(e.paragraph);
    if (const EKTextRun* run = e.Run()) {
        if (run->image)
            line += " img " + Utf8(run->image->path);
        else
            line += " \"" + Utf8(run->text) + "\"";
        if (e.style && e.style->font && e.style->font->fontWeight >= 700)
            line += " bold";
        if (run->link)
            line += " link#" + Utf8(run->link->fragment);
    }
    if (e.kind == kEKContentSVG)
        line += " shapes " + IntegerText(static_cast<int64_t>(e.Data<EKSVGGroup>()->shapes.size()));
    return line;
}

inline std::vector<std::string> Dump(const EKChapterContent* content)
{
    std::vector<std::string> lines;
    if (content)
        for (const auto& e : content->elements)
            lines.push_back(DumpElement(*e));
    return lines;
}

}  // namespace epubtest
