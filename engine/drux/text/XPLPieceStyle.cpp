#include "drux/text/XPLPieceStyle.h"

#include "drux/core/XPLContainerFile.h"
#include "drux/text/XPLStyleTable.h"
#include "foundation/EosFile.h"

CXPLPieceStyle::~CXPLPieceStyle()
{
    delete Name;
    delete Text;
    for (__XPL_PIECESTYLEFONT*& font : Fonts) {
        delete font;
        font = nullptr;
    }
    delete Background;
    delete Margin;
    delete Block;
}

int CXPLPieceStyle::CompleteLoad(CXPLStyleTable* table)
{
    BaseStyle = nullptr;
    if (BaseID != 0 && table != nullptr) {
        CXPLPieceStyle* base = table->FindStyle(BaseID);
        // A chain that comes back to this style, or runs longer than the
        // table, loops.
        size_t steps = 0;
        for (const CXPLPieceStyle* walk = base; walk != nullptr; walk = walk->BaseStyle) {
            if (walk == this || ++steps > table->PieceStyles.size()) {
                base = nullptr;
                break;
            }
        }
        BaseStyle = base;
    }
    if (Text != nullptr && Text->ColorData != nullptr) {
        __DK_COLOR*& chosen = Text->ColorData->Value != nullptr ? Text->ColorData->Value : Text->ColorData->Text;
        if (chosen != nullptr) {
            delete Text->Color;
            Text->Color = chosen;
            chosen = nullptr;
        }
        delete Text->ColorData;
        Text->ColorData = nullptr;
    }
    if (Background != nullptr || Margin != nullptr) {
        if (Block == nullptr)
            Block = new __XPL_STYLEBLOCK();
        if (Background != nullptr && Block->Background == nullptr) {
            Block->Background = Background;
            Background = nullptr;
        }
        if (Margin != nullptr && Block->Margin == nullptr) {
            Block->Margin = Margin;
            Margin = nullptr;
        }
    }
    if (Block != nullptr && Block->Background != nullptr && Block->Background->BgImage != nullptr) {
        CXPLContainerFile* image = Block->Background->BgImage;
        image->SetOwner(this);
        CUnicodeString folder(L"/");
        if (table != nullptr && !table->PartPath.IsEmpty())
            GetFileDirectory(table->PartPath, folder);
        image->MakePathAbsolute(folder);
    }
    return 0;
}
