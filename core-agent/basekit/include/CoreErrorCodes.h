#pragma once

// The generic error codes shared by every class. A generic code carries its
// number in the top byte and zeros below, so any non-zero code whose low 24
// bits are 0 is generic; class codes put the component in bits 23..12 and the
// class number in bits 11..0 (see GErrorCodeRegistry.h).
#include "GTypes.h"

struct CoreErrorCodes
{
    static constexpr TUInt32 kSuccess = 0x00000000;
    static constexpr TUInt32 kError = 0x01000000;
    static constexpr TUInt32 kFatalError = 0x02000000;
    static constexpr TUInt32 kUnstatic = 0x03000000;
    static constexpr TUInt32 kInvalidParam = 0x04000000;
    static constexpr TUInt32 kNullPointer = 0x05000000;
    static constexpr TUInt32 kOutOfMemory = 0x06000000;
    static constexpr TUInt32 kNotFound = 0x07000000;
    static constexpr TUInt32 kNotImplemented = 0x08000000;
    static constexpr TUInt32 kItemAlreadyExists = 0x09000000;
    static constexpr TUInt32 kItemNotHandled = 0x0A000000;
    static constexpr TUInt32 kIndexOutOfRange = 0x0C000000;
    static constexpr TUInt32 kDatabaseError = 0x0D000000;
    static constexpr TUInt32 kVersionMismatch = 0x0E000000;
    static constexpr TUInt32 kNotANumber = 0x0F000000;
    static constexpr TUInt32 kNotSupported = 0x10000000;
    static constexpr TUInt32 kNotInitialized = 0x11000000;
    static constexpr TUInt32 kAlreadyInitialized = 0x12000000;
    static constexpr TUInt32 kMissingParam = 0x13000000;
    static constexpr TUInt32 kStopped = 0x14000000;
    static constexpr TUInt32 kUnknownError = 0x15000000;
};
