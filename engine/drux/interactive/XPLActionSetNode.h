// The node of a Set operation bound to one graphic reference: it sets the
// operation's value on the reference before the reference is drawn and
// puts the old value back afterwards.
#pragma once

class CXPLActionSetNode {
public:
    virtual ~CXPLActionSetNode() = default;
    virtual void Apply() = 0;
    virtual void Restore() = 0;
};
