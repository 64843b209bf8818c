#include "GFontManagerConstants.h"
#include "GKVControlMessages.h"

GKVMessage_AcquireFontFaceFiles::GKVMessage_AcquireFontFaceFiles(unsigned int fontFaceID, EAcquireAssetHint hint)
{
    SetMessageAction(GFontManagerConstants::GetMessageActionString_acquireFontFaceAssets());
    GKVTree data;
    data.SetValueForKey(GValue(fontFaceID), GFontManagerConstants::GetMessageDataKeyString_acquireFontFaceAssets_fontFaceID());
    // The agent reads the hint as an unsigned number.
    data.SetValueForKey(GValue(static_cast<unsigned int>(hint)),
                        GFontManagerConstants::GetMessageDataKeyString_acquireFontFaceAssets_hint());
    SetMessageData(data);
}

GKVMessage_AcquireFontFaceFiles::~GKVMessage_AcquireFontFaceFiles()
{
}
