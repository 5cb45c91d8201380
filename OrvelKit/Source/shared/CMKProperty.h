// CMK_PROPERTY: a stored property of the SDK's plain data classes, written
// as the Parts name it: the field `name_` with its getter `name()` and its
// setter. It leaves the class in its private section.
#pragma once

#define CMK_PROPERTY(Type, name, Setter, initial)           \
public:                                                     \
    const Type& name() const { return name##_; }            \
    void Setter(const Type& value) { name##_ = value; }     \
                                                            \
private:                                                    \
    Type name##_ = initial;
