// The node of a Set operation bound to one graphic reference: it sets the
// operation's value on the reference before the reference is drawn and
// puts the old value back afterwards, so that between two drawings the
// model holds its own values.
//
// The nodes made here move the reference (its animation offset, scale or
// rotation) or change the fill or stroke colour of the drawing parameter
// the reference draws with. The value to restore is read from the target
// when the node is made.
#pragma once

#include "foundation/ColorValue.h"
#include "foundation/DKTypes.h"

class CXPLDrawParam;
class CXPLGraphicRef;

class CXPLActionSetNode {
public:
    virtual ~CXPLActionSetNode() = default;
    // Sets the new value.
    virtual void Apply() = 0;
    // Sets back the value saved when the node was made.
    virtual void Restore() = 0;
};

// Moves the reference by an animation offset.
class CXPLRefOffsetSetNode : public CXPLActionSetNode {
public:
    // The reference's animation state must exist.
    CXPLRefOffsetSetNode(CXPLGraphicRef* reference, const __DK_POS& value);
    void Apply() override;
    void Restore() override;

private:
    CXPLGraphicRef* m_reference;  // not owned
    __DK_POS m_saved{0, 0};
    __DK_POS m_new;
};

// Scales or rotates the reference through its animation state.
class CXPLRefNumberSetNode : public CXPLActionSetNode {
public:
    using Getter = double (CXPLGraphicRef::*)() const;
    using Setter = void (CXPLGraphicRef::*)(double);

    // The reference's animation state must exist.
    CXPLRefNumberSetNode(CXPLGraphicRef* reference, Getter getter, Setter setter, double value);
    void Apply() override;
    void Restore() override;

private:
    CXPLGraphicRef* m_reference;  // not owned
    Setter m_setter;
    double m_saved;
    double m_new;
};

// Gives a drawing parameter its own fill or stroke colour. Restoring puts
// back the colour the parameter had of its own, or drops the colour again
// when it had none (it then inherits as before).
class CXPLDrawParamColorSetNode : public CXPLActionSetNode {
public:
    CXPLDrawParamColorSetNode(CXPLDrawParam* param, bool stroke, const __DK_COLOR& value);
    void Apply() override;
    void Restore() override;

private:
    CXPLDrawParam* m_param;  // not owned
    bool m_stroke;
    bool m_hadOwn;
    __DK_COLOR m_saved;
    __DK_COLOR m_new;
};
