// The user-name seam as the system gives it.

#pragma once

#include "user_name.h"

namespace tamberly {

// The user on whose behalf the program runs, as the system names them.
class SystemUserName final : public UserNameSource
{
public:
    std::u16string currentUserName() override;
};

} // namespace tamberly
