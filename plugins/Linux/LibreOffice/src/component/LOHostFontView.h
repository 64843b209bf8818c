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
// Threads: VCL's; callers hold soffice's SolarMutex (document events and the
// main thread's callbacks do) and the adapter lock.

#include <set>
#include <string>

class LOHostFontView
{
public:
    static LOHostFontView& Get();

    // Finds the functions; true when all are there. Later calls answer the first.
    bool Bind();
    bool IsBound() const { return mBound; }

    // Adds the face file under family to soffice's list (once per file) and
    // refreshes the list; false when unbound or soffice refused it.
    bool AddFontFile(const std::string& path, const std::string& family);
    // Whether AddFontFile gave soffice that file.
    bool HasFontFile(const std::string& path) const { return mAddedFiles.count(path) != 0; }
    // Rebuilds soffice's font data (new font lists included).
    void Refresh();
    // Whether soffice's default device offers that family.
    bool IsFamilyAvailable(const std::string& family) const;

private:
    bool mTried = false;
    bool mBound = false;
    void* mGetDefaultDevice = nullptr;
    void* mAddTempDevFont = nullptr;
    void* mRefreshAllFontData = nullptr;
    void* mIsFontAvailable = nullptr;
    std::set<std::string> mAddedFiles;
};
