#pragma once

#include <QString>

namespace tamberly {

// The name of the user on whose behalf the program runs; empty when the system gives none.
// Asked afresh at every call.
QString lookupUserName();

class UserNameSource
{
public:
    virtual ~UserNameSource() = default;
    virtual QString currentUserName() = 0;
};

class SystemUserName final : public UserNameSource
{
public:
    QString currentUserName() override { return lookupUserName(); }
};

} // namespace tamberly
