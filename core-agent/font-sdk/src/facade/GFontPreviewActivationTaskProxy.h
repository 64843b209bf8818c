#pragma once

// GFontPreviewActivationTaskProxy: follows the agent's "acquireFontFaceAssets"
// task of one preview activation. When the agent has the files it activates
// the face here (on the agent link's handler thread); when the files are
// still not ready it asks once more through the facade's queue (up to try
// 2); otherwise it reports to the next proxy. Reports carry "fontFaceID"
// and, after an activation, "activationToken". It refers to the client
// facade weakly, so a pending task never keeps the facade alive.

#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "GTaskProxy.h"
#include "GTypes.h"

class GOrchidraFacade;

class GFontPreviewActivationTaskProxy : public GTaskProxy
{
public:
    static constexpr TUInt32 kMaxAgentRetryTry = 2;

    GFontPreviewActivationTaskProxy(const boost::shared_ptr<GOrchidraFacade>& facade, TUInt32 fontFaceID,
                                    TUInt32 tryNumber, bool designActivation, bool isPNGActivation);

    void HandleTaskFinished(const GErrorInfo& errorInfo) override;

    // Hands proxy (when there is one) the finished report of a preview
    // activation: the code text, "TModuleErrorCode", "fontFaceID" and, when
    // given, "activationToken".
    static void ReportFinished(const TProxyPtr& proxy, const std::string& codeText, TUInt32 code,
                               TUInt32 fontFaceID, const TUInt64* pToken);

private:
    boost::weak_ptr<GOrchidraFacade> mFacade;
    TUInt32 mFontFaceID;
    TUInt32 mTryNumber;
    bool mDesignActivation;
    bool mIsPNGActivation;
};
