#include "GQuilloExportFontsTaskProxy.h"

#include <ostream>

#include "GFontManagerConstants.h"
#include "GKVTree.h"

void GQuilloExportFontsTaskProxy::HandleTaskStarted()
{
    OpenFrame();
}

void GQuilloExportFontsTaskProxy::WriteFontIDItem(const GKVTree& data)
{
    const GValue* value = data.GetValuePtrForKey(GFontManagerConstants::GetNotificationDataKey_ExportFont_fontID());
    unsigned int fontID = 0;
    if (value != nullptr && value->GetULongValue(fontID, 0) == 0 && fontID != 0)
        WriteIntegerItem("fontID", fontID);
}

void GQuilloExportFontsTaskProxy::HandleProgressNotification(const GProgressInfo& progressInfo)
{
    WriteEntryOpening("Progress " + std::to_string(GetUniqueID()));
    WriteLine(5, "<value type=\"kvtree\" size=\"1\">");
    WriteLine(6, "<kvtree>");
    std::string title;
    std::string message;
    (void)progressInfo.GetTitle(title);
    (void)progressInfo.GetMessage(message);
    if (!title.empty())
        WriteStringItem("title", title);
    if (!message.empty())
        WriteStringItem("Message", message);
    bool indeterminate = false;
    (void)progressInfo.GetIndeterminate(indeterminate);
    if (indeterminate)
    {
        WriteIndeterminateItem();
    }
    else
    {
        unsigned int value = 0;
        unsigned int maximum = 0;
        (void)progressInfo.GetValue(value);
        (void)progressInfo.GetMaximum(maximum);
        WriteStringItem("Processing", std::to_string(value) + " of " + std::to_string(maximum));
    }
    GKVTree data;
    if (progressInfo.GetData(data) == 0)
        WriteFontIDItem(data);
    WriteLine(6, "</kvtree>");
    WriteLine(5, "</value>");
    WriteLine(4, "</kv>");
}

void GQuilloExportFontsTaskProxy::HandleError(const GErrorInfo& errorInfo)
{
    WriteEntryOpening("Error " + std::to_string(GetUniqueID()));
    WriteLine(5, "<value type=\"kvtree\">");
    WriteLine(6, "<kvtree>");
    std::string code;
    (void)errorInfo.GetErrorCode(code);
    if (!code.empty())
        WriteStringItem("errorCode", code);
    GKVTree data;
    if (errorInfo.GetErrorData(data) == 0)
        WriteFontIDItem(data);
    WriteLine(6, "</kvtree>");
    WriteLine(5, "</value>");
    WriteLine(4, "</kv>");
}

void GQuilloExportFontsTaskProxy::HandleTaskFinished(const GErrorInfo& errorInfo)
{
    CloseFrame(errorInfo, 3);
    mFinished.Signal();
}
