#include "GFontManagerFacade.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLimnographConnector.h"
#include "GMIMEEncoding.h"
#include "GScopedLock.h"

namespace
{
const char* const kLogId = "FontManagerFacade";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kWarn = GLogger::kLoggingLevel_Warning;

// The Base64 text under key, decoded.
TUInt32 DecodeImage(const GKVTree& entry, const std::string& key, std::vector<TByte>& bytes)
{
    const GValue* pValue = entry.GetValuePtrForKey(key);
    CHK_NULL(kErr, kLogId, pValue, CoreErrorCodes::kNullPointer);
    std::string text;
    CHK_ERR(kErr, kLogId, pValue->GetUTF8StringValue(text, 0));
    if (text.empty())
    {
        bytes.clear();
        return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(kErr, kLogId, GMIMEEncoding::Base64Decode(text, bytes));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GFontManagerFacade::RenderPreviewPNGOutsideOfProcess(const PNGRenderRequest& request, bool alsoRender2x,
                                                             TPNGBytes& pngBytes, TPNGBytes& png2xBytes)
{
    pngBytes.clear();
    boost::shared_ptr<GLimnographConnector> connection = mPNGRendererConnection;
    CHK_NULL(kWarn, kLogId, connection.get(), CoreErrorCodes::kNullPointer);
    GLogger::GetSharedInstance().LogInfo(kLogId, "Rendering font out of process, id = %u", request.fontID);
    TUInt32 width = 0, height = 0, fontSize = 0;
    {
        // The latest font-name preview request's size, whatever the batch had.
        GScopedLock lock(mPNGRequestLock, true, nullptr);
        width = mRenderPreviewPNGWidth;
        height = mRenderPreviewPNGHeight;
        fontSize = mRenderPreviewPNGFontSize;
    }
    GKVTree reply;
    CHK_ERR(kErr, kLogId,
            connection->SendPNGRenderCommand(request.fontID, alsoRender2x, request.displayName, width, height, fontSize,
                                             reply));
    const GValue* pError = reply.GetValuePtrForKey(GLimnographConstants::GetErrorKey());
    CHK_NULL(kErr, kLogId, pError, CoreErrorCodes::kNullPointer);
    unsigned int helperError = 0;
    CHK_ERR(kErr, kLogId, pError->GetULongValue(helperError, 0));
    CHK_ERR(kErr, kLogId, helperError);
    const GValue* pRendered = reply.GetValuePtrForKey(GLimnographConstants::GetRenderPNGRenderedFontsKey());
    CHK_NULL(kErr, kLogId, pRendered, CoreErrorCodes::kNullPointer);
    CHK_COND(kErr, kLogId, pRendered->GetCount() != 1, CoreErrorCodes::kError);
    GValue::TreePtr entry;
    CHK_ERR(kErr, kLogId, pRendered->GetKVTreeValuePtr(entry, 0));
    CHK_NULL(kErr, kLogId, entry.get(), CoreErrorCodes::kNullPointer);
    std::vector<std::string> keys;
    entry->GetKeys(keys);
    CHK_COND(kErr, kLogId, keys.empty(), CoreErrorCodes::kNullPointer);
    CHK_ERR(kErr, kLogId, DecodeImage(*entry, GLimnographConstants::GetRenderPNGDataKey(), pngBytes));
    if (!alsoRender2x)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kErr, kLogId, DecodeImage(*entry, GLimnographConstants::GetRenderPNG2xDataKey(), png2xBytes));
    return CoreErrorCodes::kSuccess;
}
