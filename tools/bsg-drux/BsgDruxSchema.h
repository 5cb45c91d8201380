// The DRUX front end of the binary-schema generator: fills a BsgSchema from
// the schema trees that the engine reads DRUX parts with, and names the
// bundle's schema files.
//
// The trees say which elements and attributes an element may hold, whether
// an attribute is required and whether an element takes text, but not in
// which order children come: the parse driver takes them in any order. So
// the content of every element with children becomes one optional choice
// that repeats without limit, each child element one alternative that
// occurs once per occurrence of the choice. Such a choice accepts any order
// and any count, never holds an open alternative when the next element
// comes, and is never a required group, so every document the text parser
// reads is encoded and given back unchanged. Values are stored as text,
// exactly as written; an element that takes text and has children is
// mixed.
#pragma once

#include "BsgSchema.h"

#include <cstdint>
#include <string>
#include <vector>

class CXPLXMLElementParser;

// The binary schema of the trees whose roots are given (null roots and the
// shared null element are skipped). A node shared between trees or met
// again inside itself becomes one node. False with a message when no root
// is left, two roots share a name or the result fails BsgValidate.
bool BsgFromDruxTrees(const std::vector<const CXPLXMLElementParser*>& roots, BsgSchema& schema,
                      std::string* error);

// The binary schema of every part tree that exists for the pair of format
// version word and subset value (main entry, security, signature, document,
// page, resource, forms, structure, style table and story parts), built in
// a schema set of its own. Parts whose trees are not written are left out.
bool BsgFromDruxSchemaSet(int32_t version, uint32_t subset, BsgSchema& schema, std::string* error);

// The name of the bundle's schema file of a pair, as the package container
// looks it up ("DRUX_Full_v1.3.bsg"); empty for a subset value or version
// word that has no name.
std::string BsgDruxFileName(int32_t version, uint32_t subset);

// The pairs the bundle carries schemas for: every named subset value (1, 2,
// 4, 8, 16) with every named version word (1.0 to 1.4).
struct BsgDruxPair {
    int32_t Version;
    uint32_t Subset;
};
std::vector<BsgDruxPair> BsgDruxBundlePairs();
