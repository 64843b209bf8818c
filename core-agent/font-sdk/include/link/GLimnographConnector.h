#pragma once

// GLimnographConnector: this process's end of the renderer helper program
// Limnograph, which draws the glyph masks of the similar-font index or the
// previews of faces this process does not draw itself; the purpose is fixed
// once. The helper is launched on first use under two IPC names made for
// that launch ("limnograph.client.<uuid>" ours, "limnograph.renderer.<uuid>"
// the helper's), pinged, and relaunched when it has exited. Each request is
// one key/value tree as XML and waits for its reply; a request that times
// out ends and reaps the helper and drops its client, so its late reply can
// never be taken for the next request's. The helper lies beside the agent
// (GOrchidraConfig::OSGetPathToInstalledAgent), or at the path given with
// SetHelperPath (tests).
//
// The destructor sends nothing: owners call QuitRenderer first. The owner
// makes one call at a time, but for a stopping quit, which may come from
// another thread while a request waits: the helper's process and client
// sit under one lock that no call holds across a wait. A helper told to quit
// without an answer answers nothing more, so from that quit on a waited
// request (the one waiting, one that crossed the quit, or a later one) ends
// at once with CoreErrorCodes::kStopped and launches no helper. Failures log
// under "LimnographConnector".

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "GFileSystemSpec.h"
#include "GIPCClient.h"
#include "GKVTree.h"
#include "GProcessManager.h"
#include "GTypes.h"

// The helper's command line, message keys and values, shared by the
// connector, its callers and the helper.
class GLimnographConstants
{
public:
    GLimnographConstants() = delete;

    static const std::string& GetGenerateGlyphsCLICommand();
    static const std::string& GetGeneratePNGsCLICommand();
    static const std::string& GetAgentIPCArg();
    static const std::string& GetReceiverIPCArg();
    static const std::string& GetAgentProcessIDArg();
    static const std::string& GetProductModeArg();
    static const std::string& GetCommandKey();
    static const std::string& GetRenderCommand();
    static const std::string& GetQuitCommand();
    static const std::string& GetKinseekerIsStoppingKey();
    static const std::string& GetRenderFontIDsKey();
    static const std::string& GetRenderCodepointsKey();
    static const std::string& GetRenderFontInfoKey();
    static const std::string& GetRenderFontIDKey();
    static const std::string& GetRenderTextKey();
    static const std::string& GetPNGWidthKey();
    static const std::string& GetPNGHeightKey();
    static const std::string& GetPNGFontSizeKey();
    static const std::string& GetPNGAlsoRender2xKey();
    static const std::string& GetErrorKey();
    static const std::string& GetRenderResponseDataKey();
    static const std::string& GetRenderPNGRenderedFontsKey();
    static const std::string& GetRenderPNGDataKey();
    static const std::string& GetRenderPNG2xDataKey();
    // The index records a font without any rendered glyph under it.
    static TUInt32 GetIllegalCodepoint() { return 0xFFFF; }
    // The IPC name stems; a launch appends one UUID to both.
    static const std::string& GetClientIPCNameStem();
    static const std::string& GetRendererIPCNameStem();
};

class GLimnographConnector
{
public:
    static constexpr TUInt32 kPingTimeout = 30000;
    static constexpr TUInt32 kRenderMessageTimeout = 30000;
    static constexpr TUInt32 kQuitTimeout = 30000;

    enum EConnectionType
    {
        kConnectionType_Uninitialized = 0,
        kConnectionType_Kinseeker = 1,
        kConnectionType_PNG = 2
    };

    GLimnographConnector();
    virtual ~GLimnographConnector();

    // kAlreadyInitialized once a type is set, also for the same type.
    virtual TUInt32 InitConnectionForKinseeker();
    virtual TUInt32 InitConnectionForPNGRendering();
    // stopping: the owner is going away; a quit is sent without waiting,
    // waited requests end (see the top of this file) and nothing else is
    // done. Otherwise the helper is asked to quit, waited for, ended when it
    // stays, and reaped.
    virtual TUInt32 QuitRenderer(bool stopping);
    // Glyph masks of the fonts for the characters; kNotSupported unless the
    // connector is for glyphs.
    virtual TUInt32 SendKinseekerRenderCommand(const std::vector<TUInt32>& fontIDs, const std::set<TUInt32>& codepoints,
                                               GKVTree& reply);
    // The PNG previews of one font; kNotSupported unless the connector is
    // for PNGs; GLibXMLSerializable::kInvalidTextContent, sending nothing,
    // for a text XML cannot carry.
    virtual TUInt32 SendPNGRenderCommand(TUInt32 fontID, bool alsoRender2x, const std::string& text, TUInt32 width,
                                         TUInt32 height, TUInt32 fontSize, GKVTree& reply);
    // Makes sure a helper runs; a failed launch leaves none behind.
    virtual TUInt32 LaunchRenderer();
    // The quit, to a helper that runs only, launching none; a helper that
    // has ended, or ends during the send, is no failure.
    virtual TUInt32 SendQuitCommand(bool stopping, GKVTree& reply);
    virtual TUInt32 LaunchAndSendRendererMessage(const GKVTree& message, bool synchronously, TUInt32 timeout,
                                                 GKVTree& reply);
    // An empty reply leaves reply empty.
    virtual TUInt32 SendRendererMessage(const GKVTree& message, bool synchronously, TUInt32 timeout, GKVTree& reply);
    virtual TUInt32 GetRendererExecutableSpec(GFileSystemSpec& path);

    static std::string GetRendererExecutableNameMac() { return "Limnograph"; }
    static std::string GetRendererExecutableNameWin() { return "Limnograph.exe"; }

    // Tests: the helper program every connector of this process starts (an
    // empty path restores the one beside the agent), and shorter waits.
    static void SetHelperPath(const GFileSystemSpec& helperPath);
    void SetTimeouts(TUInt32 pingTimeout, TUInt32 renderTimeout);
    bool IsRendererRunning() const;
    EConnectionType GetConnectionType() const { return mConnectionType; }

private:
    GLimnographConnector(const GLimnographConnector&) = delete;
    GLimnographConnector& operator=(const GLimnographConnector&) = delete;

    // Ends the helper if it still runs, waits for its exit and releases
    // process and client.
    TUInt32 EndRenderer();
    std::shared_ptr<GProcessManager> GetProcess() const;
    std::shared_ptr<GIPCClient> GetClient() const;
    bool IsStopping() const;

    mutable std::mutex mStateLock;  // guards the three below

    EConnectionType mConnectionType = kConnectionType_Uninitialized;
    std::shared_ptr<GProcessManager> mRendererProcess;
    std::shared_ptr<GIPCClient> mRendererIPCClient;
    // Set by a stopping quit, for good.
    bool mStopping = false;
    TUInt32 mPingTimeout = kPingTimeout;
    TUInt32 mRenderTimeout = kRenderMessageTimeout;
};
