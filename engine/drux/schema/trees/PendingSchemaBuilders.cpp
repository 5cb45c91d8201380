// Builders of the parts whose trees are not written yet: they build
// nothing and leave their slot empty, so that the getter answers null and
// the part's loader reports that it has no schema. Each moves to a file of
// its own when its tree is written.
#include "drux/schema/trees/XPLSchemaBuilders.h"

void BuildFormsSchema(CXPLSchemaSet& set) {}
