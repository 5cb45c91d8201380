// Makes a filter from its type code and destroys it again.
#include "filter/Header/A85.h"
#include "filter/Header/Dct.h"
#include "filter/Header/Fax.h"
#include "filter/Header/FlateDe.h"
#include "filter/Header/FlateEn.h"
#include "filter/Header/Hex.h"
#include "filter/Header/JBig2.h"
#include "filter/Header/Jpx.h"
#include "filter/Header/Lzw.h"
#include "filter/Header/Run.h"

#include <new>

// Maps type codes to concrete filter objects and deletes them through the same base pointer they
// were handed out as. Encoder and decoder codes go through separate switches, so a code listed
// only in the other one yields null. The caller owns the result and gives it back to the matching
// destroy function.
CEncoder* CreateEncoder(int type)
{
    switch (type) {
    case kFilterFlateEncode: return new (std::nothrow) CFlateEn();
    case kFilterRunEncode: return new (std::nothrow) CRunFilter();
    case kFilterA85Encode: return new (std::nothrow) C85En();
    case kFilterHexEncode: return new (std::nothrow) CHexEn();
    case kFilterFaxEncode: return new (std::nothrow) CFaxFilter();
    case kFilterLZWEncode: return new (std::nothrow) CLzwFilter();
    default: return nullptr;
    }
}

// Null means either an unlisted code or a failed allocation, since nothrow new reports both the
// same way. The object still needs setting up: a CFlateDe, for one, refuses Decode until Init and
// then SetParams have succeeded.
CDecoder* CreateDecoder(int type)
{
    switch (type) {
    case kFilterFlateDecode: return new (std::nothrow) CFlateDe();
    case kFilterRunDecode: return new (std::nothrow) CRunFilter();
    case kFilterA85Decode: return new (std::nothrow) C85De();
    case kFilterHexDecode: return new (std::nothrow) CHexDe();
    case kFilterFaxDecode: return new (std::nothrow) CFaxFilter();
    case kFilterLZWDecode: return new (std::nothrow) CLzwFilter();
    case kFilterDCT: return new (std::nothrow) CDctFilter(CDctFilter::kSourceBufferSize);
    // Same class as the case above, differing only in the constructor argument.
    case kFilterDCTByteReads: return new (std::nothrow) CDctFilter(1);
    case kFilterJBIG2Decode: return new (std::nothrow) JBig2De();
    case kFilterJPXDecode: return new (std::nothrow) CJpxDe();
    default: return nullptr;
    }
}

void DestroyEncoder(CEncoder** encoder)
{
    if (encoder == nullptr || *encoder == nullptr)
        return;
    delete *encoder;
    *encoder = nullptr;
}

// Returns 1 if a decoder was deleted, 0 if there was none. The caller's pointer is cleared, so a
// second call with the same variable returns 0, but other copies of the pointer dangle.
int DestroyDecoder(CDecoder** decoder)
{
    if (decoder == nullptr || *decoder == nullptr)
        return 0;
    delete *decoder;
    *decoder = nullptr;
    return 1;
}
