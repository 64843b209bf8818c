#pragma once

// WebPreviewScriptBridge: the object the web-page preview's engine script
// calls as "WebPreviewController". It has the nine calls of the script table
// and passes each on to the controller; nothing else of the controller is
// reachable. Calls arrive asynchronously from the page; isPaintMode answers
// through the script's callback. Main thread.

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

class WebPreviewController;

class WebPreviewScriptBridge : public QObject
{
    Q_OBJECT
public:
    explicit WebPreviewScriptBridge(QObject* parent = nullptr) : QObject(parent) {}
    void setController(const std::weak_ptr<WebPreviewController>& controller) { mController = controller; }
    // Page rectangles are in CSS pixels; the overlay draws in view pixels.
    void setZoomSource(std::function<double()> zoom) { mZoom = std::move(zoom); }

    Q_INVOKABLE void notifySelectedFontSize(double size);
    Q_INVOKABLE void notifyOverAnchor(bool overAnchor);
    Q_INVOKABLE void navToInitialPage();
    Q_INVOKABLE void selectionChanged(double count, const QString& tag, const QString& elemID, const QString& classes,
                                      const QString& fontID);
    Q_INVOKABLE void notifyDOMMutation();
    Q_INVOKABLE bool isPaintMode();
    Q_INVOKABLE void paintModeClick();
    Q_INVOKABLE void setHoverRect(double x, double y, double width, double height);
    Q_INVOKABLE void addSelectionRect(double x, double y, double width, double height, bool extendsSelection);

private:
    std::weak_ptr<WebPreviewController> mController;
    std::function<double()> mZoom;
    double zoom() const { return mZoom ? mZoom() : 1.0; }
};
