// COLInteger: an integer that must carry its own object number (an indirect
// integer, such as a stream length stored apart from its stream).
#pragma once

#include "pdf/parser/OLObject.h"

class COLInteger : public COLObject {
public:
    static CDPKObjectHandle Create(CPDFParser* parser, bool indirect, int32_t number,
                                   int32_t generation, int32_t value);

    int32_t GetKind() const override { return kOLKindInteger; }
    // "%d\r" when indirect, else "%d ".
    int32_t Write(IDPKCBFileOP* file) override;

    int32_t GetValue() const { return m_value; }
    void SetValue(int32_t value) { m_value = value; }

private:
    COLInteger(CPDFParser* parser, bool indirect, int32_t number, int32_t generation, int32_t value)
        : COLObject(parser, indirect, number, generation), m_value(value) {}

    int32_t m_value;
};
