// A security descriptor for tests whose password check and operation test
// the test decides.
#pragma once

#include <string>
#include <vector>

#include "drux/security/XPLLocalSecurity.h"
#include "drux/security/XPLSecurity.h"

namespace druxtest {

// A security descriptor whose password check and operation test a test
// decides, recording what it is asked.
class ScriptedSecurity : public CXPLSecurity {
public:
    ScriptedSecurity(CXPLDocContext* context, bool isProtected, std::wstring password)
        : CXPLSecurity(context, CUnicodeString(L"/Sec.xml"), CUnicodeString(L"ID")),
          m_password(std::move(password))
    {
        SetProtected(isProtected);
    }

    // A password security (an empty one: the test decides the password)
    // makes the descriptor protected.
    void SetProtected(bool isProtected)
    {
        delete LocalSecurity;
        LocalSecurity = isProtected ? new CXPLLocalSecurity() : nullptr;
    }

    int32_t OpenWithPassword(const wchar_t* password) override
    {
        Checked.push_back(password != nullptr ? password : L"(null)");
        return !IsProtected() || m_password == password ? kXPLAccessOwner : kXPLAccessNone;
    }
    int IsOperationAllowed(int64_t segment, int32_t kind, int64_t argument) const override
    {
        Asked.push_back({segment, kind, argument});
        return Allow ? 1 : 0;
    }

    struct Request {
        int64_t Segment;
        int32_t Kind;
        int64_t Argument;
    };
    std::vector<std::wstring> Checked;
    mutable std::vector<Request> Asked;
    bool Allow = true;

private:
    std::wstring m_password;
};

}  // namespace druxtest
