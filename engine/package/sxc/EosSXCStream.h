// The binary-XML stream (kind 4): binary XML on the inner stream, XML text
// outside, turned into each other by the binary-XML codec with one schema.
//
// Reading decodes the whole document at the first read. Writing keeps the
// whole document and encodes it at Flush or Close; after that, writing
// starts a new document that replaces the inner content at the next flush.
// Work files live in a private folder (mode 0700) made inside the work
// directory when first needed, are created exclusively (mode 0600), are
// deleted after each use, and the folder is removed with the stream.
#pragma once

#include "foundation/EosStreamDecorator.h"
#include "foundation/UnicodeString.h"

class CSXCCodec;

class CEosSXCStream : public CEosStreamDecorator {
public:
    // Takes over the inner stream. Throws std::runtime_error for a missing
    // inner stream, path or directory ("CEosSXCStream -- Cannot Decorate
    // Stream - Arguments Error!"), an empty schema path ("... - Argument
    // path is empty!") and an unreadable schema file (the codec's error).
    // An empty work directory means the temporary directory.
    CEosSXCStream(IEosStream* inner, const wchar_t* schemaPath, const wchar_t* workDirectory);
    explicit CEosSXCStream(const EosSXCStreamParam& param);
    ~CEosSXCStream() override;

    int GetKind() override;
    IEosStream* Clone() override;

    void Reset() override;
    int DecodeBlock() override;
    int EncodeBlock(bool isFinal) override;
    bool KeepsAllData() override { return true; }
    bool AllowsWriteAfterEncode() override { return true; }

    const CUnicodeString& GetSchemaPath() const { return m_schemaPath; }
    // The work directory, ending with a path separator.
    const CUnicodeString& GetWorkDirectory() const { return m_workDirectory; }
    // The private folder of this stream's work files; empty until needed.
    const CUnicodeString& GetPrivateFolder() const { return m_privateFolder; }

private:
    bool MakeWorkFile(const wchar_t* role, CUnicodeString& path);
    int DecodeDocument();
    int EncodeDocument();

    CUnicodeString m_schemaPath;
    CUnicodeString m_workDirectory;
    CUnicodeString m_privateFolder;
    CSXCCodec* m_codec = nullptr;
    uint8_t* m_text = nullptr;  // read mode: the decoded XML text (new[])
    int64_t m_textLength = 0;
};

// Registers the maker of kind-4 streams with the stream factory. Call it
// once before the factory makes binary-XML streams (the kit does so when it
// starts); calling it again does no harm.
void SXCRegisterStreamKind();
