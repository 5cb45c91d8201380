/*
 * Frees the section trees of a story and reads in the story's own part when its element closes.
 * CompleteLoad turns the stored location into an absolute path and parses that part with this same
 * story as the target, so sections from both places end up under one story.
 */
#include "drux/text/XPLStory.h"

#include "drux/core/XPLDocContext.h"
#include "drux/schema/ParseDriver.h"
#include "drux/schema/trees/XPLSchemaSet.h"
#include "drux/text/XPLParagraph.h"
#include "drux/text/XPLStructureRoot.h"
#include "drux/text/flow/XPLFragment.h"
#include "foundation/EosFile.h"

CXPLSection::~CXPLSection()
{
    for (CXPLObject*& component : Components) {
        delete component;
        component = nullptr;
    }
}

int32_t CXPLSection::GetObjectKind() const { return kXPLObjectSection; }

CXPLStory::~CXPLStory()
{
    for (CXPLSection*& section : Sections) {
        delete section;
        section = nullptr;
    }
}

int32_t CXPLStory::GetObjectKind() const { return kXPLObjectStory; }

int CXPLStory::CompleteLoad()
{
    if (StoryRoot.IsEmpty() || Context == nullptr || Context->SchemaSet == nullptr)
        return 0;
    // The path is worked out on a copy, so StoryRoot keeps the location as it was read.
    CUnicodeString path = StoryRoot;
    // A relative location counts from the structure's base folder or, without a structure root,
    // from "/".
    if (Context->StructureRoot != nullptr)
        MakeAbsolutePath(path, Context->StructureRoot->GetBaseLocation());
    else
        MakeAbsolutePath(path, CUnicodeString(L"/"));
    CXPLXMLElementParser* schema = Context->SchemaSet->GetStorySchema();
    if (schema == nullptr)
        return 0;
    CXPLParserSAXHandler handler(schema, this, &Context->ParseLog);
    // A missing or damaged story part leaves the sections read so far.
    Context->ParsePart(path, Context->GetDocumentCryptInfo(), &handler, &handler);
    return 0;
}
