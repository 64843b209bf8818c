#pragma once

// IPreviewActivationInfo: the record of one preview activation of a font in
// this process, made by the preview panes and handed out by
// CoreAgentController::previewActivateFont. It keeps the task proxy of a
// pending activation (and learns the outcome through its task hooks) and
// the token of a completed one, which the drawing names the font by.
//
// The preview panes install the factory (setPreviewActivationInfoFactory of
// the controller); the controller asks it for records with no owning
// manager. Main thread, but for the token, which any thread may read.

#include <functional>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "GTypes.h"
#include "ITaskProxyDelegate.h"

class FontProxy;
class GMacOrchidraTaskProxy;

class IPreviewActivationInfo : public ITaskProxyDelegate
{
public:
    // A new record of the font, with no owning manager; null when it cannot
    // be made.
    typedef std::function<std::shared_ptr<IPreviewActivationInfo>(const std::shared_ptr<FontProxy>&)> FFactory;

    // setOrchidraTaskProxy (ITaskProxyDelegate) keeps the proxy, or drops
    // the one kept when given an empty one.
    virtual const boost::shared_ptr<GMacOrchidraTaskProxy>& orchidraTaskProxy() const = 0;
    virtual void setActivationToken(TUInt64 token) = 0;
    virtual TUInt64 activationToken() const = 0;
};
