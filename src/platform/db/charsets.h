#pragma once
// Private to platform/db: the engine's character set numbers this layer sends and reads.

namespace tovra::db::fb {

inline constexpr unsigned kCharsetOctets = 1, kCharsetUtf8 = 4;
// The longest VARCHAR the engine takes, in bytes.
inline constexpr unsigned kMaxVarchar = 32765;

// The most bytes one character of `charSet` takes (its low byte; the high byte is the collation).
inline int bytesPerChar(unsigned charSet)
{
    switch (charSet & 0xFF) {
    case 3:
        return 3;  // UNICODE_FSS
    case 4:
        return 4;  // UTF8
    case 5:
    case 6:
    case 8:
    case 44:
    case 56:
    case 57:
    case 64:
    case 67:
    case 68:
        return 2;
    default:
        return 1;
    }
}

}  // namespace tovra::db::fb
