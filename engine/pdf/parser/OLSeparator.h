// COLSeparator: the process-wide constant objects of the separator codes 0
// to 10, made on first use and never freed.
#pragma once

#include "pdf/parser/OLObject.h"

class COLSeparator : public COLObject {
public:
    // The constant object of a code 0 to 10; null for any other code.
    static COLSeparator* GetConstant(int32_t code);

    // Constants are never deleted.
    void Destroy() override {}
    int32_t GetKind() const override { return kOLKindSeparator; }
    // Separators have no text: 0 bytes.
    int32_t Write(IDPKCBFileOP*) override { return 0; }

    int32_t GetCode() const { return m_code; }

private:
    explicit COLSeparator(int32_t code) : COLObject(nullptr, false, 0, 0), m_code(code) {}

    int32_t m_code;
};
