#pragma once

// The system's CSPRNG behind the program's random source: BCryptGenRandom on Windows, libsodium
// elsewhere.
#ifdef _WIN32
#include "bcrypt_random_source.h"
namespace tamberly {
using SystemRandomSource = BcryptRandomSource;
}
#else
#include "sodium_random_source.h"
namespace tamberly {
using SystemRandomSource = SodiumRandomSource;
}
#endif
