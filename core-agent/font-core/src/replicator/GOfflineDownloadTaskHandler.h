#pragma once

// GOfflineDownloadTaskHandler: the one-shot task "OfflineDownload", which
// fetches ahead of use every file of the user's server libraries that is not
// yet in the vault, so the fonts are at hand when the server cannot be
// reached. A run lists the faces to fetch (vault faces of font-server and team
// libraries with a server UUID, whose file is not ready, made for this
// platform), hands them out one at a time, in ascending id order, to a
// configured number of download threads ("fonts.downloads.threads", 5 by default), and posts a
// progress notification before each face and one finished notification at the
// end (only when faces were listed). A face whose licence forbids the
// download does not fail the run; it is listed in the finished notification.
//
// At most one run exists: StartOfflineDownload stops the previous run and
// waits for its end before it schedules a new one. StopOfflineDownload asks a
// run to stop: the threads finish the faces in hand and the run reports
// CoreErrorCodes::kStopped. Asset recycling pauses while a run lasts and runs
// once at its end.

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "GErrorCodeTable.h"
#include "GKVControlMessages.h"
#include "GTaskHandler.h"

class GKVTree;
class GOrchidraAssetRef;
class GThread;

class GOfflineDownloadTaskHandler : public GTaskHandler
{
public:
    typedef std::map<TUInt32, std::string> TFontsToDownload;
    // The asset store's answer for a font whose licence forbids the download.
    static constexpr TUInt32 kLicenseComplianceViolation =
        FM_REGISTERED_ERROR_CODE(GOrchidraAssetManager, kLicenseComplianceViolation);

    static TUInt32 StartOfflineDownload();
    static TUInt32 StopOfflineDownload();

    GOfflineDownloadTaskHandler();
    ~GOfflineDownloadTaskHandler() override;

    TUInt32 HandleTask() override;

    // Font-server and team libraries with a server UUID.
    virtual TUInt32 GetSharedWorkgroups(std::vector<TUInt32>& workgroupIDs);
    // Face id to PostScript name of the faces to fetch.
    virtual TUInt32 GetAllFontsToDownload(TFontsToDownload& fonts);
    // A refused licence sets nonCompliant and gives 0.
    virtual TUInt32 AcquireAsset(TUInt32 assetID, std::unique_ptr<GOrchidraAssetRef>& asset, bool& nonCompliant);
    virtual TUInt32 AcquireAsset(TUInt32 assetID, std::unique_ptr<GOrchidraAssetRef>& asset);
    virtual TUInt32 GetAssetFileIDsFromFontID(TUInt32 fontID, TUInt32& dizovariAssetID, TUInt32& printerAssetID);
    virtual void BroadcastProgressNotification(TUInt32 index, TUInt32 numFonts, const std::string& postscriptName);
    virtual void BroadcastFinishedNotification(TUInt32 result, const std::set<TUInt32>& nonCompliant);
    virtual void PostNotification(const std::string& name, const GKVTree& data);
    virtual TUInt32 ExecuteRecycleAssetsTask();
    virtual TUInt32 GetNumDownloadThreads();
    // Fetches the next face's files; done once every face was handed out.
    virtual TUInt32 DownloadNextFont(bool& done);

    static unsigned int DownloadFontsThreadFunc(GThread* thread);

private:
    std::vector<std::shared_ptr<GThread>> mThreads;
    std::mutex mDownloadLock;
    TFontsToDownload mFontsToDownload;
    TFontsToDownload::const_iterator mNextFont;
    std::set<TUInt32> mNonCompliant;
};
