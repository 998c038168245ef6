// Windows security identifiers and descriptors for files only their owner reads.

#pragma once

#include <windows.h>

#include <initializer_list>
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

} // namespace tamberly
