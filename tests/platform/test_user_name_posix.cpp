// Tests of the user-name seam on Linux.

#include "fixtures_posix.h"
#include "system_user_name.h"
#include "text_output.h"
#include "utf.h"

#include <doctest/doctest.h>

#include <pwd.h>
#include <unistd.h>

#include <string>

using namespace tamberly;

namespace {

// getpwuid hands back storage that a later lookup may overwrite, so the name is converted into a
// string of its own before it is returned.
std::u16string nameOf(uid_t user)
{
    const passwd* entry = getpwuid(user);
    REQUIRE(entry != nullptr);
    return fromUtf8(entry->pw_name);
}

// While it lives the process acts as another user; its real user stays the same.
class ScopedEffectiveUser
{
public:
    // The old user is read before the switch. If seteuid fails, REQUIRE throws out of the
    // constructor and the destructor does not run, but then nothing has changed.
    explicit ScopedEffectiveUser(uid_t user) : m_old(geteuid()) { REQUIRE(seteuid(user) == 0); }
    ~ScopedEffectiveUser() { seteuid(m_old); }
    ScopedEffectiveUser(const ScopedEffectiveUser&) = delete;
    ScopedEffectiveUser& operator=(const ScopedEffectiveUser&) = delete;

private:
    uid_t m_old;
};

} // namespace

TEST_CASE("the user name is that of the effective user, asked afresh")
{
    SystemUserName userName;
    SUBCASE("the user running the tests")
    {
        CHECK(userName.currentUserName() == nameOf(geteuid()));
    }
    SUBCASE("another effective user")
    {
        const passwd* nobody = getpwnam("nobody");
        if (!testing::permissionsApply() && nobody != nullptr) {
            // The number is copied out at once, because nameOf looks up a user too and may
            // overwrite the entry "nobody" points to.
            const uid_t other = nobody->pw_uid;
            const std::u16string before = userName.currentUserName();
            {
                const ScopedEffectiveUser acting(other);
                CHECK(userName.currentUserName() == nameOf(other));
            }
            // The same object is asked again after the scope has ended, so a name remembered from
            // inside it would show.
            CHECK(userName.currentUserName() == before);
            CHECK(before != nameOf(other));
        } else {
            MESSAGE("skipped: only root can act as another user, and the system needs a user \"nobody\"");
        }
    }
}
