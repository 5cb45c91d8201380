// COLName: a name that must carry its own object number. The text is an
// interned name and is not owned.
#pragma once

#include "pdf/parser/OLObject.h"

class COLName : public COLObject {
public:
    static CDPKObjectHandle Create(CPDFParser* parser, bool indirect, int32_t number,
                                   int32_t generation, const char* interned);

    int32_t GetKind() const override { return kOLKindName; }
    // "/", the escaped name, one blank.
    int32_t Write(IDPKCBFileOP* file) override;

    const char* GetName() const { return m_name; }

private:
    COLName(CPDFParser* parser, bool indirect, int32_t number, int32_t generation, const char* name)
        : COLObject(parser, indirect, number, generation), m_name(name) {}

    const char* m_name;
};
