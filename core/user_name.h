// The user-name seam the main window's caption shows.

#pragma once

#include <string>

namespace tamberly {

// The name of the user on whose behalf the program runs; empty when the system gives none.
// Asked afresh at every call.
class UserNameSource
{
public:
    virtual ~UserNameSource() = default;
    virtual std::u16string currentUserName() = 0;
};

} // namespace tamberly
