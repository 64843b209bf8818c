/*
 * Writes an export task's events as entries of the shared XML frame. Progress and errors draw
 * their numbers from one counter, and both look in the record's data for a font id. The finished
 * handler closes the frame, which also stores the outcome, and then signals the waiting thread.
 */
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
    // No value, one that does not read as a number, and an id of 0 all leave the item out.
    if (value != nullptr && value->GetULongValue(fontID, 0) == 0 && fontID != 0)
        WriteIntegerItem("fontID", fontID);
}

void GQuilloExportFontsTaskProxy::HandleProgressNotification(const GProgressInfo& progressInfo)
{
    // A progress, an error and another progress come out as "Progress 1", "Error 2" and "Progress
    // 3".
    OpenNumberedEntry("Progress " + std::to_string(GetUniqueID()), "<value type=\"kvtree\" size=\"1\">");
    std::string title;
    std::string message;
    (void)progressInfo.GetTitle(title);
    (void)progressInfo.GetMessage(message);
    if (!title.empty())
        WriteStringItem("title", title);
    if (!message.empty())
        WriteStringItem("Message", message);
    WriteProgressStep(progressInfo, "Processing");
    GKVTree data;
    if (progressInfo.GetData(data) == 0)
        WriteFontIDItem(data);
    CloseNumberedEntry();
}

void GQuilloExportFontsTaskProxy::HandleError(const GErrorInfo& errorInfo)
{
    RecordFailedItem(errorInfo);
    OpenErrorEntry(GetUniqueID(), errorInfo, "<value type=\"kvtree\">");
    GKVTree data;
    if (errorInfo.GetErrorData(data) == 0)
        WriteFontIDItem(data);
    CloseNumberedEntry();
}

void GQuilloExportFontsTaskProxy::HandleTaskFinished(const GErrorInfo& errorInfo)
{
    CloseFrame(errorInfo, 3);
    mFinished.Signal();
}
