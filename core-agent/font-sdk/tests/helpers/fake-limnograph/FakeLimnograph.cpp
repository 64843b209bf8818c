// A stand-in for the renderer helper Limnograph, for the tests of its
// connector and of out-of-process rendering. It speaks the helper's end:
// started with -generateGlyphs or -generatePNGs, -agentIPC=, -receiverIPC=,
// -agentProcessID= and -productMode=, it serves under the receiver name and
// answers each "render" command with "err" 0 and either one
// "rendered_fonts" entry whose "png_data" (and "png_2x_data" when asked) is
// a PNG of the text drawn in the system font, or "bitmasks" with, for each
// font, one 64-wide mask a character (rows: 1 + codepoint % 8, ink on the
// row of font id % rows); font 0 gets an empty tree. A waited quit is
// answered, then it exits.
//
// Test hooks: a glyph request for font 666 or a PNG request for the text
// "slow" is answered only after 1.5 s; FAKE_LIMNOGRAPH_HANG_FONT names a
// font id whose glyph request is never answered, and then
// FAKE_LIMNOGRAPH_HANG_MARK a file made once that request has come (the
// helper reads nothing more, not even a quit). FAKE_LIMNOGRAPH_LOG names a file to
// which it appends "<pid> <arguments>" at start. FAKE_LIMNOGRAPH_REPLY
// picks a faulty answer instead: "no-err", "err-7", "two-entries", "no-2x",
// "empty", "exit-after-answer" (a good answer, then the helper exits),
// "deaf-after-answer" (a good answer, then its receiver ends while the
// process stays, as in a helper on its way out, and then
// FAKE_LIMNOGRAPH_GONE_MARK names a file it makes), or "no-serve" (never
// answers, not even the ping).

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GCanvas.h"
#include "GFileSystemSpec.h"
#include "GFont.h"
#include "GIPCClient.h"
#include "GKSBitmask.h"
#include "GKVTree.h"
#include "GLimnographConnector.h"
#include "GMIMEEncoding.h"
#include "GNameServer.h"
#include "GOrchidraConfig.h"
#include "GSystem.h"
#include "GTextPainter.h"
#include "GWaitable.h"

