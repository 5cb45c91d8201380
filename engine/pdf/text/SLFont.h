// CSLFont, the font object of a PDF font dictionary: the factory that picks
// the font class from the dictionary's Subtype, the font descriptor, the
// reading of ToUnicode maps and embedded programs, the style suffix of
// system font names, and the registration of the font with the document's
// font engine under the font's serial number. The simple and composite font
// classes derive from it and decode the shown strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/parser/DPKObjectHandle.h"

class CDPKFontEngine;
class COLStream;
class CPDFParser;
class CPDFToUnicodeMap;
class CSLFontProgramCache;

// Font kinds.
enum : int32_t {
    kSLFontUnknown = 0,        // simple font of an unrecognised or missing subtype
    kSLFontType1 = 1,          // "Type1", "MMType1"
    kSLFontType1C = 2,         // "Type1C", or Type 1 with a Type1C program
    kSLFontType3 = 3,
    kSLFontTrueType = 4,
    kSLFontCIDType0 = 5,       // "CIDFontType0"
    kSLFontCIDType0C = 6,      // kind 5 with a CIDFontType0C program
    kSLFontCIDTrueType = 7,    // "CIDFontType2"
};

// Style codes.
enum : int32_t {
    kSLFontStyleNone = 0,
    kSLFontStyleBold = 1,
    kSLFontStyleItalic = 2,
    kSLFontStyleBoldItalic = 3,
};

// Descriptor flags that choose a substitute font.
enum : int32_t {
    kSLFontFlagItalic = 64,
    kSLFontFlagForceBold = 0x40000,
};

// loadFlags of CSLFont::Create.
enum : int32_t {
    kSLFontMetricsOnly = 1,  // build without registering with the font engine
};

// Format codes of programs handed to the font engine.
enum : int32_t {
    kSLProgramType1 = 0,
    kSLProgramTrueType = 1,
    kSLProgramCID = 2,
    kSLProgramType1C = 3,
};

class CSLFont {
public:
    // Largest embedded program and ToUnicode stream read, in bytes; a
    // larger program is not used, a larger ToUnicode stream is read up to
    // the limit.
    static constexpr size_t kMaxFontProgramBytes = size_t(64) << 20;
    static constexpr size_t kMaxToUnicodeBytes = size_t(8) << 20;

    // Where a font is built: the document's parser (resolves references and
    // reads streams) and its font engine (may be null: nothing registers).
    struct Context {
        CPDFParser* document = nullptr;
        CDPKFontEngine* engine = nullptr;
    };

    // A new font for the resources' entry fontObject (a reference or a
    // dictionary) whose resolved dictionary is fontDictionary; its count is
    // 0 (every holder calls AddRef). Never null.
    static CSLFont* Create(const Context& context, const std::string& resourceName,
                           CSLFontProgramCache* programCache, int32_t loadFlags,
                           const CDPKObjectHandle& fontObject,
                           const CDPKObjectHandle& fontDictionary);

    virtual ~CSLFont();
    CSLFont(const CSLFont&) = delete;
    CSLFont& operator=(const CSLFont&) = delete;

    virtual int32_t IsCIDFont() const { return 0; }
    virtual int32_t IsVertical() const { return 0; }
    // Decodes the code at the start of bytes: its code, up to capacity
    // Unicode values, the horizontal advance per unit of font size, the
    // vertical displacement and position of composite fonts, the glyph name
    // and index when known. Answers the number of bytes the code spans.
    virtual int32_t DecodeChar(const uint8_t* bytes, int32_t length, uint32_t* code,
                               int32_t* unicode, int32_t capacity, int32_t* unicodeCount,
                               double* width, double* w1y, double* vx, double* vy,
                               std::string* glyphName, int32_t* glyphIndex) = 0;
    // The composite font's default metrics; none for simple fonts.
    virtual const double* GetCIDMetrics() const { return nullptr; }
    // DecodeChar's glyph index is the glyph the font's own program draws
    // for the code, 0 its missing glyph: the font engine draws it as it is.
    virtual bool ChoosesGlyphs() const { return false; }

    int32_t AddRef() { return ++m_refCount; }
    // Makes slot hold font: one reference taken to the new font, one
    // dropped from the old (null on either side is allowed).
    static void Hold(CSLFont*& slot, CSLFont* font);
    // Drops one reference; at 0 the font is deleted (answers 0).
    int32_t Release();

    // Removes a subset tag (six bytes in 0x40..0x5B and "+" at index 6).
    static void StripSubsetTag(std::string& name);

