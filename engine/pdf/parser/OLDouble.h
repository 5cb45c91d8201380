// COLDouble: a real number as an object; the lexer makes every real it
// reads into one.
#pragma once

#include "pdf/parser/OLObject.h"

class COLDouble : public COLObject {
public:
    // No parser; indirect when the object number is not -1.
    static CDPKObjectHandle Create(int32_t number, int32_t generation, double value);

    int32_t GetKind() const override { return kOLKindReal; }
    // Three decimals without trailing zeros or a trailing point, then a
    // blank: 2.5 gives "2.5 ", 3.0 "3 " and -0.0001 "-0 ".
    int32_t Write(IDPKCBFileOP* file) override;

    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }

private:
    COLDouble(bool indirect, int32_t number, int32_t generation, double value)
        : COLObject(nullptr, indirect, number, generation), m_value(value) {}

    double m_value;
};
