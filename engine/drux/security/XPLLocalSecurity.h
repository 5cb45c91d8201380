// The password protection of one document: the LocalSecurity element of its
// security part. It keeps the owner and user password hashes, the rights,
// the names of the password and content-key methods and the key text, and
// decides what a password opens: the owner's gives access level 99, the
// user's 10 (the rights then apply), any other 0. A password that opens the
// document also opens the document key from which every part key is made.
//
// The user password's hash and the document key are bound to the rights
// data (the canonical text of the RightsObject element, see
// XPLRightsObject.h) from format 1.1 on, so a hand-edited RightsObject makes
// the user password fail.
//
// Passwords are turned into UTF-16 little-endian bytes; characters beyond
// U+FFFF become surrogate pairs, so that no two passwords share their bytes.
// Password bytes, password keys and the document key are wiped when freed
// or replaced, and never logged.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"
#include "drux/security/XSLSecret.h"

#include <cstdint>
#include <vector>

class CXMLDOMNode;
class CXPLRightsObject;
class CXPLSecurity;
class CXSLCKEncryptor;
class CXSLDigester;
class CXSLPwdEncryptor;
class IEosStream;
class IEosXMLSAXWriter;

// Result codes.
enum : int {
    kXPLLocalSecurityBindingNoRights = 20810074,
    kXPLLocalSecurityBadDocID = 20810087,
    kXPLLocalSecurityPwdEncryptorExists = 20810093,
    kXPLLocalSecuritySetPad = 20810096,
    kXPLLocalSecurityCKEncryptorExists = 20810099,
    kXPLLocalSecurityInitPlain = 20810104,
    kXPLLocalSecurityInitBound = 20810106,
    kXPLLocalSecurityNoRightsObject = 20810223,
    kXPLLocalSecurityInitEncryptors = 20810229,
    kXPLLocalSecurityNoMethod = 2003,
    kXPLLocalSecurityEmptyRightsData = 21130881,
};

// The access levels a password check reaches.
enum : int32_t {
    kXPLLocalAccessNone = 0,
    kXPLLocalAccessUser = 10,
    kXPLLocalAccessOwner = 99,
};

// A password as the bytes the encryptors take: UTF-16 little-endian, no
// terminator. False when the bytes cannot be had.
bool XPLPasswordBytes(const wchar_t* password, CXSLSecret& bytes);

class CXPLLocalSecurity : public CXPLObject {
public:
    CXPLLocalSecurity();
    CXPLLocalSecurity(const CUnicodeString& docID, const CUnicodeString& pwdMethod,
                      const CUnicodeString& ckMethod, const CXSLDigester* digester);
    // Releases the encryptors and the rights; wipes the document key.
    ~CXPLLocalSecurity() override;

    int32_t GetObjectKind() const override { return 37; }
    // The editor, made on first request when the owner chain grants editing.
    CXPLEditorObject* GetEditor() override;

    // Makes the password and content-key encryptors from the method names,
    // with the DocID's 16 bytes as the password pad: 20810087 unless the
    // DocID text has 32 characters, 2003 for a method that names no
    // encryptor. Any failure leaves no encryptor.
    int InitEncryptors();
    // 99 for the owner password, 10 for the user password, else 0. Only a
    // password whose document key opens counts; the document key held is
    // replaced only then.
    int32_t CheckPassword(const wchar_t* password);
    // The document key held (borrowed): null and 0 before a password opened
    // it. Always 0.
    int GetContentKey(const uint8_t** key, int32_t* length) const;
    // Takes the rights data from the LocalSecurity element of the part's
    // DOM: 5 for a null element, 20810074 without its RightsObject,
    // 21130881 when that gives no text.
    int LoadBindingData(const CXMLDOMNode* element);
    // End hook of LocalSecurity: takes the descriptor's DocID and makes the
    // encryptors. 5 without descriptor, 20810223 without rights.
    int OnParsed(CXPLSecurity* parent);

    // The rights data: UTF-16 little-endian units, no terminator.
    const std::vector<uint8_t>& GetRightsData() const { return m_rightsData; }
    CXSLPwdEncryptor* GetPwdEncryptor() const { return m_pwdEncryptor; }
    CXSLCKEncryptor* GetCKEncryptor() const { return m_ckEncryptor; }

    CUnicodeString DocIDText;
    const CXSLDigester* Digester = nullptr;  // borrowed: the descriptor's
    CUnicodeString PwdMethod;
    CUnicodeString AdminPassword;  // the owner password's hash text
    CUnicodeString UserPassword;   // the user password's hash text
    CUnicodeString CKEncryptMethod;
    CUnicodeString ECK;            // the key text
    CXPLRightsObject* RightsObject = nullptr;  // owned

private:
    friend class CXPLLocalSecurityEditor;

    void ReleaseEncryptors();

    CXSLPwdEncryptor* m_pwdEncryptor = nullptr;  // owned
    CXSLCKEncryptor* m_ckEncryptor = nullptr;    // owned
    CXSLSecret m_documentKey;
    std::vector<uint8_t> m_rightsData;
};

