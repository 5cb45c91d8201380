// CPDFBaseStream, the base of the PDF kit's byte sources that read a
// document's file or content directly: it carries the document, the stream
// dictionary, the stream it was made from and, for documents encrypted with
// RC4 without crypt filters, the RC4 state that decrypts while reading.
#pragma once

#include "pdf/parser/CommonStream.h"
#include "pdf/parser/PDFRC4State.h"

#include <cstdint>
#include <memory>

class CPDFParser;

class CPDFBaseStream : public ICommonStream {
public:
    // A copy of the dictionary handle (the null handle when there is none).
    CDPKObjectHandle GetDict() override { return m_dict; }
    // A base stream is the bottom of its chain.
    ICommonStream* GetBaseStream() override { return this; }

    // A new stream over a byte range of the same file, with this stream as
    // its parent; it has no reference yet (the caller takes the first).
    // Null where the stream has no file behind it.
    virtual CPDFBaseStream* MakeSubStream(int32_t start, int32_t length,
                                          const CDPKObjectHandle& dict) = 0;
    // The file offset of the first byte of the range.
    virtual int32_t GetStart() = 0;
    // Moves the start of the range by delta bytes.
    virtual void MoveStart(int32_t delta) = 0;
    // The same value as GetStart.
    virtual int32_t GetStartPos() = 0;
    // The document's file parser, or null.
    virtual CPDFParser* GetDocument() { return m_document; }
    // The file stream consults the document before decrypting what it reads.
    void SetDocument(CPDFParser* document) { m_document = document; }

    // The stream this one was made from, or null.
    CPDFBaseStream* GetParent() const { return m_parent; }
    // The first stream of the chain of sub-ranges this one was made from:
    // the document's whole-file stream for every range of its file.
    CPDFBaseStream* GetRootStream();

    // Attaches an RC4 state for the object (number, generation) made from
    // the key of keyBits bits, so that reading decrypts; answers 1. A
    // document whose encryption version is above 2.1 decrypts through crypt
    // filters instead: then nothing is attached and the answer is 0.
    int32_t SetDecryption(const uint8_t* key, int32_t number, int32_t generation, int32_t keyBits);
    bool HasDecryption() const { return m_decryption != nullptr; }

protected:
    // Takes a reference on the parent and copies the dictionary handle.
    CPDFBaseStream(CPDFParser* document, const CDPKObjectHandle& dict, CPDFBaseStream* parent);
    // Drops the decryption state, the parent and the dictionary.
    ~CPDFBaseStream() override;

    std::unique_ptr<CPDFRC4State> m_decryption;
    CPDFParser* m_document;
    CDPKObjectHandle m_dict;

private:
    CPDFBaseStream* m_parent;
};
