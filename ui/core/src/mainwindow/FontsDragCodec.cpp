/*
 * Converts a list of font ids to JSON text for a drag and back again. Ids 12 and 7 travel as
 * {"draggedFontIdsKey":[12,7]}, and the order is kept both ways.
 */
#include "FontsDragCodec.h"

#include "DragDataLimits.h"
#include "GCheck.h"
#include "GJSONUtils.h"

namespace
{
const char* const kLogId = "Miscellaneous";
}

const char* const FontsDragCodec::kFontsDragType = "fontsDragType";
const char* const FontsDragCodec::kDraggedFontIdsKey = "draggedFontIdsKey";

TUInt32 FontsDragCodec::encode(const std::vector<TUInt32>& fontIDs, std::string& data)
{
    // Written as a stream: ten thousand ids need no tree of nodes.
    try
    {
        restful_mapper::Json::Emitter emitter;
        emitter.map_open();
        emitter.key(kDraggedFontIdsKey);
        emitter.array_open();
        // Written as 64-bit numbers, so an id above 2147483647 does not turn negative.
        for (const TUInt32 fontID : fontIDs)
            emitter.int64(fontID);
        emitter.array_close();
        emitter.map_close();
        // Assigned only when the whole text is built; an exception before this leaves the caller's
        // string as it was.
        data = emitter.text();
    }
    catch (const std::exception&)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kOutOfMemory);
    }
    return 0;
}

// Size and nesting are checked on the raw text before the parser sees it. The ids are read into a
// local list first, and the caller's list is replaced only at the end.
TUInt32 FontsDragCodec::decode(const std::string& data, std::vector<TUInt32>& fontIDs)
{
    // The object holds one flat array: anything nested deeper is no drag of ours.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, data.size() > DragDataLimits::kMaxDataBytes,
             CoreErrorCodes::kIndexOutOfRange);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, DragDataLimits::NestingAtMost(data, 2),
             CoreErrorCodes::kIndexOutOfRange);
    GJSONUtils::Parser parser;
    GJSONUtils::Node root;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GJSONUtils::Parse(parser, data, root));
    std::vector<unsigned int> ids;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GJSONUtils::GetValueForKey(root, kDraggedFontIdsKey, ids));
    fontIDs.assign(ids.begin(), ids.end());
    return 0;
}
