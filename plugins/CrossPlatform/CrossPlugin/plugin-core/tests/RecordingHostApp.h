/*
 * Turns host callbacks into strings appended to one shared vector, so that a test can compare what
 * the host was told and in which order. Most overrides append their name and arguments directly;
 * the four progress ones hand their dictionary to Progress. The inline overrides only append, so
 * entries of earlier steps stay until a test clears the vector itself.
 */
#pragma once

// The host callback object of the plug-in core's tests: every call as one
// line ("FontActivated 7"), in order, for the tests to read back.

#include <string>
#include <vector>

#include "HostAppInterface.h"

class RecordingHostApp : public HostAppInterface
{
public:
    // The test binary's one host object (GetHostAppInterface's).
    static RecordingHostApp& Get();

    // Public so that tests can read and clear it directly. It has no lock, so callbacks and the
    // reading test must not run on different threads at the same time.
    std::vector<std::string> calls;

    void RebuildWorkgroupsMenu() override { calls.push_back("RebuildWorkgroupsMenu"); }
    void HandlePanelDataChanged() override { calls.push_back("HandlePanelDataChanged"); }
    void SetLoggedInState(bool loggedIn, EServerType serverType) override
    {
        // std::to_string writes a bool as 1 or 0 and the server type as its number: true with a
        // type of value 2 gives "SetLoggedInState 1 2".
        calls.push_back("SetLoggedInState " + std::to_string(loggedIn) + " " + std::to_string(serverType));
    }
    void SetIsOnline(bool online) override { calls.push_back("SetIsOnline " + std::to_string(online)); }
    void FontActivated(UInt32 id) override { calls.push_back("FontActivated " + std::to_string(id)); }
    void DesignActivationFailedComplianceCheck(UInt32 id) override
    {
        calls.push_back("DesignActivationFailedComplianceCheck " + std::to_string(id));
    }
    void FontDeactivated(UInt32 id) override { calls.push_back("FontDeactivated " + std::to_string(id)); }
    void FontMissing(UInt32 id) override { calls.push_back("FontMissing " + std::to_string(id)); }
    void BulkReplicationProgress(CFDictionaryRef progress) override { Progress("BulkReplicationProgress", progress); }
    void BulkReplicationStopped() override { calls.push_back("BulkReplicationStopped"); }
    void IncrementalReplicationProgress(CFDictionaryRef progress) override
    {
        Progress("IncrementalReplicationProgress", progress);
    }
    void IncrementalReplicationStopped() override { calls.push_back("IncrementalReplicationStopped"); }
    void GoogleReplicationProgress(CFDictionaryRef progress) override
    {
        Progress("GoogleReplicationProgress", progress);
    }
    void GoogleReplicationStopped() override { calls.push_back("GoogleReplicationStopped"); }
    void GoogleWebFontsEnabled(bool enabled) override
    {
        calls.push_back("GoogleWebFontsEnabled " + std::to_string(enabled));
    }
    void FontServerReplicationProgress(CFDictionaryRef progress) override
    {
        Progress("FontServerReplicationProgress", progress);
    }
    void FontServerReplicationStopped() override { calls.push_back("FontServerReplicationStopped"); }
    void PreviewPNGsRendered(CFDictionaryRef images) override
    {
        // A null dictionary is recorded as -1, which keeps it apart from an empty one, recorded as
        // 0.
        calls.push_back("PreviewPNGsRendered " + std::to_string(images != nullptr ? CFDictionaryGetCount(images) : -1));
    }
    void SmartListsChanged() override { calls.push_back("SmartListsChanged"); }
    void OfflineDownloadFinished() override { calls.push_back("OfflineDownloadFinished"); }

private:
    // The step of a progress dictionary: "stepIndex/numSteps text".
    void Progress(const char* name, CFDictionaryRef progress);
};
