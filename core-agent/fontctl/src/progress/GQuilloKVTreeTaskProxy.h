#pragma once

// The frame shared by the printers that write a task as key/value-tree XML:
// a "results" tree holding one entry per event, then a "reply" tree holding
// the finished record. Texts from the records are escaped, so the output
// stays well-formed whatever a title or message holds. An event that comes
// without a started event before it opens the frame itself, so the output
// is whole also when the link reports only a synthesised failure.
#include <iosfwd>
#include <string>

#include "GQuilloTaskProxy.h"

class GKVTree;

class GQuilloKVTreeTaskProxy : public GQuilloTaskProxy
{
public:
    explicit GQuilloKVTreeTaskProxy(std::ostream& out) : mOut(out) {}

protected:
    // The four opening lines, once.
    void OpenFrame();
    // The closing lines around the finished record, written at recordLevel.
    void CloseFrame(const GErrorInfo& record, short recordLevel);

    // One line at 7 tabs: <kv key="K"><value type="string" size="1"><str>T</str></value></kv>.
    void WriteStringItem(const std::string& key, const std::string& text);
    void WriteIntegerItem(const std::string& key, TUInt32 number);
    void WriteIndeterminateItem();
    // A tabbed line ended with a flush.
    void WriteLine(int tabs, const std::string& text);
    // The opening of a numbered entry at 4 tabs, ended without a flush.
    void WriteEntryOpening(const std::string& keyText);
    // A numbered entry of the add-fonts and export printers: its opening
    // (4 tabs), its value line (5 tabs) and its tree (6 tabs), and its end.
    void OpenNumberedEntry(const std::string& keyText, const char* valueLine);
    void CloseNumberedEntry();
    // Opens the entry "Error <entryNumber>" of an error record with its
    // "errorCode" item (left out when the record has none); returns that code.
    std::string OpenErrorEntry(TUInt32 entryNumber, const GErrorInfo& errorInfo, const char* valueLine);
    // The indeterminate item, or processingKey with "<value> of <maximum>".
    void WriteProgressStep(const GProgressInfo& progressInfo, const char* processingKey);
    // A tree as the printers write records: nothing at all for an empty one.
    void WriteTree(const GKVTree& tree, short level);

    std::ostream& mOut;

private:
    bool mFrameOpen = false;
};
