#include "GString.h"

GString::GString() : mOSString(nullptr)
{
}

GString::GString(const std::string& text) : mUTF8String(text), mOSString(nullptr)
{
}

GString::GString(void* const& osString) : mOSString(osString)
{
    UpdateUTF8StringFromOSString();
}

GString::~GString()
{
    if (mOSString != nullptr)
        OSReleaseOSString(mOSString);
}

void GString::SetUTF8String(const std::string& text, bool updateOSString)
{
    mUTF8String = text;
    if (updateOSString)
        UpdateOSStringFromUTF8();
}

bool GString::UpdateOSStringFromUTF8()
{
    if (mOSString != nullptr)
    {
        OSReleaseOSString(mOSString);
        mOSString = nullptr;
    }
    mOSString = OSMakeOSStringFromUTF8String(mUTF8String);
    return mOSString != nullptr;
}

void GString::SetOSString(void* const& osString, bool releaseOld)
{
    // Adopting the object already held must not release it first.
    if (mOSString != nullptr && releaseOld && mOSString != osString)
        OSReleaseOSString(mOSString);
    mOSString = osString;
    UpdateUTF8StringFromOSString();
}

bool GString::UpdateUTF8StringFromOSString()
{
    if (mOSString == nullptr)
    {
        mUTF8String.clear();
        return false;
    }
    mUTF8String = OSMakeUTF8StringFromOSString(mOSString);
    return true;
}

bool GString::ValidateUTF8String(const std::string& text)
{
    size_t runLength = 0;
    for (const char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == 0)
            continue;
        if (byte >= 0x80)
        {
            if (byte == 0xC0 || byte == 0xC1 || byte > 0xF4)
                return false;
            ++runLength;
            continue;
        }
        if (runLength == 1)
            return false;
        runLength = 0;
    }
    return runLength != 1;
}
