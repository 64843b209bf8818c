#pragma once

// GUuid: the system's 128-bit identifier, held as its canonical text
// (8-4-4-4-12 hexadecimal digits, upper case, no braces). The empty text is
// the empty identifier, GUuid::kEmptyUuid, used wherever an identifier is
// optional. Every text that enters through Set or the generator is upper-cased,
// so equal identifiers have equal texts and compare byte for byte.
//
// A GUuid is a plain value: one thread may change it, any number may read it.
// The generator (libuuid, random form) may be called from any thread.

#include <string>

#include "GErrorCodeTable.h"
#include "GTypes.h"

class GUuid
{
public:
    static const TUInt32 kInvalidUUIDFormat = FM_REGISTERED_ERROR_CODE(GUuid, kInvalidUUIDFormat);

    // The empty identifier; read-only after static initialisation.
    static const GUuid kEmptyUuid;

    // A newly generated identifier.
    GUuid();
    // true: the empty identifier; false: a newly generated one.
    explicit GUuid(bool bEmpty);
    GUuid(const GUuid& other) = default;
    GUuid& operator=(const GUuid& other);

    // Stores a valid text (IsValidUUID) upper-cased and returns 0; otherwise
    // logs under "GUuid" and returns kInvalidUUIDFormat, keeping the old value.
    TUInt32 Set(const std::string& strGuid);

    // The text; the reference stays valid until this value changes.
    const std::string& GetString() const { return mGuid; }
    operator std::string() const { return mGuid; }

    bool empty() const;
    void clear();

    // True for the empty text and for the canonical form with digits of
    // either case; each rejection writes one check line under "GUuid".
    static bool IsValidUUID(const std::string& strGuid);

    // A new random identifier in canonical form; the empty text on failure.
    static std::string OSGenerateUuid();

private:
    std::string mGuid;
};

bool operator==(const GUuid& a, const GUuid& b);
bool operator!=(const GUuid& a, const GUuid& b);
bool operator<(const GUuid& a, const GUuid& b);
