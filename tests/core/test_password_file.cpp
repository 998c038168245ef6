// Tests of the password file's line.

#include "fakes.h"
#include "password_file_cases.h"

#include <doctest/doctest.h>

using namespace tamberly::testing;

// The checks take the encoder as an argument, so the same lines can be checked with a different
// encoder than this one.
TEST_CASE("password file: the purpose, a colon, the password and CR LF in Windows-1251")
{
    Windows1251Subset encoder;
    checkPasswordFileLines(encoder);
}

TEST_CASE("password file: a purpose with characters Windows-1251 lacks is refused")
{
    Windows1251Subset encoder;
    checkRefusedPurposes(encoder);
}
