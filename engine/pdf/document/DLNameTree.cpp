#include "pdf/document/DLNameTree.h"

#include "pdf/document/DLAction.h"

CDPKObjectHandle CDLNameTree::Lookup(const std::string& name) const { return DLNameTreeFind(m_root, name); }
