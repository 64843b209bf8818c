#include "GQuilloFailureWords.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <vector>

#include "GAgentConstants.h"
#include "GErrorCodeRegistry.h"
#include "GErrorInfo.h"
#include "GKVMessage.h"

namespace
{
// How many items the line names; the rest are counted.
constexpr size_t kNamedItems = 5;
const std::string kFaultPrefix = "fault.error.";

// Passes everything on to stderr's own buffer and counts it.
class GCountingBuffer : public std::streambuf
{
public:
    explicit GCountingBuffer(std::streambuf* target) : mTarget(target) {}
    size_t Count() const { return mCount.load(std::memory_order_relaxed); }

protected:
    int overflow(int c) override
    {
        if (c == traits_type::eof())
            return traits_type::not_eof(c);
        mCount.fetch_add(1, std::memory_order_relaxed);
        return mTarget->sputc(static_cast<char>(c));
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        mCount.fetch_add(static_cast<size_t>(count), std::memory_order_relaxed);
        return mTarget->sputn(text, count);
    }
    int sync() override { return mTarget->pubsync(); }

private:
    std::streambuf* mTarget;
    std::atomic<size_t> mCount{0};
};

struct SNotes
{
    std::mutex mutex;
    std::vector<std::string> items;
    std::string outcome;
    std::string code;
    size_t stderrAtStart = 0;
};

SNotes& Notes()
{
    // Never destroyed: a reply may still come in while statics go.
    static SNotes* notes = new SNotes;
    return *notes;
}

GCountingBuffer* gWatch = nullptr;

size_t StderrCount()
{
    return gWatch != nullptr ? gWatch->Count() : 0;
}

// An item's description is a label ("Failed to activate font"), a task's
// a sentence of the agent's ("the vault folder ... is on a full disk").
enum class EFirst
{
    kCodeWords,
    kDescription
};

// The code's words or the description, in that order or the other, else
// the code's name; then the name, so that the line can be looked up.
std::string Words(TUInt32 code, const std::string& name, const std::string& description, EFirst first)
{
    const std::string codeWords = GetWordsForErrorCode(code);
    std::string words = first == EFirst::kCodeWords ? codeWords : description;
    if (words.empty() || words == name)
        words = first == EFirst::kCodeWords ? description : codeWords;
    if (words.empty() || words == name)
        return name;
    return words + " (" + name + ")";
}

std::string StringValue(const GKVTree& tree, const char* key)
{
    std::string text;
    const GValue* value = tree.GetValuePtrForKey(key);
    if (value == nullptr || value->GetUTF8StringValue(text, 0) != 0)
        return std::string();
    return text;
}

unsigned int NumberValue(const GKVTree& tree, const char* key)
{
    unsigned int number = 0;
    const GValue* value = tree.GetValuePtrForKey(key);
    if (value == nullptr || value->GetULongValue(number, 0) != 0)
        return 0;
    return number;
}

// The code of a record or reply: its "TModuleErrorCode", else the code its
// action or error code names; 0 for success.
TUInt32 CodeOf(const std::string& action, unsigned int moduleCode, std::string& name)
{
    name = action.rfind(kFaultPrefix, 0) == 0 ? action.substr(kFaultPrefix.size()) : action;
    if (action.empty() || action == GAgentConstants::kStrFault_successOK)
        return 0;
    if (moduleCode != 0)
    {
        name = GetNameForErrorCode(moduleCode);
        return moduleCode;
    }
    return GetErrorCodeForName(name);
}

// What one record says failed: "<subject>: <words>", or empty when it
// tells of no failure.
std::string DescribeRecord(const GErrorInfo& record, bool item)
{
    std::string action;
    std::string description;
    GKVTree data;
    (void)record.GetErrorCode(action);
    (void)record.GetErrorDescription(description);
    (void)record.GetErrorData(data);
    std::string name;
    const TUInt32 code = CodeOf(action, NumberValue(data, GAgentConstants::kStrMsgData_TModuleErrorCode), name);
    if (code == 0 && name.empty())
        return std::string();
    std::string subject;
    if (item)
    {
        const std::string path = StringValue(data, "OriginalFont");
        // A face is "id" in an activation's records, "fontID" in an add's.
        unsigned int fontID = NumberValue(data, "id");
        if (fontID == 0)
            fontID = NumberValue(data, "fontID");
        if (!path.empty())
            subject = "'" + path + "': ";
        else if (fontID != 0)
            subject = "font " + std::to_string(fontID) + ": ";
    }
    return subject + Words(code, name, description, item ? EFirst::kCodeWords : EFirst::kDescription);
}
} // namespace

