#include "drux/pages/XPLGraphicRefAnimState.h"

#include "drux/interactive/XPLActionSetNode.h"
#include "drux/interactive/XPLMotionAnimTimeNode.h"
#include "drux/pages/XPLDrawParam.h"

XPLGraphicRefAnimState::XPLGraphicRefAnimState() = default;
XPLGraphicRefAnimState::~XPLGraphicRefAnimState() = default;
