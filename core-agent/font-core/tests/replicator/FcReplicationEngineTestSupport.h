#pragma once

// The replication engine against the fake font server: an engine on the
// test's client with the offline download left out, installed as the
// process's replication manager (the client writes the server's answers to
// its uploads back through it), and the JSON of a server font record.

#include <memory>
#include <string>

#include "../fontserver/FcFontServerTestSupport.h"
#include "GFontServerReplicationEngine.h"

class FcFakeServerEngine : public GFontServerReplicationEngine
{
public:
    explicit FcFakeServerEngine(GFontServerProxy& proxy) : mProxy(proxy) {}
    GFontServerProxy& GetFontServerProxy() override { return mProxy; }
    TUInt32 StopFontDownload() override { return 0; }
    TUInt32 StartFontDownload() override { return 0; }

private:
    GFontServerProxy& mProxy;
};

inline std::string FcFontJSON(const std::string& identifier, const std::string& psName, const std::string& file,
                              const std::string& printerFile = "")
{
    return "{\"font_identifier\":\"" + identifier + "\",\"dizovari_filename\":\"" + file +
           "\",\"printer_filename\":\"" + printerFile + "\",\"display_name\":\"" + psName +
           "\",\"postscript_name\":\"" + psName + "\",\"full_name\":\"" + psName + " Full\",\"win_full_name\":\"" +
           psName +
           "\",\"foundry\":\"Sample Foundry\",\"legacyGlyphSeal\":11,\"glyphSeal\":22,"
           "\"kerning_checksum\":33,\"version\":\"1.5\",\"type\":\"TrueType\",\"platform\":\"xplatform\","
           "\"classification\":\"Sans\",\"family\":\"" +
           psName + " Family\",\"styles\":[\"Regular\"]}";
}

// The fake server's fixture with an engine of type TEngine installed as the
// replication manager while a test runs.
template <typename TEngine = FcFakeServerEngine>
class FcFakeServerEngineTest : public FcFakeFontServerTest
{
protected:
    void SetUp() override
    {
        FcFakeFontServerTest::SetUp();
        mEngine = std::make_shared<TEngine>(*mProxy);
        GFontServerReplicationManager::SetSharedInstance(mEngine);
    }
    void TearDown() override
    {
        GFontServerReplicationManager::SetSharedInstance(nullptr);
        mEngine.reset();
        FcFakeFontServerTest::TearDown();
    }

    std::shared_ptr<TEngine> mEngine;
};