// Result codes of the editor.
enum : int {
    kXPLLocalEditorRightsStream = 20820175,
    kXPLLocalEditorRightsStart = 20820188,
    kXPLLocalEditorRightsElement = 20820190,
    kXPLLocalEditorRightsWrite = 20820191,
    kXPLLocalEditorRightsEnd = 20820192,
    kXPLLocalEditorRightsEndDocument = 20820193,
    kXPLLocalEditorNoPwdMethod = 3023,
    kXPLLocalEditorNoRights = 3025,
    kXPLLocalEditorNoCKMethod = 3026,
    kXPLLocalEditorWritePwdMethod = 20820217,
    kXPLLocalEditorPlainRights = 20820221,
    // Mended: recomputing the hashes needs both passwords, set in this
    // editor (an empty one counts when set); an empty owner password beside
    // a user password would open the document at owner level for anyone.
    kXPLLocalEditorPasswordsNeeded = 20820225,
    kXPLLocalEditorEmptyOwnerPassword = 20820226,
    kXPLLocalEditorCanonicalRights = 20820232,
    kXPLLocalEditorRewindRights = 20820236,
    kXPLLocalEditorReadRights = 20820237,
    kXPLLocalEditorEmptyRights = 20820238,
    kXPLLocalEditorHashes = 20820242,
    kXPLLocalEditorKeyText = 20820243,
    kXPLLocalEditorWriteAdmin = 20820248,
    kXPLLocalEditorWriteUser = 20820250,
    kXPLLocalEditorWriteRights = 20820253,
    kXPLLocalEditorWriteCKMethod = 20820258,
    kXPLLocalEditorWriteECK = 20820262,
    kXPLLocalEditorHashNoEncryptor = 20820287,
    kXPLLocalEditorOwnerKey = 20820288,
    kXPLLocalEditorOwnerHash = 20820289,
    kXPLLocalEditorUserKey = 20820295,
    kXPLLocalEditorUserHash = 20820299,
    kXPLLocalEditorUserHashWithData = 20820303,
    kXPLLocalEditorKeyNoRights = 20820330,
    kXPLLocalEditorKeyEmptyRights = 20820331,
    kXPLLocalEditorKeyNoEncryptor = 20820332,
    kXPLLocalEditorKeyOwnerKey = 20820334,
    kXPLLocalEditorKeyUserKey = 20820335,
    kXPLLocalEditorCreateKey = 20820339,
};

// The rights text options of WriteRightsObject.
enum : int32_t {
    kXPLRightsPlain = 0,
    kXPLRightsCanonical = 1,
};

class CXPLLocalSecurityEditor : public CXPLEditorObject {
public:
    explicit CXPLLocalSecurityEditor(CXPLLocalSecurity* security) : CXPLEditorObject(security) {}
    // Wipes the new passwords.
    ~CXPLLocalSecurityEditor() override = default;

    bool IsModified() const override { return m_changed; }

    // A new owner or user password: the text's bytes are kept (an empty or
    // null text is the empty password) and the password counts as set. 0.
    int SetAdminPassword(const wchar_t* text);
    int SetUserPassword(const wchar_t* text);
    // Makes the rights and their permission list when missing: 0, or 8.
    int EnsurePermissions();
    // A copy for a pending descriptor: the stored hashes, key text, rights
    // data and document key are copied as they are (a copy written without
    // new passwords writes them back unchanged), and so are the passwords
    // set in this editor. Null when it cannot be made.
    CXPLLocalSecurity* CloneLocalSecurity();
    // Writes the children of LocalSecurity. The hashes and the key text are
    // written as stored when no password was set and the rights are
    // unchanged; otherwise they are made anew, which needs both passwords
    // set in this editor (20820225) and refuses an empty owner password
    // beside a user password (20820226). A refusal writes nothing.
    int WriteXML(IEosXMLSAXWriter* writer, int32_t saveMode, int32_t version);
    // The RightsObject element written into a new memory stream (closed;
    // the caller releases it): plain, in the encoding (0 UTF-8), or
    // canonical (the rights data's form).
    int WriteRightsObject(IEosStream** stream, int32_t saveMode, int32_t version, bool keepProlog,
                          uint32_t encoding, int32_t form);
    // The canonical rights text of the model.
    int CanonicalRights(int32_t saveMode, int32_t version, std::vector<uint8_t>& bytes);
    // The hashes of the new passwords (the user's bound to the rights data
    // after format 1.0).
    int ComputeHashes(int32_t version);
    // A new content key under the new passwords: the key text and the
    // document key.
    int ComputeKeyText();

    bool OwnerPasswordSet() const { return m_ownerSet; }
    bool UserPasswordSet() const { return m_userSet; }

private:
    CXPLLocalSecurity* Security() const { return static_cast<CXPLLocalSecurity*>(Object); }
    int Changed();

    bool m_changed = false;
    bool m_ownerSet = false;
    bool m_userSet = false;
    CXSLSecret m_ownerPassword;
    CXSLSecret m_userPassword;
    std::vector<char> m_keyText;
};
