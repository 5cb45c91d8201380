// COLRef: an indirect reference as an object. References whose numbers do
// not fit the inline 16-bit form, and references that must carry an object
// number of their own, are held this way.
#pragma once

#include "pdf/parser/OLObject.h"

class COLRef : public COLObject {
public:
    // A direct reference object (own object number -1, generation 0).
    static CDPKObjectHandle Create(int32_t number, int32_t generation);
    // A reference object with its own numbers (used to make an inline
    // reference indirect).
    static CDPKObjectHandle Create(CPDFParser* parser, bool indirect, int32_t ownNumber,
                                   int32_t ownGeneration, int32_t number, int32_t generation);

    // Follows the reference held by the handle through the parser until the
    // result is no longer a reference. A reference that comes back to one
    // already followed, more than kMaxHops steps, a null parser or an object
    // that does not exist give the null handle. A handle that is not a
    // reference is returned as it is.
    static CDPKObjectHandle Resolve(const CDPKObjectHandle& handle, CPDFParser* parser);
    static constexpr int kMaxHops = 32;

    void Visit(IOLVisitor* visitor) override;
    int32_t GetKind() const override { return kOLKindRef; }
    // "%d %d R ".
    int32_t Write(IDPKCBFileOP* file) override;

    int32_t GetRefNumber() const { return m_refNumber; }
    int32_t GetRefGeneration() const { return m_refGeneration; }
    bool IsRenumbered() const { return m_renumbered != 0; }

private:
    COLRef(CPDFParser* parser, bool indirect, int32_t ownNumber, int32_t ownGeneration,
           int32_t number, int32_t generation)
        : COLObject(parser, indirect, ownNumber, ownGeneration),
          m_refNumber(number),
          m_refGeneration(generation),
          m_renumbered(0) {}

    int32_t m_refNumber;
    int32_t m_refGeneration;
    uint8_t m_renumbered;
};
