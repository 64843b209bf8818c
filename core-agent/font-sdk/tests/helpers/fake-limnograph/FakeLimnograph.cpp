// A stand-in for the preview renderer helper Limnograph, for the tests of
// its connector and of out-of-process rendering. It speaks the helper's
// end: started with -listenOnPort, -sendOnPort and -nameserverPath, it
// answers each "render" command with "err" 0 and one "rendered_fonts"
// entry whose "png_data" (and "png_2x_data" when asked) is a PNG of the
// text drawn in the system font, and exits on "quit". The environment
// variable FAKE_LIMNOGRAPH_REPLY picks a faulty answer instead: "no-err",
// "err-7", "two-entries", "no-2x", "empty", or "exit-after-answer" (a
// good answer, then the helper exits).

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "GCanvas.h"
#include "GFileSystemSpec.h"
#include "GFont.h"
#include "GIPCClient.h"
#include "GKVTree.h"
#include "GMIMEEncoding.h"
#include "GNameServer.h"
#include "GTextPainter.h"
#include "GWaitable.h"

namespace
{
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

unsigned int Number(const GKVTree& tree, const char* key)
{
    unsigned int value = 0;
    if (const GValue* pValue = tree.GetValuePtrForKey(key))
        pValue->GetULongValue(value, 0);
    return value;
}

GKVTree Answer(const GKVTree& request, const std::string& mode)
{
    GKVTree reply;
    GValue::TreePtr info;
    if (const GValue* pInfo = request.GetValuePtrForKey("font_info"))
        pInfo->GetKVTreeValuePtr(info, 0);
    if (!info)
        info.reset(new GKVTree());
    std::string text;
    if (const GValue* pText = info->GetValuePtrForKey("text"))
        pText->GetUTF8StringValue(text, 0);
    bool also2x = false;
    if (const GValue* p2x = info->GetValuePtrForKey("pngAlsoRender2x"))
        p2x->GetBooleanValue(also2x, 0);
    const TUInt32 width = Number(*info, "pngWidth"), height = Number(*info, "pngHeight");
    const TUInt32 size = Number(*info, "pngFontSize");

    GKVTree entry;
    entry.SetValueForKey(GValue(PNGText(text, width, height, size)), "png_data");
    if (also2x && mode != "no-2x")
        entry.SetValueForKey(GValue(PNGText(text, width * 2, height * 2, size * 2)), "png_2x_data");
    std::vector<GValue::TreePtr> entries{GValue::TreePtr(new GKVTree(entry))};
    if (mode == "two-entries")
        entries.push_back(GValue::TreePtr(new GKVTree(entry)));
    if (mode != "no-err")
        reply.SetValueForKey(GValue(static_cast<unsigned int>(mode == "err-7" ? 7 : 0)), "err");
    reply.SetValueForKey(GValue(entries), "rendered_fonts");
    return reply;
}
}  // namespace

int main(int argc, char** argv)
{
    std::string listenName, sendName, nameServer;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "-listenOnPort") == 0)
            listenName = argv[i + 1];
        else if (std::strcmp(argv[i], "-sendOnPort") == 0)
            sendName = argv[i + 1];
        else if (std::strcmp(argv[i], "-nameserverPath") == 0)
            nameServer = argv[i + 1];
    }
    if (listenName.empty() || sendName.empty())
        return 2;
    if (!nameServer.empty())
        GNameServer::GetSharedInstance().SetNameServerFileSpec(GFileSystemSpec(nameServer));
    const char* modeText = std::getenv("FAKE_LIMNOGRAPH_REPLY");
    const std::string mode = modeText != nullptr ? modeText : "";

    GIPCClient client(listenName, sendName);
    client.EnsureInitialized();
    std::vector<char> message;
    for (;;)
    {
        const TUInt32 wait = client.GetDataAccumulator().WaitForData(1000, message, true);
        if (wait == GTimedWaitable::kWaitTimedOutErr)
            continue;
        if (wait != 0)
            return 1;
        GKVTree request;
        if (request.SetFromXMLBuffer(message.data(), static_cast<unsigned long>(message.size())) != 0)
            continue;
        std::string command;
        if (const GValue* pCommand = request.GetValuePtrForKey("cmd"))
            pCommand->GetUTF8StringValue(command, 0);
        if (command == "quit")
            return 0;
        std::string data = " ";
        if (mode != "empty")
        {
            std::ostringstream xml;
            Answer(request, mode).WriteToXMLStream(xml, "", true, 0);
            data = xml.str();
        }
        client.SendRequestAsync(data.c_str(), static_cast<TUInt32>(data.size()));
        if (mode == "exit-after-answer")
            return 0;
    }
}
