/*
 * Defines the constructor and destructor where the types held by unique_ptr are complete, as
 * deleting them requires.
 */
#include "drux/pages/XPLGraphicRefAnimState.h"

#include "drux/interactive/XPLActionSetNode.h"
#include "drux/interactive/XPLAnimTimeNode.h"
#include "drux/pages/XPLDrawParam.h"

XPLGraphicRefAnimState::XPLGraphicRefAnimState() = default;
XPLGraphicRefAnimState::~XPLGraphicRefAnimState() = default;
