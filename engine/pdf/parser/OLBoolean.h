// COLBoolean: a boolean that must carry its own object number.
#pragma once

#include "pdf/parser/OLObject.h"

class COLBoolean : public COLObject {
public:
    static CDPKObjectHandle Create(CPDFParser* parser, bool indirect, int32_t number,
                                   int32_t generation, bool value);

    int32_t GetKind() const override { return kOLKindBoolean; }
    // "true " or "false ".
    int32_t Write(IDPKCBFileOP* file) override;

    bool GetValue() const { return m_value != 0; }

private:
    COLBoolean(CPDFParser* parser, bool indirect, int32_t number, int32_t generation, bool value)
        : COLObject(parser, indirect, number, generation), m_value(value ? 1 : 0) {}

    uint8_t m_value;
};
