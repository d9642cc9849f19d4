#pragma once

namespace tovra {

// Text is counted in Big5 bytes against the field's size; Real is an 8-byte double; Integer
// a 32-bit int.
enum class FieldType { Text, Real, Integer };

}  // namespace tovra
