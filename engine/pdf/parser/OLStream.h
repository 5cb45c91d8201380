// COLStream: a PDF stream object, its dictionary and where its data lives:
// an in-memory source stream, a range of the file stream, or the bytes of a
// stream the kit created itself.
#pragma once

#include "pdf/parser/OLObject.h"

#include <memory>

class CNewCreatedStream;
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
    // A stream over bytes the kit created, which the object takes over; its
    // dictionary is the created stream's.
    static CDPKObjectHandle CreateFromCreated(CPDFParser* parser, bool indirect, int32_t number,
                                              int32_t generation, std::unique_ptr<CNewCreatedStream> created);

    ~COLStream() override;
    void Visit(IOLVisitor* visitor) override;
    int32_t GetKind() const override { return kOLKindStream; }
    // The dictionary's text, then "stream\n", the data as stored (still
    // encoded) and "\nendstream\r"; a stream whose data cannot be reached
    // writes its dictionary only. Created data is written deflated when its
    // Filter is FlateDecode (the created data itself stays as it is), with
    // Length set to the bytes written.
    int32_t Write(IDPKCBFileOP* file) override;

    const CDPKObjectHandle& GetDict() const { return m_dict; }
    int32_t GetStart() const { return m_start; }
    int32_t GetLength() const { return m_length; }

    // The stream's data ready to read, with one reference for the caller
    // (who releases it); null when the data cannot be reached. The in-memory
    // source is handed out itself; data in the file gets a new decoding
    // chain over a range of the file at every call, whose raw range
    // decrypts with the stream's own key when it has one. A created stream
    // reads as its content: its data as created, before any compression.
    ICommonStream* GetDecodedStream();
    CNewCreatedStream* GetCreated() const { return m_created.get(); }

    // Gives the stream its own decryption key of keyBits bits. A null key or
    // more than 128 bits clears the own-key flag and answers 0; otherwise the
    // flag is set, keyBits / 8 bytes are copied and the answer is 1.
    int32_t SetKey(const uint8_t* key, int32_t keyBits);
    bool HasOwnKey() const { return m_ownKey != 0; }
    const uint8_t* GetOwnKey() const { return m_key; }
    int32_t GetOwnKeyLength() const { return m_keyLength; }

private:
    COLStream(CPDFParser* parser, bool indirect, int32_t number, int32_t generation);

    CDPKObjectHandle m_dict;
    ICommonStream* m_source = nullptr;
    ICommonStream* m_fileStream = nullptr;
    std::unique_ptr<CNewCreatedStream> m_created;
    int32_t m_start = 0;
    int32_t m_length = 0;
    uint8_t m_ownKey = 0;
    uint8_t m_key[16] = {};
    int32_t m_keyLength = 0;  // bytes
};
