// COLStream: a PDF stream object, its dictionary and where its data lives:
// an in-memory source stream, or a range of the file stream.
#pragma once

#include "pdf/parser/OLObject.h"

class ICommonStream;

class COLStream : public COLObject {
public:
    // A stream read from the file: its data is length bytes at start of the
    // file stream, which the object holds a reference to.
    static CDPKObjectHandle Create(CPDFParser* parser, bool indirect, int32_t number,
                                   int32_t generation, const CDPKObjectHandle& dict,
                                   ICommonStream* fileStream, int32_t start, int32_t length);
    // A stream over an in-memory source, which the object holds a reference
    // to; its dictionary is the one the source reports.
    static CDPKObjectHandle CreateFromData(CPDFParser* parser, bool indirect, int32_t number,
                                           int32_t generation, ICommonStream* source);

    ~COLStream() override;
    void Visit(IOLVisitor* visitor) override;
    int32_t GetKind() const override { return kOLKindStream; }
    // The dictionary's text, then "stream\n", the data as stored (still
    // encoded) and "\nendstream\r"; a stream whose data cannot be reached
    // writes its dictionary only.
    int32_t Write(IDPKCBFileOP* file) override;

    const CDPKObjectHandle& GetDict() const { return m_dict; }
    int32_t GetStart() const { return m_start; }
    int32_t GetLength() const { return m_length; }

    // The stream's data ready to read, with one reference for the caller
    // (who releases it); null when the data cannot be reached. The in-memory
    // source is handed out itself; data in the file needs the decoding
    // chain of the filter streams, which this stage of the kit does not have
    // yet, and gives null.
    ICommonStream* GetDecodedStream();

    // Gives the stream its own decryption key of keyBits bits. A null key or
    // more than 128 bits clears the own-key flag and answers 0; otherwise the
    // flag is set, keyBits / 8 bytes are copied and the answer is 1.
    int32_t SetKey(const uint8_t* key, int32_t keyBits);
    bool HasOwnKey() const { return m_ownKey != 0; }
    const uint8_t* GetOwnKey() const { return m_key; }
    int32_t GetOwnKeyLength() const { return m_keyLength; }

private:
    COLStream(CPDFParser* parser, bool indirect, int32_t number, int32_t generation)
        : COLObject(parser, indirect, number, generation) {}

    CDPKObjectHandle m_dict;
    ICommonStream* m_source = nullptr;
    ICommonStream* m_fileStream = nullptr;
    int32_t m_start = 0;
    int32_t m_length = 0;
    uint8_t m_ownKey = 0;
    uint8_t m_key[16] = {};
    int32_t m_keyLength = 0;  // bytes
};
