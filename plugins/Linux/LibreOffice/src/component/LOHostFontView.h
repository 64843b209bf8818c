#pragma once

// soffice's own font list. soffice builds it once: a face that fontconfig
// gains later is not used, not even after fontconfig is brought up to date
// in its process. What makes a face usable at once, for the document being
// opened and every later one, is the path soffice takes for fonts embedded in
// documents: OutputDevice::AddTempDevFont (file URL, family) on the default
// device, then OutputDevice::ImplRefreshAllFontData (true). Those are C++
// functions of libmergedlo.so, not UNO API, so they are found by their 7.4
// mangled names when the adapter starts; when one is missing the view cannot
// be refreshed (logged once) and activated faces reach soffice at its next
// start. A deactivated face stays usable until soffice restarts.
//
// soffice takes a file once: the same file given again under another family
// is ignored. A face is given under another of its family names as a link
// to its file, named apart, in a private folder of the view's.
//
// Threads: VCL's; callers hold soffice's SolarMutex (document events and the
// main thread's callbacks do) and the adapter lock.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GAutoTempFolder.h"

class LOHostFontView
{
public:
    static LOHostFontView& Get();

    // Finds the functions; true when all are there. Later calls answer the first.
    bool Bind();
    bool IsBound() const { return mBound; }

    // Adds the face file under family to soffice's list (once per file and
    // family; a file may be given under several); false when unbound or
    // soffice refused it. Refresh makes the list show it.
    bool AddFontFile(const std::string& path, const std::string& family);
    // Whether AddFontFile gave soffice that file under that family.
    bool HasFontFile(const std::string& path, const std::string& family) const
    {
        return mAddedFiles.count({path, family}) != 0;
    }
    // How many files (under a family each) AddFontFile gave soffice so far.
    size_t GetGivenCount() const { return mGivenFamilies.size(); }
    // The families of the files given after the first count of them, as
    // given (a family once however many of its files).
    std::set<std::string> GetFamiliesGivenSince(size_t count) const;
    // Rebuilds soffice's font data (new font lists included).
    void Refresh();
    // Whether soffice's default device offers that family.
    bool IsFamilyAvailable(const std::string& family) const;
    // Whether the calling thread holds soffice's SolarMutex, which the list's
    // calls need; false when that cannot be told. soffice calls some of the
    // adapter's services without it (a type detection for a remote client's
    // load runs on the bridge's thread).
    bool CallerHoldsSolarMutex() const;

private:
    bool mTried = false;
    bool mBound = false;
    void* mGetDefaultDevice = nullptr;
    void* mAddTempDevFont = nullptr;
    void* mRefreshAllFontData = nullptr;
    void* mIsFontAvailable = nullptr;
    void* mGetSolarMutex = nullptr;
    void* mIsCurrentThread = nullptr;
    std::set<std::pair<std::string, std::string>> mAddedFiles;
    // The family of each given file, in the order given.
    std::vector<std::string> mGivenFamilies;
    GScopedAutoTempFolder mLinks;
    uint32_t mLinkCount = 0;
};
