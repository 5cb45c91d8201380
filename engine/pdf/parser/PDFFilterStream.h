// CPDFFilterStream, the base of the decoding filter streams: each reads its
// source stream through one decoder of the engine's filter library and hands
// out the decoded bytes from a 64 KB output buffer. LZW and Flate streams may
// put a row predictor behind their decoder. The static members build the
// chain of filter streams that decodes a stream object's data from its
// Filter and DecodeParms entries.
#pragma once

#include "pdf/parser/CommonStream.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDecoder;
class CPDFFileStreamPredictor;
class CPDFParser;

class CPDFFilterStream : public ICommonStream {
public:
    // Capacity of the output buffer, the bytes one Decode call may deliver.
    static constexpr int32_t kBufferSize = 65536;
    // A decoder that keeps answering "more follows" without delivering a
    // byte is given up after this many calls in a row, ending the data.
    static constexpr int32_t kMaxEmptyDecodes = 16;
    // A Filter array longer than this decodes to nothing.
    static constexpr int32_t kMaxChainLength = 32;

    // A new filter stream of the kind the filter name (or its abbreviation)
    // gives, decoding the source with the parameters of the decode
    // parameters dictionary (anything else gives the defaults); an unknown
    // name gives an empty CPDFEOFStream. The new stream holds a reference
    // on the source and has none itself. byteMode makes a DCT decoder read
    // its source one byte per read.
    static ICommonStream* Create(const char* name, CPDFParser* document, ICommonStream* source,
                                 const CDPKObjectHandle& decodeParms, int32_t number,
                                 int32_t generation, bool byteMode);
    // The stream that decodes the data of base according to the stream
    // dictionary's Filter (or F) and DecodeParms (or DP): base itself when
    // there is no filter, null when Filter is neither a name, an array nor
    // null. In a document with crypt filters the data is first decrypted by
    // an implicit Crypt stream unless the filters name one. The result has
    // no reference yet; each stream of the chain holds one on its source.
    static ICommonStream* BuildChain(ICommonStream* base, const CDPKObjectHandle& dict,
                                     int32_t number, int32_t generation, bool byteMode);
    // Whether the filter library can make a decoder (or else an encoder) of
    // the type; the answer is kept per type.
    static bool DecoderTypeAvailable(int type);
    // Appends the rest of a stream's data to *out (which it empties first);
    // false, with *out empty, when there are more than maxBytes.
    static bool ReadToEnd(ICommonStream* stream, size_t maxBytes, std::vector<uint8_t>* out);

    int32_t Reset() override { return Start(false); }
    int32_t ResetSmall() override { return Start(true); }
    void Close() override { m_source->Close(); }
    int32_t GetChar() override;
    int32_t GetCharSmall() override { return GetChar(); }
    int32_t PeekChar() override;
    void SkipChar() override;
    int32_t GetPos() override { return m_source->GetPos(); }
    // Returns to the start of the current chunk and skips offset bytes.
    void SetPos(int32_t offset) override;
    // 1 when no decoded byte is left and none will come.
    int32_t IsEOF() override { return PeekChar() == -1 ? 1 : 0; }
    int32_t GetLength() override { return 0; }
    // 1 when the request was filled, 0 otherwise.
    int32_t Read(uint8_t* buffer, int32_t size, int32_t* count) override;
    int32_t ReadSmall(uint8_t* buffer, int32_t size, int32_t* count) override
    {
        return Read(buffer, size, count);
    }
    CDPKObjectHandle GetDict() override { return m_source->GetDict(); }
    ICommonStream* GetBaseStream() override { return m_source->GetBaseStream(); }
    int32_t GetKind() override { return m_kind; }
    // Decodes the next chunk; 1 when bytes arrived.
    int32_t FillBuffer() override;
    int32_t FillBufferSmall() override { return FillBuffer(); }

    // The next byte of the decoder's own output, before any predictor; -1
    // at the end.
    int32_t GetRawChar()
    {
        if (m_readPos < m_chunkEnd || FillBuffer())
            return m_buffer[static_cast<size_t>(m_readPos++)];
        return -1;
    }
    ICommonStream* GetSource() const { return m_source; }
    bool HasPredictor() const { return m_predictor != nullptr; }

protected:
    // Holds a reference on the source. A decoder type below 0 makes no
    // decoder.
    CPDFFilterStream(ICommonStream* source, int32_t kind, int32_t decoderType);
    ~CPDFFilterStream() override;

    // The decoder for a start: the filter library's decoder of the stream's
    // type.
    virtual CDecoder* MakeDecoder();
    // The record handed to the decoder's SetParams; null for none.
    virtual const void* GetParams() { return nullptr; }
    // Runs before the decoder is made at each start; false makes the stream
    // deliver nothing.
    virtual bool PrepareParams() { return true; }

    // Puts a row predictor behind the decoder for the Predictor, Columns,
    // Colors and BitsPerComponent values; parameters the predictor cannot
    // take leave the stream empty.
    void SetPredictor(int32_t predictor, int32_t columns, int32_t colors, int32_t bitsPerComponent);
    // The stream will deliver nothing.
    void Refuse() { m_refused = true; }
    // Empties the chunk and drops the decoder; the data counts as finished.
    void EndData();

    ICommonStream* m_source;
    std::vector<uint8_t> m_buffer;
    int32_t m_chunkEnd = 0;
    int32_t m_readPos = 0;
    bool m_finished = false;
    int32_t m_decoderType;

private:
    // The read callback given to the decoder: fills its buffer from the
    // source and answers 0 once the source has nothing more.
    static int32_t ReadSource(void* opaque, uint8_t* buffer, uint32_t capacity, uint32_t* count);
    int32_t Start(bool small);

    int32_t m_kind;
    CDecoder* m_decoder = nullptr;
    bool m_refused = false;
    bool m_smallReads = false;
    std::unique_ptr<CPDFFileStreamPredictor> m_predictor;
};
