/*
 * Relays the engine script's calls to the controller, which is held weakly and locked anew for
 * each call, so a call that arrives after the controller is gone does nothing. Rectangles are
 * scaled by the zoom on the way, and texts become UTF-8 strings.
 */
#include "WebPreviewScriptBridge.h"

#include <cmath>

#include "WebPreviewController.h"

void WebPreviewScriptBridge::notifySelectedFontSize(double size)
{
    if (const auto controller = mController.lock())
        controller->notifySelectedFontSize(size);
}

void WebPreviewScriptBridge::notifyOverAnchor(bool overAnchor)
{
    if (const auto controller = mController.lock())
        controller->notifyOverAnchor(overAnchor);
}

void WebPreviewScriptBridge::navToInitialPage()
{
    if (const auto controller = mController.lock())
        controller->navToInitialPage();
}

void WebPreviewScriptBridge::selectionChanged(double count, const QString& tag, const QString& elemID,
                                              const QString& classes, const QString& fontID)
{
    // The count comes as a JavaScript number. NaN and infinity have no integer value and
    // converting them is undefined, so such a call is dropped whole; a fraction is cut, 2.9 to 2.
    const auto controller = mController.lock();
    if (!controller || !std::isfinite(count))
        return;
    controller->notifySelectionChange(static_cast<TSInt64>(count), tag.toStdString(), elemID.toStdString(),
                                      classes.toStdString(), fontID.toStdString());
}

void WebPreviewScriptBridge::notifyDOMMutation()
{
    if (const auto controller = mController.lock())
        controller->notifyDOMMutation();
}

bool WebPreviewScriptBridge::isPaintMode()
{
    // With no controller the script is told false, so it still gets an answer.
    const auto controller = mController.lock();
    return controller && controller->isPaintMode();
}

void WebPreviewScriptBridge::paintModeClick()
{
    if (const auto controller = mController.lock())
        controller->paintModeClick();
}

void WebPreviewScriptBridge::setHoverRect(double x, double y, double width, double height)
{
    // The zoom is read once per call, so all four values share it: at 1.5, a rectangle at 10, 20
    // of 100 by 40 becomes 15, 30 of 150 by 60.
    const double z = zoom();
    if (const auto controller = mController.lock())
        controller->setHoverRect(static_cast<float>(x * z), static_cast<float>(y * z), static_cast<float>(width * z),
                                 static_cast<float>(height * z));
}

void WebPreviewScriptBridge::addSelectionRect(double x, double y, double width, double height, bool extendsSelection)
{
    const double z = zoom();
    if (const auto controller = mController.lock())
        controller->addSelectionRect(static_cast<float>(x * z), static_cast<float>(y * z),
                                     static_cast<float>(width * z), static_cast<float>(height * z), extendsSelection);
}
