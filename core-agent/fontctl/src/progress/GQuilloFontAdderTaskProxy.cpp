/*
 * Writes an add-fonts task as numbered XML entries, choosing from each record the items worth
 * showing. Progress entries take one of two forms by their title: the closing summary copies its
 * data whole, other steps write picked items. Error entries are also counted, so that
 * RefusedAnyFile can answer after the wait even when the task as a whole succeeded. The finished
 * handler closes the frame before it signals.
 */
#include "GQuilloFontAdderTaskProxy.h"

#include <ostream>

#include "GAgentConstants.h"
#include "GFontManagerConstants.h"
#include "GKVTree.h"
#include "GStringUtils.h"

namespace
{
const char* const kKey_OriginalFont = "OriginalFont";
const char* const kKey_SeparatedFont = "SeparatedFont";
const char* const kKey_fontID = "fontID";
const char* const kKey_postscriptName = "postscript_name";

// A string value of the tree; false when absent or not a string.
bool GetString(const GKVTree& tree, const char* key, std::string& text)
{
    const GValue* value = tree.GetValuePtrForKey(key);
    return value != nullptr && value->GetUTF8StringValue(text, 0) == 0;
}

// False when the key is absent or its value does not read as a number, so callers test the result
// before they use the number.
bool GetNumber(const GKVTree& tree, const char* key, unsigned int& number)
{
    const GValue* value = tree.GetValuePtrForKey(key);
    return value != nullptr && value->GetULongValue(number, 0) == 0;
}
} // namespace

void GQuilloFontAdderTaskProxy::HandleTaskStarted()
{
    OpenFrame();
}

void GQuilloFontAdderTaskProxy::HandleProgressNotification(const GProgressInfo& progressInfo)
{
    OpenNumberedEntry("Progress " + std::to_string(GetUniqueID()), "<value type=\"kvtree\" size=\"1\">");

    std::string title;
    (void)progressInfo.GetTitle(title);
    if (!title.empty())
        WriteStringItem("title", title);
    GKVTree data;
    // Without data the tree stays empty: a summary then writes no figures, and another step leaves
    // out its font items.
    const bool hasData = progressInfo.GetData(data) == 0;
    if (title == kProgressTitle_AddFontsFinished)
    {
        // The end-of-intake summary: its figures as they come.
        for (const auto& entry : data)
        {
            // WriteLine puts out its text as given, so the key is escaped here. The value goes in
            // at level 8, one deeper than its key at 7.
            WriteLine(7, "<kv key=\"" + GStringUtils::EscapeRequiredXMLEntities(entry.first) + "\">");
            entry.second.WriteToXMLStream(mOut, "", true, 8);
            WriteLine(7, "</kv>");
        }
    }
    else
    {
        std::string message;
        (void)progressInfo.GetMessage(message);
        if (!message.empty())
            WriteStringItem("message", message);
        WriteProgressStep(progressInfo, "processing");
        if (hasData)
        {
            std::string text;
            unsigned int fontID = 0;
            // The searching step leaves this item out even when its data holds the value.
            if (GetString(data, kKey_OriginalFont, text) && title != kProgressTitle_AddFontsSearching)
                WriteStringItem("originalFont", text);
            // An id of 0 counts as no font and is not written.
            if (GetNumber(data, kKey_fontID, fontID) && fontID != 0)
                WriteIntegerItem("fontID", fontID);
            // Left out when the message item has already shown the same name: message "Arial-Bold"
            // with the separated font "Arial-Bold" gives one item, a different message gives both.
            if (GetString(data, kKey_SeparatedFont, text) && !text.empty() && text != message)
                WriteStringItem("fontAdded", text);
        }
    }
    CloseNumberedEntry();
}

void GQuilloFontAdderTaskProxy::HandleError(const GErrorInfo& errorInfo)
{
    // Counts every error event, also one whose record holds no data, since RefusedAnyFile asks
    // just whether there was one.
    ++mErrorEntries;
    RecordFailedItem(errorInfo);
    // The returned code is kept to compare with the error name further down.
    const std::string code = OpenErrorEntry(GetUniqueID(), errorInfo, "<value type=\"kvtree\" size=\"1\">");
    // Why the file was refused, where the agent says (permission denied, a
    // path no message can carry).
    std::string description;
    if (errorInfo.GetErrorDescription(description) == 0 && !description.empty())
        WriteStringItem("description", description);
    GKVTree data;
    if (errorInfo.GetErrorData(data) == 0)
    {
        std::string text;
        unsigned int number = 0;
        // Written even when it is 0, unlike the font id below.
        if (GetNumber(data, GAgentConstants::kStrMsgData_TModuleErrorCode, number))
            WriteIntegerItem("TModuleErrorCode", number);
        // A name equal to the "errorCode" item would say the same thing twice. When the record had
        // no code, that item is missing and a non-empty name is written.
        if (GetString(data, GAgentConstants::kStrMsgData_ErrorCodeName, text) && text != code)
            WriteStringItem("errorCodeName", text);
        if (GetNumber(data, kKey_fontID, number) && number != 0)
            WriteIntegerItem("fontID", number);
        if (GetString(data, kKey_SeparatedFont, text) && !text.empty())
            WriteStringItem("separatedFont", text);
        if (GetString(data, kKey_OriginalFont, text) && !text.empty())
            WriteStringItem("originalFont", text);
        if (GetString(data, kKey_postscriptName, text) && !text.empty())
            WriteStringItem("postscript_name", text);
    }
    CloseNumberedEntry();
}

void GQuilloFontAdderTaskProxy::HandleTaskFinished(const GErrorInfo& errorInfo)
{
    // Stores the task's outcome as well as writing the end of the XML, so it must come before the
    // signal that lets the command read it.
    CloseFrame(errorInfo, 2);
    mFinished.Signal();
}
