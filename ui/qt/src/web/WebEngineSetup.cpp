#include "WebEngineSetup.h"

#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QWidget>

#include "GLocalizedStrings.h"

namespace
{
// The engine's own switch; only the value the user sets to turn it on counts.
constexpr char kDisableSandboxVariable[] = "QTWEBENGINE_DISABLE_SANDBOX";
}  // namespace

bool WebEngineSetup::isAvailable()
{
    return OSCanSandboxRenderers() || qEnvironmentVariable(kDisableSandboxVariable) == QLatin1String("1");
}

std::string WebEngineSetup::unavailableText()
{
    return GLocalizedStrings::Get("WebEngineUnavailableAsRoot");
}

void WebEngineSetup::prepareTopLevel(QWidget& window)
{
    if (!isAvailable() || window.testAttribute(Qt::WA_WState_Created))
        return;
    QOpenGLContext probe;
    if (!probe.create())
        return;
    // A hidden OpenGL child is what makes Qt choose the composing surface
    // when it first creates the window.
    auto* surface = new QOpenGLWidget(&window);
    surface->setObjectName("webEngineSurface");
    surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    surface->resize(0, 0);
    surface->hide();
}
