// What the group layouters' tests share: the library's FreeType engine in
// pixels at 72 dpi (so a font of size 10 has an em of 10) behind the
// decorator, over the committed test fonts, and runs built by hand.
//
// In the test fonts (tools/reflow-fonts/make_test_fonts.py), at size 10:
// ideographs and East Asian marks advance 10, Latin letters, digits, "-",
// "/" and the space 5; ascent 8, descent -2, line height 12 (so the first
// line's baseline lies at 10); 。（）《 have ink 4 wide, 、 8.
#pragma once

#include "reflow/BlockLayout.h"
#include "reflow/MPFontEngine.h"
#include "reflow/MPFontEngineDecorator.h"
#include "reflow/TextServices.h"

#include "ReflowTestSupport.h"

#include <cstdlib>
#include <string>

namespace reflowtest {

// Font paths go through the locale's character set; under the C locale
// that is UTF-8.
inline const bool kGroupTestsUnderCLocale = setenv("LC_ALL", "C", 1) == 0;

inline const std::wstring kVerticalFont = Wide(DataPath("VeskVertical.ttf"));
inline const std::wstring kPlainFont = Wide(DataPath("VeskPlain.ttf"));

// The library's own engine, started, behind a decorator that owns it.
struct GroupFontEngine {
    CMPFontEngine* engine = new CMPFontEngine(kVeskUnitPixel, 72);
    CMPFontEngineDecorator decorator{engine};

    GroupFontEngine() { engine->Init(); }
    void SetVertical(bool vertical) { decorator.SetVertical(vertical); }
};

// A text run in a font file.
inline MPLayoutRun TextRun(const wchar_t* text, double size = 10,
                           const std::wstring& font = kPlainFont) {
    MPLayoutRun run;
    run.kind = kElementText;
    run.text = text;
    run.length = -1;
    run.fontKind = kFontByFile;
    run.font = const_cast<wchar_t*>(font.c_str());
    run.fontSize = size;
    return run;
}

// An inline object of a width and height, in a font file (its space sets
// the room around it).
inline MPLayoutRun ObjectRun(double width, double height, MPMargins margins, int32_t centred,
                             int32_t baselinePerMille) {
    MPLayoutRun run = TextRun(nullptr);
    run.kind = kElementImage;
    run.box = {0, 0, width, height};
    run.margins = margins;
    run.centred = centred;
    run.baselinePerMille = baselinePerMille;
    return run;
}

}  // namespace reflowtest
