// The exported functions of name previews, web fonts and panel tracking.

#include <set>
#include <string>

#include "PluginExports.h"

using PluginInterface::GuardedCode;

extern "C" {

uint32_t GetGoogleFonts(CorvantaPluginFacadeRef pFacade, CFMutableArrayRef googleFonts)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(googleFonts);
        GPluginResultset resultSet;
        PI_CHK_ERR(pFacade->GetGoogleFonts(resultSet));
        PI_CHK_ERR(PluginInterface::ResultSetToCFArray(resultSet, googleFonts));
        return 0;
    });
}

uint32_t GetIsGoogleWebFontsEnabled(CorvantaPluginFacadeRef pFacade, uint32_t* isEnabled)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(isEnabled);
        bool tmp = false;
        PI_CHK_ERR(pFacade->GetIsGoogleWebFontsEnabled(tmp));
        *isEnabled = tmp ? 1 : 0;
        return 0;
    });
}

uint32_t SetGoogleWebFontsEnabled(CorvantaPluginFacadeRef pFacade, int32_t enable)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_ERR(pFacade->SetGoogleWebFontsEnabled(enable != 0));
        return 0;
    });
}

uint32_t CanAccessGoogleFonts(CorvantaPluginFacadeRef pFacadeInstanceHandle)
{
    return PluginInterface::Guarded<uint32_t>(0, [&]() -> uint32_t {
        uint32_t isStandalone = 0;
        const TUInt32 err = GetIsStandaloneMode(pFacadeInstanceHandle, &isStandalone);
        if (err != 0)
        {
            GCHK_IF_LOG_(PI_LEVEL, PluginInterface::LogId(), true, err,
                         "GetIsStandaloneMode(pFacadeInstanceHandle, &isStandalone)");
            return 0;
        }
        return isStandalone != 0 ? 1 : 0;
    });
}

uint32_t GetRenderedPNGsDirectory(CorvantaPluginFacadeRef pFacade, unsigned long bufferSize, char* path)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(path);
        std::string pathStr;
        PI_CHK_ERR(pFacade->GetRenderedPNGsDirectory(pathStr));
        // The path is refused rather than cut: a cut path names another folder.
        PI_CHK_COND(bufferSize == 0 || pathStr.size() > bufferSize - 1, CoreErrorCodes::kIndexOutOfRange);
        pathStr.copy(path, pathStr.size());
        path[pathStr.size()] = '\0';
        return 0;
    });
}

uint32_t RenderFontNamePreviewPNGs(CorvantaPluginFacadeRef pFacade, unsigned long highPriorityFontIDCount,
                                   const uint32_t* highPriorityFontIDs, unsigned long allFontIDCount,
                                   const uint32_t* allFontIDs, uint32_t smartListID, uint32_t fontSize,
                                   uint32_t width, uint32_t height, bool render2x)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        if (highPriorityFontIDCount != 0)
            PI_CHK_NULL(highPriorityFontIDs);
        if (allFontIDCount != 0)
            PI_CHK_NULL(allFontIDs);
        const std::set<TUInt32> highPriorityFonts =
            PluginInterface::CreateSetFromArray(highPriorityFontIDCount, highPriorityFontIDs);
        const std::set<TUInt32> allFonts = PluginInterface::CreateSetFromArray(allFontIDCount, allFontIDs);
        if (highPriorityFonts.empty() && allFonts.empty())
            return 0;
        PI_CHK_ERR(pFacade->RenderFontNamePreviewPNGs(highPriorityFonts, allFonts, smartListID, fontSize, width, height,
                                                      render2x));
        return 0;
    });
}

uint32_t TrackFontPanelClick(CorvantaPluginFacadeRef pFacade, uint32_t fontID, const char* version)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        const std::string versionString = version != nullptr ? version : "";
        PI_CHK_ERR(pFacade->TrackFontPanelClick(fontID, versionString));
        return 0;
    });
}

}  // extern "C"
