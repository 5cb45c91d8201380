// Helpers of the form control tests: druxgen's controls read from a resource
// part of a forms document (with the fixture font for their texts when
// asked), the part written back into memory, and the real output system on
// a white page whose pixels can be read.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../core/KitTestSupport.h"
#include "../model/ResourceTestSupport.h"
#include "FormsTestSupport.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/interactive/XPLControl.h"
#include "drux/text/XPLFontEngine.h"
#include "render/DKBitmapBuffer.h"
#include "render/FontManager.h"
#include "render/OutputSystemFactory.h"

namespace formstest {

// A text unit 120 (of font 119) and a path unit 121 for captions to show.
inline const std::string kCaptionUnits =
    "<Fonts><Font ID=\"119\" FontName=\"Serif\"/></Fonts>"
    "<Texts><Text ID=\"120\" Font=\"119\" Size=\"12\"><TextCode x=\"0\" y=\"10\">Hi</TextCode></Text></Texts>"
    "<Paths><Path ID=\"121\" Fill=\"true\"><Start>0 0</Start><Line>5 5</Line></Path></Paths>";

// A resource part of the controls, the caption units in front of them.
inline std::string ControlsText(const druxgen::Element& controls)
{
    druxgen::ResourcePart part;
    part.BaseLoc = L".";
    part.Collections = {controls};
    druxgen::Bytes bytes;
    EXPECT_EQ("", druxgen::ResourcePartBytes(part, bytes));
    std::string text(bytes.begin(), bytes.end());
    const size_t start = text.find("<Controls>");
    return text.substr(0, start) + kCaptionUnits + text.substr(start);
}

// The same of one control element's text.
inline std::string ControlText(const std::string& control)
{
    return "<Res BaseLoc=\".\">" + kCaptionUnits + "<Controls>" + control + "</Controls></Res>";
}

// The forms document with a resource part of druxgen's controls bound to
// "survey".
struct ControlsDocument {
    FormsDocument Book{TwoFormsText(), TwoFormsParts()};
    std::unique_ptr<CXPLSingleResource> Resource;
    int LoadCode = -1;
    std::vector<int64_t> Codes;

    explicit ControlsDocument(const std::string& text = ControlsText(druxgen::FormControls(300, L"120", L"survey")))
    {
        Book.Test.TakeCodes();
        Resource = modeltest::LoadResource(Book.Test, text, L"/Doc_1/R.xml", &LoadCode);
        Codes = Book.Test.TakeCodes();
    }
    template <typename T>
    T* Unit(int64_t id) const
    {
        return dynamic_cast<T*>(Resource->FindUnit(id, kXPLUnitControl));
    }
    template <typename Editor, typename T>
    Editor* EditorOf(T* unit) const
    {
        return unit != nullptr ? static_cast<Editor*>(unit->GetEditor()) : nullptr;
    }
    // Sets the value the control shows through its editor.
    void SetValue(int64_t id, const wchar_t* value)
    {
        auto* control = Unit<CXPLControl>(id);
        ASSERT_NE(nullptr, control);
        ASSERT_EQ(0, static_cast<CXPLControlEditor*>(control->GetEditor())->SetBoundValue(value));
    }
    // The resource part as its editor writes it (after the declaration).
    std::string PartXML(int* code = nullptr)
    {
        auto* editor = static_cast<CXPLSingleResourceEditor*>(Resource->GetEditor());
        EXPECT_NE(nullptr, editor);
        IEosStream* stream = nullptr;
        EXPECT_EQ(kEosOK, CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite));
        const int rc = editor != nullptr ? editor->WriteXML(stream, 16, kXPLVersion1_3) : -1;
        if (code != nullptr)
            *code = rc;
        return TakeText(stream);
    }
};

// Controls with the kit started, the fixture font registered as "Lectra
// Fixture" (and DejaVu Sans as "DejaVu Sans") and the document measured in
// points (a unit is a point), so that field texts lay out in boxes of
// known size.
struct FieldDocument {
    druxtest::KitSession Kit;
    std::optional<ControlsDocument> Controls;

    explicit FieldDocument(const std::string& text = ControlsText(druxgen::FormControls(300, L"120", L"survey")))
    {
        const std::string path = std::string(LECTRA_TEXT_FONTS) + "/fixture.ttf";
        const std::wstring wide(path.begin(), path.end());
        EXPECT_NE(0, DruxKitGetFontManager()->RegisterFont(L"Lectra Fixture", wide.c_str()));
        EXPECT_NE(0, DruxKitGetFontManager()->RegisterFont(L"DejaVu Sans",
                                                           L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        Controls.emplace(text);
        Controls->Book.Context().SetDefaultUnit(0.35277777777777775);
        EXPECT_EQ(0, Controls->Book.Context().EnsureFontEngine());
    }
    ControlsDocument* operator->() { return &*Controls; }
};

// The real output system on a white page of the size.
struct ControlPage {
    int32_t Width, Height;
    std::vector<uint8_t> Pixels;
    __DK_BITMAPBUFFER_DEV Target;
    std::unique_ptr<ICPKOutputSystem> System{CreateSkiaOutputSystem()};

    explicit ControlPage(int32_t width = 200, int32_t height = 200)
        : Width(width), Height(height), Pixels(static_cast<size_t>(width) * height * 4, 0xFF)
    {
        Target.lWidth = width;
        Target.lHeight = height;
        Target.nKind = kDKPixelKindRGB32;
        Target.lStride = width * 4;
        Target.pbyBuffer = Pixels.data();
        EXPECT_EQ(1, System->BeginDevice(1, &Target, 0, nullptr, nullptr));
    }
    ~ControlPage() { System->EndDevice(); }
    ControlPage(const ControlPage&) = delete;
    ControlPage& operator=(const ControlPage&) = delete;

    // 0xRRGGBB of the pixel.
    uint32_t At(int x, int y) const
    {
        const uint8_t* p = &Pixels[(static_cast<size_t>(y) * Width + static_cast<size_t>(x)) * 4];
        return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    }
    bool White() const
    {
        for (uint8_t byte : Pixels) {
            if (byte != 0xFF)
                return false;
        }
        return true;
    }
    // Whether a pixel of the box (x0 <= x < x1, y0 <= y < y1) is dark (each
    // channel below 0x80).
    bool AnyDark(int x0, int y0, int x1, int y1) const
    {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint32_t rgb = At(x, y);
                if ((rgb >> 16) < 0x80 && ((rgb >> 8) & 0xFF) < 0x80 && (rgb & 0xFF) < 0x80)
                    return true;
            }
        }
        return false;
    }
    // The first row of the box's columns with a dark pixel; -1 when none.
    int FirstDarkRow(int x0, int y0, int x1, int y1) const
    {
        for (int y = y0; y < y1; ++y) {
            if (AnyDark(x0, y, x1, y + 1))
                return y;
        }
        return -1;
    }
    int FirstDarkColumn(int x0, int y0, int x1, int y1) const
    {
        for (int x = x0; x < x1; ++x) {
            if (AnyDark(x, y0, x + 1, y1))
                return x;
        }
        return -1;
    }
};

}  // namespace formstest
