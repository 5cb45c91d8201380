// The builders of the schema trees of a set, one per part. Each reads the
// set's version and subset, builds its tree and stores the root in the
// set's slot of its part.
#pragma once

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
