#pragma once

// Fixed-width names used across the whole system. Error codes are TUInt32,
// 0 meaning success.
#include <cstddef>
#include <cstdint>

typedef std::uint8_t TByte;
typedef std::int8_t TSInt8;
typedef std::uint8_t TUInt8;
typedef std::int16_t TSInt16;
typedef std::uint16_t TUInt16;
typedef std::int32_t TSInt32;
typedef std::uint32_t TUInt32;
typedef std::int64_t TSInt64;
typedef std::uint64_t TUInt64;
typedef double TFloat64;
