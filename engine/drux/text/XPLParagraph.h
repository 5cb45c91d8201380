// A paragraph of the logical structure: fragments of content that lie on
// fixed pages, or one flow table. Paragraphs of sections are handed, as
// each is read, to the structure root's structure parser, which passes
// them on to the reader of the structure.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLDispPiece;
class CXPLFlowTable;
class CXPLFragment;
class CXPLPageHolder;
class CXPLParagraph;

// The paragraph end hook without a document context, and without a
// structure parser on the document's structure root.
constexpr int kXPLParagraphNoContext = 8;
constexpr int kXPLParagraphNoParser = 21030615;

// Receives each paragraph of a section as its element closes. The parser
// of a structure part may make the call wait until its reader wants more
// paragraphs, and may end the parse from inside it.
class IXPLStructureParser {
public:
    virtual ~IXPLStructureParser() = default;
    // Takes the finished paragraph (owned by its section); 0.
    virtual int AddParagraph(CXPLParagraph* paragraph) = 0;
};

class CXPLParagraph : public CXPLObject {
public:
    CXPLParagraph() = default;
    ~CXPLParagraph() override;

    int32_t GetObjectKind() const override;

    // The end hook of a section's paragraph: hands it to the structure
    // parser. 8 without a context, 21030615 without a parser.
    int CompleteLoad();

    // The paragraph's display pieces, made once: the flow table's when it
    // has one, else those of its fragments' markers, visible pieces (from
    // the units their blocks and object lists name on the fragment's page,
    // loaded first when asked) and ruby groups. Without a page holder the
    // list stays empty. Answers the list.
    std::vector<CXPLDispPiece*>* BuildDispPieces(CXPLPageHolder* pageHolder, bool loadContent);
    // The built list (null before), and the characters of its pieces.
    std::vector<CXPLDispPiece*>* GetDispPieces() const { return Pieces; }
    int32_t GetCharCount() const;
    // Forgets the built list without destroying its pieces (another list
    // took them over).
    void ForgetDispPieces();
    // Whether every displayed part is covered by a style: the paragraph's
    // own style, or its table's full coverage.
    bool IsFullyStyled() const;

    CUnicodeString* Name = nullptr;  // owned
    long StyleID = 0;
    std::vector<CXPLFragment*> Fragments;  // owned
    CXPLFlowTable* FlowTable = nullptr;    // owned

private:
    std::vector<CXPLDispPiece*>* Pieces = nullptr;  // owned with its pieces
};
