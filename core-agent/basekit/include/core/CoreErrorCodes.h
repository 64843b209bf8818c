#pragma once

// The generic error codes shared by every class. A generic code carries its
// number in the top byte and zeros below, so any non-zero code whose low 24
// bits are 0 is generic; class codes put the component in bits 23..12 and the
// class number in bits 11..0 (see GErrorCodeRegistry.h).
#include "GErrorCodeTable.h"
#include "GTypes.h"

struct CoreErrorCodes
{
    static constexpr TUInt32 kSuccess = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kSuccess);
    static constexpr TUInt32 kError = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kError);
    static constexpr TUInt32 kFatalError = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kFatalError);
    static constexpr TUInt32 kUnstatic = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kUnstatic);
    static constexpr TUInt32 kInvalidParam = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kInvalidParam);
    static constexpr TUInt32 kNullPointer = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kNullPointer);
    static constexpr TUInt32 kOutOfMemory = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kOutOfMemory);
    static constexpr TUInt32 kNotFound = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kNotFound);
    static constexpr TUInt32 kNotImplemented = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kNotImplemented);
    static constexpr TUInt32 kItemAlreadyExists =
        FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kItemAlreadyExists);
    static constexpr TUInt32 kItemNotHandled = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kItemNotHandled);
    static constexpr TUInt32 kIndexOutOfRange = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kIndexOutOfRange);
    static constexpr TUInt32 kDatabaseError = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kDatabaseError);
    static constexpr TUInt32 kVersionMismatch = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kVersionMismatch);
    static constexpr TUInt32 kNotANumber = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kNotANumber);
    static constexpr TUInt32 kNotSupported = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kNotSupported);
    static constexpr TUInt32 kNotInitialized = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kNotInitialized);
    static constexpr TUInt32 kAlreadyInitialized =
        FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kAlreadyInitialized);
    static constexpr TUInt32 kMissingParam = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kMissingParam);
    static constexpr TUInt32 kStopped = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kStopped);
    static constexpr TUInt32 kUnknownError = FM_REGISTERED_ERROR_CODE(CoreErrorCodes, kUnknownError);
};
