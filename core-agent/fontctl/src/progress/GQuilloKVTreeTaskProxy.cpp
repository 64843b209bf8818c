/*
 * Supplies the pieces from which the XML printers build their output, with fixed indents that fit
 * together: the frame reaches 3 tabs, an entry spans 4 to 6, and its items stand at 7. A printer
 * opens an entry, writes items and closes it, then ends the task with CloseFrame. The stream and
 * the open-frame flag are the shared state.
 */
#include "GQuilloKVTreeTaskProxy.h"

#include <ostream>

#include "GKVTree.h"
#include "GProgressInfo.h"
#include "GStringUtils.h"

// The text goes out unescaped, so callers escape whatever comes from a record. A negative tabs
// would turn into a huge size in the cast.
void GQuilloKVTreeTaskProxy::WriteLine(int tabs, const std::string& text)
{
    mOut << std::string(static_cast<size_t>(tabs), '\t') << text << std::endl;
}

void GQuilloKVTreeTaskProxy::WriteEntryOpening(const std::string& keyText)
{
    // Does nothing once the frame is open, so each entry can call it without knowing whether it is
    // the first.
    OpenFrame();
    mOut << "\t\t\t\t<kv key=\"" << GStringUtils::EscapeRequiredXMLEntities(keyText) << "\">\n";
}

void GQuilloKVTreeTaskProxy::OpenFrame()
{
    if (mFrameOpen)
        return;
    // Nothing sets this back, not even CloseFrame, so one printer serves one task.
    mFrameOpen = true;
    WriteLine(0, "<kvtree>");
    WriteLine(1, "<kv key=\"results\">");
    WriteLine(2, "<value type=\"kvtree\" size=\"1\">");
    WriteLine(3, "<kvtree>");
}

void GQuilloKVTreeTaskProxy::CloseFrame(const GErrorInfo& record, short recordLevel)
{
    // The outcome is stored here for all the XML printers, whose finished handlers signal after
    // this call.
    RecordFinished(record);
    // A task that ends without any earlier event still gets a complete document, with an empty
    // "results" tree.
    OpenFrame();
    WriteLine(3, "</kvtree>");
    WriteLine(2, "</value>");
    WriteLine(1, "</kv>");
    WriteLine(1, "<kv key=\"reply\">");
    WriteLine(2, "<value type=\"kvtree\" size=\"1\">");
    WriteTree(record, recordLevel);
    WriteLine(2, "</value>");
    WriteLine(1, "</kv>");
    WriteLine(0, "</kvtree>");
}

void GQuilloKVTreeTaskProxy::WriteTree(const GKVTree& tree, short level)
{
    if (tree.begin() != tree.end())
        tree.WriteToXMLStream(mOut, "", true, level);
    mOut.flush();
}

void GQuilloKVTreeTaskProxy::WriteStringItem(const std::string& key, const std::string& text)
{
    WriteLine(7, "<kv key=\"" + GStringUtils::EscapeRequiredXMLEntities(key) +
                     "\"><value type=\"string\" size=\"1\"><str>" + GStringUtils::EscapeRequiredXMLEntities(text) +
                     "</str></value></kv>");
}

void GQuilloKVTreeTaskProxy::WriteIntegerItem(const std::string& key, TUInt32 number)
{
    WriteLine(7, "<kv key=\"" + GStringUtils::EscapeRequiredXMLEntities(key) +
                     "\"><value type=\"TUInt32\" size=\"1\"><integer>" + std::to_string(number) +
                     "</integer></value></kv>");
}

void GQuilloKVTreeTaskProxy::WriteIndeterminateItem()
{
    WriteLine(7, "<kv key=\"indeterminate\"><value type=\"bool\" size=\"1\"><integer>true</integer></value></kv>");
}

// Leaves three elements open. Each call needs a CloseNumberedEntry after its items, or the closing
// lines of the frame no longer match.
void GQuilloKVTreeTaskProxy::OpenNumberedEntry(const std::string& keyText, const char* valueLine)
{
    WriteEntryOpening(keyText);
    WriteLine(5, valueLine);
    WriteLine(6, "<kvtree>");
}

std::string GQuilloKVTreeTaskProxy::OpenErrorEntry(TUInt32 entryNumber, const GErrorInfo& errorInfo,
                                                   const char* valueLine)
{
    OpenNumberedEntry("Error " + std::to_string(entryNumber), valueLine);
    std::string code;
    (void)errorInfo.GetErrorCode(code);
    if (!code.empty())
        WriteStringItem("errorCode", code);
    // Empty when the record gave no code, so a caller can compare against it either way.
    return code;
}

void GQuilloKVTreeTaskProxy::CloseNumberedEntry()
{
    WriteLine(6, "</kvtree>");
    WriteLine(5, "</value>");
    WriteLine(4, "</kv>");
}

void GQuilloKVTreeTaskProxy::WriteProgressStep(const GProgressInfo& progressInfo, const char* processingKey)
{
    bool indeterminate = false;
    (void)progressInfo.GetIndeterminate(indeterminate);
    // A step of unknown length has no counts to show and ends here.
    if (indeterminate)
    {
        WriteIndeterminateItem();
        return;
    }
    // A value or maximum the record lacks counts as 0.
    unsigned int value = 0;
    unsigned int maximum = 0;
    (void)progressInfo.GetValue(value);
    (void)progressInfo.GetMaximum(maximum);
    // Value 3 and maximum 10 give "3 of 10"; a record with neither gives "0 of 0".
    WriteStringItem(processingKey, std::to_string(value) + " of " + std::to_string(maximum));
}