void GQuilloFailureWords::WatchStderr()
{
    if (gWatch != nullptr)
        return;
    gWatch = new GCountingBuffer(std::cerr.rdbuf());
    std::cerr.rdbuf(gWatch);
}

void GQuilloFailureWords::BeginCommand()
{
    SNotes& notes = Notes();
    std::lock_guard<std::mutex> lock(notes.mutex);
    notes.items.clear();
    notes.outcome.clear();
    notes.code.clear();
    notes.stderrAtStart = StderrCount();
}

namespace
{
// Keeps a non-empty note: added to the items, or in place of the last.
void Keep(std::string note, std::string SNotes::*field)
{
    if (note.empty())
        return;
    SNotes& notes = Notes();
    std::lock_guard<std::mutex> lock(notes.mutex);
    if (field == nullptr)
        notes.items.push_back(std::move(note));
    else
        notes.*field = std::move(note);
}
} // namespace

void GQuilloFailureWords::NoteItem(const GErrorInfo& record)
{
    Keep(DescribeRecord(record, true), nullptr);
}

void GQuilloFailureWords::NoteOutcome(const GErrorInfo& finished)
{
    Keep(DescribeRecord(finished, false), &SNotes::outcome);
}

void GQuilloFailureWords::NoteReply(const GKVMessage& reply)
{
    unsigned int moduleCode = 0;
    (void)reply.GetMessageDataValue(GAgentConstants::kStrMsgData_TModuleErrorCode, moduleCode);
    std::string name;
    const TUInt32 code = CodeOf(reply.GetMessageAction(), moduleCode, name);
    if (code == 0 && (name.empty() || name == GAgentConstants::kStrFault_successOK))
        return;
    Keep(Words(code, name, reply.GetMessageFault(), EFirst::kCodeWords), &SNotes::outcome);
}

void GQuilloFailureWords::NoteCode(TUInt32 code)
{
    if (code != 0)
        Keep(Words(code, GetNameForErrorCode(code), std::string(), EFirst::kCodeWords), &SNotes::code);
}

std::string GQuilloFailureWords::Describe(const std::string& command, const std::string& where)
{
    SNotes& notes = Notes();
    std::lock_guard<std::mutex> lock(notes.mutex);
    std::string what;
    // An item about the very path the command was given is not named twice.
    const std::string same = "'" + where + "': ";
    for (size_t i = 0; i < notes.items.size() && i < kNamedItems; ++i)
    {
        const std::string& item = notes.items[i];
        what += (i == 0 ? "" : "; ") + (item.rfind(same, 0) == 0 ? item.substr(same.size()) : item);
    }
    if (notes.items.size() > kNamedItems)
        what += "; and " + std::to_string(notes.items.size() - kNamedItems) + " more";
    if (what.empty())
        what = !notes.outcome.empty() ? notes.outcome : notes.code;
    const std::string failed = "fontctl: -" + command + " failed" + (where.empty() ? "" : " for '" + where + "'");
    if (what.empty())
        return failed + "; its output above says how.";
    return failed + ": " + what + ".";
}

void GQuilloFailureWords::EndCommand(const std::string& command, const std::string& where, bool failed)
{
    size_t atStart = 0;
    {
        SNotes& notes = Notes();
        std::lock_guard<std::mutex> lock(notes.mutex);
        atStart = notes.stderrAtStart;
    }
    if (!failed || gWatch == nullptr || StderrCount() != atStart)
        return;
    std::cerr << Describe(command, where) << std::endl;
}