namespace
{
typedef GLimnographConstants K;

std::string PNGText(const std::string& text, TUInt32 width, TUInt32 height, TUInt32 size)
{
    boost::shared_ptr<GFont> font;
    GCanvas canvas(width, height);
    std::vector<TByte> png;
    std::string base64;
    if (GFont::CreateSystemFont(size, false, font) == 0 && canvas.Initialize() == 0 &&
        GTextPainter::DrawLine(canvas, *font, text, true) == 0 && canvas.GetPNGBytes(png) == 0)
        GMIMEEncoding::Base64Encode(png, base64);
    return base64;
}

unsigned int Number(const GKVTree& tree, const std::string& key)
{
    unsigned int value = 0;
    if (const GValue* pValue = tree.GetValuePtrForKey(key))
        pValue->GetULongValue(value, 0);
    return value;
}

std::vector<unsigned int> Numbers(const GKVTree& tree, const std::string& key)
{
    std::vector<unsigned int> values;
    if (const GValue* pValue = tree.GetValuePtrForKey(key))
        for (unsigned long i = 0; i < pValue->GetCount(); ++i)
        {
            unsigned int value = 0;
            pValue->GetULongValue(value, i);
            values.push_back(value);
        }
    return values;
}

GKVTree GlyphAnswer(const GKVTree& request)
{
    GKVTree masks;
    const std::vector<unsigned int> codepoints = Numbers(request, K::GetRenderCodepointsKey());
    for (unsigned int fontID : Numbers(request, K::GetRenderFontIDsKey()))
    {
        if (fontID == 666)
            GSystem::OSSleep(1500);
        if (const char* hang = std::getenv("FAKE_LIMNOGRAPH_HANG_FONT"))
            if (std::to_string(fontID) == hang)
            {
                if (const char* mark = std::getenv("FAKE_LIMNOGRAPH_HANG_MARK"))
                    std::ofstream(mark) << ::getpid() << '\n';
                GSystem::OSSleep(600000);
            }
        GKVTree font;
        for (unsigned int codepoint : codepoints)
        {
            if (fontID == 0)
                break;
            const TUInt16 rows = static_cast<TUInt16>(1 + codepoint % 8);
            GKSBitmask mask(GKSBitmask::kSupportedWidth, rows);
            for (TUInt16 x = 0; x < GKSBitmask::kSupportedWidth; ++x)
                mask.SetPixel(x, static_cast<TUInt16>(fontID % rows), true);
            std::vector<TByte> bytes;
            mask.WriteBytes(bytes);
            std::string base64;
            GMIMEEncoding::Base64Encode(bytes, base64);
            font.SetValueForKey(GValue(base64), std::to_string(codepoint));
        }
        masks.SetValueForKey(GValue(font), std::to_string(fontID));
    }
    GKVTree reply;
    reply.SetValueForKey(GValue(0u), K::GetErrorKey());
    reply.SetValueForKey(GValue(masks), K::GetRenderResponseDataKey());
    return reply;
}

GKVTree PNGAnswer(const GKVTree& request, const std::string& mode)
{
    GKVTree reply;
    GValue::TreePtr info;
    if (const GValue* pInfo = request.GetValuePtrForKey(K::GetRenderFontInfoKey()))
        pInfo->GetKVTreeValuePtr(info, 0);
    if (!info)
        info.reset(new GKVTree());
    std::string text;
    if (const GValue* pText = info->GetValuePtrForKey(K::GetRenderTextKey()))
        pText->GetUTF8StringValue(text, 0);
    if (text == "slow")
        GSystem::OSSleep(1500);
    bool also2x = false;
    if (const GValue* p2x = info->GetValuePtrForKey(K::GetPNGAlsoRender2xKey()))
        p2x->GetBooleanValue(also2x, 0);
    const TUInt32 width = Number(*info, K::GetPNGWidthKey()), height = Number(*info, K::GetPNGHeightKey());
    const TUInt32 size = Number(*info, K::GetPNGFontSizeKey());

    GKVTree entry;
    entry.SetValueForKey(GValue(PNGText(text, width, height, size)), K::GetRenderPNGDataKey());
    if (also2x && mode != "no-2x")
        entry.SetValueForKey(GValue(PNGText(text, width * 2, height * 2, size * 2)), K::GetRenderPNG2xDataKey());
    std::vector<GValue::TreePtr> entries{GValue::TreePtr(new GKVTree(entry))};
    if (mode == "two-entries")
        entries.push_back(GValue::TreePtr(new GKVTree(entry)));
    if (mode != "no-err")
        reply.SetValueForKey(GValue(static_cast<unsigned int>(mode == "err-7" ? 7 : 0)), K::GetErrorKey());
    reply.SetValueForKey(GValue(entries), K::GetRenderPNGRenderedFontsKey());
    return reply;
}

std::string Value(const std::string& arg, const std::string& name)
{
    const std::string prefix = "-" + name + "=";
    return arg.compare(0, prefix.size(), prefix) == 0 ? arg.substr(prefix.size()) : std::string();
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    const bool glyphs = argv[1] == "-" + K::GetGenerateGlyphsCLICommand();
    if (!glyphs && argv[1] != "-" + K::GetGeneratePNGsCLICommand())
        return 2;
    const std::string agentName = Value(argv[2], K::GetAgentIPCArg());
    const std::string ownName = Value(argv[3], K::GetReceiverIPCArg());
    if (agentName.empty() || ownName.empty() || Value(argv[4], K::GetAgentProcessIDArg()).empty() ||
        Value(argv[5], K::GetProductModeArg()).empty())
        return 2;
    if (const char* log = std::getenv("FAKE_LIMNOGRAPH_LOG"))
    {
        std::ofstream out(log, std::ios::app);
        out << ::getpid();
        for (int i = 1; i < argc; ++i)
            out << ' ' << argv[i];
        out << '\n';
    }
    const char* modeText = std::getenv("FAKE_LIMNOGRAPH_REPLY");
    const std::string mode = modeText != nullptr ? modeText : "";
    if (mode == "no-serve")
    {
        GSystem::OSSleep(60000);
        return 3;
    }
    GFileSystemSpec nameServer;
    if (GOrchidraConfig::OSGetNameServerDatabaseFileSpec(nameServer) == 0)
        GNameServer::GetSharedInstance().SetNameServerFileSpec(nameServer);

    auto client = std::make_unique<GIPCClient>(ownName, agentName);
    if (client->StartReceiving() != 0)
        return 1;
    std::vector<char> message;
    for (;;)
    {
        const TUInt32 wait = client->GetDataAccumulator().WaitForData(1000, message, true);
        if (wait == GTimedWaitable::kWaitTimedOutErr)
            continue;
        if (wait != 0)
            return 1;
        GKVTree request;
        if (request.SetFromXMLBuffer(message.data(), static_cast<unsigned long>(message.size())) != 0)
            continue;
        std::string command;
        if (const GValue* pCommand = request.GetValuePtrForKey(K::GetCommandKey()))
            pCommand->GetUTF8StringValue(command, 0);
        std::string data = " ";
        if (command == K::GetQuitCommand())
        {
            bool stopping = false;
            if (const GValue* pStopping = request.GetValuePtrForKey(K::GetKinseekerIsStoppingKey()))
                pStopping->GetBooleanValue(stopping, 0);
            if (!stopping)
                client->SendRequestAsync(data.c_str(), static_cast<TUInt32>(data.size()));
            return 0;
        }
        if (mode != "empty")
        {
            std::ostringstream xml;
            (glyphs ? GlyphAnswer(request) : PNGAnswer(request, mode)).WriteToXMLStream(xml, "", true, 0);
            data = xml.str();
        }
        client->SendRequestAsync(data.c_str(), static_cast<TUInt32>(data.size()));
        if (mode == "exit-after-answer")
            return 0;
        if (mode == "deaf-after-answer")
        {
            client.reset();
            if (const char* mark = std::getenv("FAKE_LIMNOGRAPH_GONE_MARK"))
                std::ofstream(mark) << ::getpid() << '\n';
            GSystem::OSSleep(600000);
            return 0;
        }
    }
}
