#include "GSqliteColumnDef.h"

#include "GStringUtils.h"

namespace
{
const char* const kStringNoCaseName = "StringNoCase";
}

GSqliteCollationSequence::GSqliteCollationSequence(const std::string& name) : m_strName(name) {}

GSqliteCollationSequence::~GSqliteCollationSequence() {}

GSqliteStringCollationSequence::GSqliteStringCollationSequence()
    : GSqliteCollationSequence(kStringNoCaseName)
{
}

GSqliteStringCollationSequence::GSqliteStringCollationSequence(const std::string& name)
    : GSqliteCollationSequence(name)
{
}

GSqliteStringCollationSequence::~GSqliteStringCollationSequence() {}

int GSqliteStringCollationSequence::Compare(char* const& a, char* const& b) const
{
    return GStringUtils::OSCompareStringsNoCase(GStringUtils::kStringEncoding_UTF8, a, b);
}

int GSqliteStringCollationSequence::Compare(char* const& a, unsigned int aLength, char* const& b,
                                            unsigned int bLength) const
{
    return GStringUtils::OSCompareStringsNoCase(GStringUtils::kStringEncoding_UTF8, a, aLength, b,
                                                bLength);
}