    const std::string& GetResourceName() const { return m_resourceName; }
    const CDPKObjectHandle& GetFontObject() const { return m_fontObject; }
    const std::string& GetBaseFont() const { return m_baseFont; }
    const std::string& GetBaseFontStripped() const { return m_baseFontStripped; }
    const std::string& GetDescriptorFontName() const { return m_descriptorFontName; }
    const std::string& GetFontFamily() const { return m_fontFamily; }
    const std::string& GetEncodingName() const { return m_encodingName; }
    int32_t GetKind() const { return m_kind; }
    int32_t GetFlags() const { return m_flags; }
    int32_t GetStyle() const { return m_style; }
    int32_t GetCharset() const { return m_charset; }
    int32_t GetSerial() const { return m_serial; }
    // The document's font engine the font registers with, or null.
    CDPKFontEngine* GetEngine() const { return m_context.engine; }
    bool HasFontFile() const { return m_fontFile.IsReference(); }
    bool HasToUnicode() const { return m_hasToUnicode; }
    bool IsRegistered() const { return m_registered; }
    // The font draws in a system font standing in for an embedded program
    // the engine refused, or for a name no installed font answers.
    bool DrawsWithSubstitute() const { return m_substituted; }
    // The glyphs come from the font's own embedded program.
    bool DrawsOwnProgram() const { return HasFontFile() && !m_substituted; }
    double GetMissingWidth() const { return m_missingWidth; }
    double GetAscent() const { return m_ascent; }
    double GetDescent() const { return m_descent; }
    const double* GetBBox() const { return m_bbox; }
    const uint8_t* GetProgramBytes() const { return m_programBytes; }
    int32_t GetProgramLength() const { return m_programLengthKept; }

protected:
    CSLFont(const Context& context, const std::string& resourceName, int32_t loadFlags,
            const CDPKObjectHandle& fontObject, const std::string& baseFont, int32_t serial,
            int32_t kind);

    // Reads the "FontDescriptor" of owner (the font or its descendant).
    void ReadDescriptor(const CDPKObjectHandle& owner);
    // A map from the dictionary's "ToUnicode" stream (one reference for the
    // caller), or none.
    CPDFToUnicodeMap* ReadToUnicode(const CDPKObjectHandle& fontDictionary);
    // The decoded bytes of the embedded program; false (fontFile emptied
    // when it is no stream) when there are none or too many.
    bool ReadFontProgram(std::vector<uint8_t>& bytes);
    // Registers the font with the document's font engine; true on success.
    bool LoadIntoEngine(CSLFontProgramCache* programCache, int32_t encodingId);
    // Registers a system font for a simple font whose program or name the
    // engine cannot use; true when one was found.
    bool LoadSubstitute();
    // Splits a style suffix (",Bold", "-Italic", ...) off a system font name.
    void ApplyStyleSuffix();
    // The decoded data of a stream, at most maxBytes of it; false when the
    // stream has no reachable data. *truncated tells whether more was left.
    static bool ReadStreamBytes(COLStream* stream, size_t maxBytes, std::vector<uint8_t>& bytes,
                                bool* truncated = nullptr);
    // Writes up to capacity Unicode values of code through map (which may be
    // null); answers the number written.
    static int32_t MapUnicode(const CPDFToUnicodeMap* map, uint32_t code, int32_t* unicode,
                              int32_t capacity);
    // The character set the font engine's font manager gives for a font
    // name; 0 without a font engine.
    int32_t FontManagerCharset(const std::string& name) const;
    // "Registry-Ordering" of the dictionary's CIDSystemInfo.
    static bool ReadCIDSystemInfo(const CDPKObjectHandle& dictionary, std::string& collection);

    Context m_context;
    std::string m_resourceName;
    CDPKObjectHandle m_fontObject;
    std::string m_baseFontStripped;
    std::string m_baseFont;
    std::string m_fontFamily;
    int32_t m_kind;
    std::string m_encodingName = "Custom";
    int32_t m_flags = 2;
    std::string m_descriptorFontName;
    CDPKObjectHandle m_fontFile;
    int32_t m_programLength = 0;
    double m_fontMatrix[6] = {0.001, 0, 0, 0.001, 0, 0};
    double m_bbox[4] = {};
    double m_missingWidth = 0;
    double m_ascent = 0;
    double m_descent = 0;
    bool m_metricsReady = false;
    bool m_keepProgram = true;
    const uint8_t* m_programBytes = nullptr;
    int32_t m_programLengthKept = 0;
    int32_t m_charset = 0;
    int32_t m_style = kSLFontStyleNone;
    bool m_isStandard = false;
    bool m_hasToUnicode = false;
    bool m_registered = false;
    bool m_substituted = false;
    int32_t m_loadFlags;
    int32_t m_refCount = 0;
    int32_t m_serial;
};
