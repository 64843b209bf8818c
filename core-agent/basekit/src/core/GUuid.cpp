/*
 * Keeps an identifier as text, either 36 characters long or empty for no identifier. Set validates
 * a text and passes it through OSToUpperCase before storing it, so equality and order can be plain
 * comparisons of the text.
 */
#include "GUuid.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "GUuid";
} // namespace

const TUInt32 GUuid::kInvalidUUIDFormat;
const GUuid GUuid::kEmptyUuid(true);

GUuid::GUuid() : mGuid(OSGenerateUuid())
{
}

// true gives the empty identifier, false a newly generated one.
GUuid::GUuid(bool bEmpty)
{
    if (!bEmpty)
        mGuid = OSGenerateUuid();
}

GUuid& GUuid::operator=(const GUuid& other)
{
    if (this != &other)
        mGuid = other.mGuid;
    return *this;
}

TUInt32 GUuid::Set(const std::string& strGuid)
{
    // Checked before the assignment, so a refused text leaves the old identifier in place.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !IsValidUUID(strGuid), kInvalidUUIDFormat);
    mGuid = GStringUtils::OSToUpperCase(strGuid);
    return CoreErrorCodes::kSuccess;
}

// The empty identifier's text is the empty text; comparing with it directly
// keeps empty() usable during other units' static initialisation.
bool GUuid::empty() const
{
    return mGuid.empty();
}

void GUuid::clear()
{
    mGuid.clear();
}

bool GUuid::IsValidUUID(const std::string& strGuid)
{
    // The empty text is valid, so Set with it empties the identifier.
    if (strGuid.empty())
        return true;
    const size_t length = strGuid.length();
    if (length != 36)
    {
        CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, length != 36, kInvalidUUIDFormat);
        return false;
    }
    for (size_t idx = 0; idx < length; ++idx)
    {
        // The hyphens of the 8-4-4-4-12 grouping stand at these indexes; the other positions must
        // hold hex digits.
        if (idx == 8 || idx == 13 || idx == 18 || idx == 23)
        {
            if (strGuid[idx] != '-')
            {
                CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, strGuid[idx] != '-',
                             kInvalidUUIDFormat);
                return false;
            }
        }
        else if (!GStringUtils::IsValidHexChar(strGuid[idx]))
        {
            CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId,
                         !GStringUtils::IsValidHexChar(strGuid[idx]), kInvalidUUIDFormat);
            return false;
        }
    }
    return true;
}

bool operator==(const GUuid& a, const GUuid& b)
{
    return a.GetString().compare(b.GetString()) == 0;
}

bool operator!=(const GUuid& a, const GUuid& b)
{
    return !(a == b);
}

// Orders by the bytes of the text, with the empty identifier before all others.
bool operator<(const GUuid& a, const GUuid& b)
{
    return a.GetString().compare(b.GetString()) < 0;
}
