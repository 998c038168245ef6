// Windows security identifiers and descriptors for files only their owner reads.

#include "security_win.h"

#include <aclapi.h>
#include <sddl.h>

namespace tamberly {

namespace {

// What the process's token says of one kind; empty, with the system's error, when it cannot be read.
std::vector<unsigned char> tokenInformation(TOKEN_INFORMATION_CLASS what)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    // With no buffer this call fails but stores the size needed, which the second call then reads
    // into. If size stays 0, the second call is skipped and the result is empty.
    GetTokenInformation(token, what, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    const bool read = size > 0 && GetTokenInformation(token, what, buffer.data(), size, &size);
    // Taken before CloseHandle, which may overwrite the thread's last error; it is put back below
    // for the caller.
    const DWORD error = GetLastError();
    CloseHandle(token);
    if (!read) {
        SetLastError(error);
        return {};
    }
    return buffer;
}

} // namespace

Sid userSid()
{
    const std::vector<unsigned char> buffer = tokenInformation(TokenUser);
    if (buffer.empty())
        return {};
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    const auto* bytes = static_cast<const unsigned char*>(sid);
    // The identifier lies inside buffer, which is freed on return, so its bytes are copied out.
    return {bytes, bytes + GetLengthSid(sid)};
}

Sid wellKnownSid(WELL_KNOWN_SID_TYPE type)
{
    Sid sid(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(sid.size());
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size))
        return {};
    // accessList sizes its entries by sid.size(), so the unused tail must go: S-1-5-18 has one
    // sub-authority and takes 8 + 4 = 12 bytes.
    sid.resize(size);
    return sid;
}

std::vector<unsigned char> accessList(std::initializer_list<Grant> grants)
{
    DWORD size = sizeof(ACL);
    for (const Grant& grant : grants) {
        if (grant.sid.empty()) {
            // No system call has failed here, so the error is set by hand to keep the header's
            // promise about GetLastError.
            SetLastError(ERROR_INVALID_SID);
            return {};
        }
        // SidStart in ACCESS_ALLOWED_ACE already counts the identifier's first four bytes, so they
        // are subtracted. A 12-byte identifier needs 12 - 4 + 12 = 20 bytes, which after the
        // 8-byte ACL header makes 28.
        size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + static_cast<DWORD>(grant.sid.size());
    }
    // An ACL is DWORD-aligned.
    size = (size + 3) & ~DWORD{3};
    std::vector<unsigned char> list(size);
    auto* acl = reinterpret_cast<ACL*>(list.data());
    if (!InitializeAcl(acl, size, ACL_REVISION))
        return {};
    for (const Grant& grant : grants) {
        // The identifier is copied into the list, so the references in the grants need to last
        // only for this call.
        if (!AddAccessAllowedAce(acl, ACL_REVISION, grant.rights,
                                 const_cast<PSID>(static_cast<const void*>(grant.sid.data()))))
            return {};
    }
    return list;
}

namespace {

// One identifier out of the process's token.
std::string tokenSid(TOKEN_INFORMATION_CLASS what)
{
    const std::vector<unsigned char> buffer = tokenInformation(what);
    if (buffer.empty())
        return {};
    // TOKEN_USER and TOKEN_OWNER both begin with the identifier they name.
    return what == TokenUser ? sidText(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid)
                             : sidText(reinterpret_cast<const TOKEN_OWNER*>(buffer.data())->Owner);
}

} // namespace

std::string sidText(PSID sid)
{
    char* text = nullptr;
    if (!sid || !ConvertSidToStringSidA(sid, &text))
        return {};
    std::string result = text;
    LocalFree(text);
    return result;
}

Saver currentSaver()
{
    // The two can differ: an elevated administrator's token may name the Administrators group as
    // the owner of new objects.
    return {tokenSid(TokenUser), tokenSid(TokenOwner)};
}

std::optional<Descriptor> securityOf(HANDLE handle)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error =
        GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                        nullptr, nullptr, nullptr, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) {
        // GetSecurityInfo returns its error instead of setting it, so it is stored for
        // GetLastError.
        SetLastError(error);
        return std::nullopt;
    }
    // Built in place because Descriptor cannot be copied or moved; from here on it frees the
    // memory.
    return std::optional<Descriptor>(std::in_place, descriptor);
}

std::string ownerOf(PSECURITY_DESCRIPTOR descriptor)
{
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!descriptor || !GetSecurityDescriptorOwner(descriptor, &owner, &defaulted))
        return {};
    // The owner points into the descriptor and is not freed here; a null one gives an empty text.
    return sidText(owner);
}

std::optional<std::vector<AccessEntry>> entriesOf(PSECURITY_DESCRIPTOR descriptor)
{
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL acl = nullptr;
    // A missing or null list lets everyone in and gives nothing, whereas a list with no entries
    // lets nobody in and gives an empty vector.
    if (!descriptor || !GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) || !present || !acl)
        return std::nullopt;
    std::vector<AccessEntry> entries;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        // One unreadable entry discards the whole result, so a partial list is never taken for a
        // full one.
        if (!GetAce(acl, i, reinterpret_cast<void**>(&header)))
            return std::nullopt;
        // Such an entry applies only to children, not to this object; it is kept and marked.
        const bool inheritOnly = header->AceFlags & INHERIT_ONLY_ACE;
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
            entries.push_back({sidText(&ace->SidStart), true, inheritOnly, ace->Mask});
        } else if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
            auto* ace = reinterpret_cast<ACCESS_DENIED_ACE*>(header);
            entries.push_back({sidText(&ace->SidStart), false, inheritOnly, ace->Mask});
        } else {
            // An entry of a kind not read here (a callback or object entry) may let someone in.
            entries.push_back({"?", true, inheritOnly, 0xFFFFFFFF});
        }
    }
    return entries;
}

} // namespace tamberly
