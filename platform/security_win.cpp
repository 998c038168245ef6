// Windows security identifiers and descriptors for files only their owner reads.

#include "security_win.h"

namespace tamberly {

Sid userSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    // This call has no buffer and is meant to fail: it only reports the size needed, which varies
    // with the length of the SID stored behind TOKEN_USER. If size stays 0, the second call is
    // skipped.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    const bool read = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    // Kept because CloseHandle may change the last error, which the caller reads after an empty
    // result.
    const DWORD error = GetLastError();
    CloseHandle(token);
    if (!read) {
        SetLastError(error);
        return {};
    }
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    const auto* bytes = static_cast<const unsigned char*>(sid);
    // The SID lies inside buffer, which is freed on return, so its bytes are copied out.
    return {bytes, bytes + GetLengthSid(sid)};
}

Sid wellKnownSid(WELL_KNOWN_SID_TYPE type)
{
    Sid sid(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(sid.size());
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size))
        return {};
    sid.resize(size);
    return sid;
}

std::vector<unsigned char> accessList(std::initializer_list<Grant> grants)
{
    DWORD size = sizeof(ACL);
    for (const Grant& grant : grants) {
        if (grant.sid.empty()) {
            SetLastError(ERROR_INVALID_SID);
            return {};
        }
        // ACCESS_ALLOWED_ACE already ends in a DWORD that is the start of the SID, so it is not
        // counted twice: a 12-byte SID takes 12 - 4 + 12 = 20 bytes.
        size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + static_cast<DWORD>(grant.sid.size());
    }
    // An ACL is DWORD-aligned.
    size = (size + 3) & ~DWORD{3};
    std::vector<unsigned char> list(size);
    auto* acl = reinterpret_cast<ACL*>(list.data());
    if (!InitializeAcl(acl, size, ACL_REVISION))
        return {};
    for (const Grant& grant : grants) {
        if (!AddAccessAllowedAce(acl, ACL_REVISION, grant.rights,
                                 const_cast<PSID>(static_cast<const void*>(grant.sid.data()))))
            return {};
    }
    return list;
}

} // namespace tamberly
