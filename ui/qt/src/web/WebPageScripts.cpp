/*
 * Finds and reads the scripts the web views inject, wraps qwebchannel.js as a user script, and
 * turns a page function's name and arguments into one line of JavaScript; nothing is kept between
 * calls.
 */
#include "WebPageScripts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "GFileSystemSpec.h"
#include "GProcessInfo.h"
#include "PasteboardWebView.h"

namespace WebPageScripts
{
QString resourcesFolder()
{
    // Also once the program's file was replaced while it runs (an upgrade):
    // its resources lie beside the path it was started from.
    GFileSystemSpec program;
    if (GProcessInfo::OSGetCurrentProcessPath(program) != 0)
        return QStringLiteral("-resources/");
    return QString::fromLocal8Bit(program.GetFullPath().c_str()) + "-resources/";
}

QString readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QWebEngineScript channelScript(quint32 worldId)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("qwebchannel.js"));
    script.setSourceCode(readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js")));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(worldId);
    script.setRunsOnSubFrames(false);
    return script;
}

QString functionCallScript(const std::string& name, const std::vector<GDictValue>& arguments)
{
    QJsonArray list;
    for (const GDictValue& argument : arguments)
        list.push_back(QJsonValue::fromVariant(PasteboardWebView::variantFromValue(argument)));
    // A JSON document holds an array or an object, not a bare string, so the name is quoted inside
    // an array whose brackets are then cut off: ["show"] becomes "show", with quotes and
    // backslashes escaped.
    const QString quotedName =
        QString::fromUtf8(QJsonDocument(QJsonArray{QString::fromStdString(name)}).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1);
    // Both texts go into one arg() call, which fills the places in a single pass; chained calls
    // would also replace a "%2" standing inside the name.
    return QStringLiteral(
               "(function(){var f=window[%1];return typeof f===\"function\"?"
               "f.apply(null,%2):undefined;})()")
        .arg(quotedName, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}
}  // namespace WebPageScripts
