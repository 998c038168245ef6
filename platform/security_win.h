// Windows security identifiers and descriptors for files only their owner reads.

#pragma once

#include "owner_rules.h"

#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace tamberly {

// A security identifier in memory of its own; empty when the system could not give it. Whatever comes
// back empty leaves the error of the call that failed for GetLastError.
using Sid = std::vector<unsigned char>;

// The user this process runs as.
Sid userSid();
Sid wellKnownSid(WELL_KNOWN_SID_TYPE type);

struct Grant
{
    const Sid& sid;
    DWORD rights;
};

// An access list that grants these rights and nothing to anyone else; empty when one of the
// identifiers is missing or the system refused to build it.
std::vector<unsigned char> accessList(std::initializer_list<Grant> grants);

// The text form of an identifier ("S-1-5-18"); empty when the system cannot give it.
std::string sidText(PSID sid);

// Who this process saves as; empty texts where the system could not say.
Saver currentSaver();

// A security descriptor the system handed out, freed on every way out.
class Descriptor
{
public:
    explicit Descriptor(PSECURITY_DESCRIPTOR descriptor = nullptr) : m_descriptor(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { LocalFree(m_descriptor); }

    PSECURITY_DESCRIPTOR get() const noexcept { return m_descriptor; }

private:
    PSECURITY_DESCRIPTOR m_descriptor;
};

// The owner and the access list of what a handle holds; nothing when the system refuses to say, with
// its error left for GetLastError.
std::optional<Descriptor> securityOf(HANDLE handle);

// A descriptor's owner as text; empty when it names none.
std::string ownerOf(PSECURITY_DESCRIPTOR descriptor);
// A descriptor's access list in the core's terms; nothing when it has none, which lets everyone in.
std::optional<std::vector<AccessEntry>> entriesOf(PSECURITY_DESCRIPTOR descriptor);

} // namespace tamberly
