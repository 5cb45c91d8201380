// The builders of the schema trees of a set, one per part. Each reads the
// set's version and subset, builds its tree and stores the root in the
// set's slot of its part.
#pragma once

#include "drux/schema/SchemaBuilder.h"

#include <cstdint>

class CXPLSchemaSet;
class CXPLXMLElementParser;

void BuildMainEntrySchema(CXPLSchemaSet& set);
void BuildSecuritySchema(CXPLSchemaSet& set);
void BuildSignatureSchema(CXPLSchemaSet& set);
void BuildDocumentSchema(CXPLSchemaSet& set);
void BuildPageSchema(CXPLSchemaSet& set);
void BuildResourceSchema(CXPLSchemaSet& set);
void BuildFormsSchema(CXPLSchemaSet& set);
void BuildStructureSchema(CXPLSchemaSet& set);
void BuildStyleTableSchema(CXPLSchemaSet& set);
void BuildStorySchema(CXPLSchemaSet& set);

// The probe tree of the main entry: "__main" with its three required
// attributes and no children, the same in every version. The caller holds
// the returned root's one reference. May throw.
CXPLXMLElementParser* BuildMainEntryProbeSchema();

// ---- Subtrees that several trees share --------------------------------------
// Each completes or makes an element of the set under construction and
// answers it; with a null element (a closed gate) it answers the null
// element and builds nothing.

// The key of a set.
XPLSchemaKey XPLKeyOf(const CXPLSchemaSet& set);

// Fills an "Actions" element that the caller made (with its object and
// binding): its start hook, its "HighlightMode" and the set's shared
// "Action" element, built on the set's first request and kept in its
// SharedAction slot with one reference.
XPLElementRef& BuildActionsSchema(CXPLSchemaSet& set, XPLElementRef& actions);
// The nine attributes of a Goto destination on a "Dest" element.
XPLElementRef& BuildGotoDestSchema(XPLElementRef& dest);

// A content element under the parent, with its hooks, its own "CustomTag"
// (without attributes) and the set's shared "Layer" element, built on the
// set's first request and kept in its SharedLayer slot with one reference.
// The caller gives the content its object and binding.
XPLElementRef BuildContentSchema(CXPLSchemaSet& set, XPLElementRef& parent, const wchar_t* name,
                                 uint32_t occurrence);
// A page block element under the parent (without object and binding), and
// inside it the nested "PageBlock" that contains itself.
XPLElementRef BuildPageBlockSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence);
// A graphic reference element under the parent, with its hooks, attributes
// and clips; the caller gives it its object and binding.
XPLElementRef BuildPageObjectSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence);
// A custom tag element with its "@ID"; the caller gives it its object and
// binding.
XPLElementRef BuildCustomTagSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence);

// Completes a time line element ("TimeLine", "TimeLineEx") that the page
// part's builder made: its "@ID" and its animations.
XPLElementRef& BuildAnimationSchema(XPLElementRef& timeLine);
// The element of one animation operation with the timing attributes that
// every kind shares.
XPLElementRef BuildAnimationOpSchema(XPLElementRef& animation, const wchar_t* name,
                                     uint32_t occurrence);

// Fills an "Outlines" element that the caller made: its start hook and its
// entries, nested to any depth.
XPLElementRef& BuildOutlinesSchema(CXPLSchemaSet& set, XPLElementRef& outlines);

// Fills a paragraph element that the caller made (with its object and
// binding; the caller adds an end hook when it wants one): its start hook,
// "@Name", "@StyleID", the set's shared "Fragment" element and, from
// version 1.3 in sets whose subset value is not 1 and when tables are
// allowed, the set's shared flow "Table" element. Both shared elements are
// built on the set's first request and kept in the SharedFragment and
// SharedFlowTable slots with one reference each.
XPLElementRef& BuildParagraphSchema(CXPLSchemaSet& set, XPLElementRef& paragraph, bool allowTables);
// A list element of referenced objects under the parent, with its start
// hook and its "ReferenceObj" records, from version 1.2 (the null element
// before); the caller gives it its factory and binding.
XPLElementRef BuildReferenceObjListSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence);

// The four boxes of a page area on the element.
XPLElementRef& BuildPageAreaSchema(XPLElementRef& area);
// The top "PageSet" of a document's "Pages": its end hook, its attributes,
// its pages and its nested sets.
XPLElementRef& BuildPageTreeSchema(XPLElementRef& pageSet);
