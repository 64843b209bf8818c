/*
 * Hands font files to soffice's default device and rebuilds its font lists, through function
 * addresses that Bind looks up once. Bind has to run first: until then the other calls into
 * soffice do nothing or answer false. AddFontFile records what soffice accepted, both as pairs of
 * file and family, to spot repeats, and as a list in the order given, from which
 * GetFamiliesGivenSince answers. A file added is followed by Refresh, which AddFontFile leaves to
 * its caller, so several files can share one rebuild.
 */
#include "LOHostFontView.h"

#include <algorithm>

#include <unistd.h>

#include <osl/file.hxx>
#include <rtl/ustring.hxx>
#include <string_view>

#include "LOHostFunction.h"
#include "LOUnoStrings.h"
#include "PluginTraceLog.h"

namespace
{
// LibreOffice 7.4's names (x86-64 Itanium C++ ABI).
const char* const kGetDefaultDevice = "_ZN11Application16GetDefaultDeviceEv";
const char* const kAddTempDevFont = "_ZN12OutputDevice14AddTempDevFontERKN3rtl8OUStringES3_";
const char* const kRefreshAllFontData = "_ZN12OutputDevice22ImplRefreshAllFontDataEb";
const char* const kGetSolarMutex = "_ZN10comphelper10SolarMutex3getEv";
const char* const kIsCurrentThread = "_ZNK10comphelper10SolarMutex15IsCurrentThreadEv";
const char* const kIsFontAvailable = "_ZNK12OutputDevice15IsFontAvailableESt17basic_string_viewIDsSt11char_traitsIDsEE";

// The member functions take the device as their first argument.
using GetDefaultDeviceFunction = void* (*)();
using AddTempDevFontFunction = bool (*)(void* device, const rtl::OUString& fileURL, const rtl::OUString& family);
using RefreshAllFontDataFunction = void (*)(bool newFontLists);
using IsFontAvailableFunction = bool (*)(const void* device, std::u16string_view family);
}  // namespace

LOHostFontView& LOHostFontView::Get()
{
    static LOHostFontView sView;
    return sView;
}

bool LOHostFontView::Bind()
{
    if (mTried)
        return mBound;
    // Set before the lookups, so a failed attempt counts too and its errors are logged once.
    mTried = true;
    auto find = [](const char* name)
    { return LOFindHostFunction(name, "fonts activated now reach LibreOffice at its next start"); };
    mGetDefaultDevice = find(kGetDefaultDevice);
    mAddTempDevFont = find(kAddTempDevFont);
    mRefreshAllFontData = find(kRefreshAllFontData);
    mIsFontAvailable = find(kIsFontAvailable);
    mGetSolarMutex = find(kGetSolarMutex);
    mIsCurrentThread = find(kIsCurrentThread);
    // The font query and the two mutex functions are not required here. The methods using them
    // test their own pointers and answer false without them.
    mBound = mGetDefaultDevice != nullptr && mAddTempDevFont != nullptr && mRefreshAllFontData != nullptr;
    return mBound;
}

bool LOHostFontView::AddFontFile(const std::string& path, const std::string& family)
{
    if (!mBound || path.empty() || family.empty())
        return false;
    // A repeat succeeds without a call to soffice and without growing mGivenFamilies, so the given
    // count stays the same.
    if (HasFontFile(path, family))
        return true;
    std::string given = path;
    // A file given under some family already: another family takes a link.
    const auto givenBefore = mAddedFiles.lower_bound({path, std::string()});
    // Pairs sort by path, then family, and the empty family sorts first, so lower_bound lands on
    // the path's first pair if it has one. With ("/f/A.ttf", "One") recorded, asking for
    // "/f/A.ttf" under "Two" finds that pair and goes on to make a link.
    if (givenBefore != mAddedFiles.end() && givenBefore->first == path)
    {
        GFileSystemSpec folder;
        if (mLinks.GetFolderPath(folder) != 0)
            return false;
        // The counter keeps names apart even for files of the same name from different folders:
        // the first link to "/f/A.ttf" ends in "/1-A.ttf". It has gone up even if the link then
        // fails, so no number is used twice.
        given = folder.GetFullPath() + "/" + std::to_string(++mLinkCount) + "-" + path.substr(path.rfind('/') + 1);
        if (::symlink(path.c_str(), given.c_str()) != 0)
        {
            OutputIndentedAndFormattedString(0, "*** ERROR:  no link to '%s' for the family '%s'", path.c_str(),
                                             family.c_str());
            return false;
        }
    }
    rtl::OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(FromUtf8(given), url) != osl::FileBase::E_None)
        return false;
    void* device = reinterpret_cast<GetDefaultDeviceFunction>(mGetDefaultDevice)();
    if (device == nullptr)
        return false;
    const bool added = reinterpret_cast<AddTempDevFontFunction>(mAddTempDevFont)(device, url, FromUtf8(family));
    OutputIndentedAndFormattedString(0, "AddTempDevFont('%s', '%s') = %d", given.c_str(), family.c_str(), added);
    if (added)
    {
        // Recorded under the original path, not the link's, since HasFontFile is asked with the
        // original. A refused file is not recorded and can be tried again.
        mAddedFiles.emplace(path, family);
        mGivenFamilies.push_back(family);
    }
    return added;
}

std::set<std::string> LOHostFontView::GetFamiliesGivenSince(size_t count) const
{
    // The min keeps the start inside the list: after "A", "B", "A", a count of 1 gives A and B,
    // and a count of 5 gives an empty set.
    return std::set<std::string>(mGivenFamilies.begin() + static_cast<std::ptrdiff_t>(std::min(count, mGivenFamilies.size())),
                                 mGivenFamilies.end());
}

void LOHostFontView::Refresh()
{
    if (mBound)
        reinterpret_cast<RefreshAllFontDataFunction>(mRefreshAllFontData)(true);
}

bool LOHostFontView::IsFamilyAvailable(const std::string& family) const
{
    if (!mBound || mIsFontAvailable == nullptr)
        return false;
    void* device = reinterpret_cast<GetDefaultDeviceFunction>(mGetDefaultDevice)();
    if (device == nullptr)
        return false;
    const rtl::OUString name = FromUtf8(family);
    // The view only borrows the characters of name, which therefore has to outlive the call.
    return reinterpret_cast<IsFontAvailableFunction>(mIsFontAvailable)(
        device,
        std::u16string_view(reinterpret_cast<const char16_t*>(name.getStr()), static_cast<size_t>(name.getLength())));
}

bool LOHostFontView::CallerHoldsSolarMutex() const
{
    // Does not depend on mBound: the answer is real whenever Bind found these two functions, even
    // if others are missing.
    if (mGetSolarMutex == nullptr || mIsCurrentThread == nullptr)
        return false;
    using GetSolarMutexFunction = void* (*)();
    using IsCurrentThreadFunction = bool (*)(const void*);
    const void* mutex = reinterpret_cast<GetSolarMutexFunction>(mGetSolarMutex)();
    return mutex != nullptr && reinterpret_cast<IsCurrentThreadFunction>(mIsCurrentThread)(mutex);
}
