#include "WebPageScripts.h"

#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "PasteboardWebView.h"

namespace WebPageScripts
{
QString resourcesFolder()
{
    char executable[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    return QString::fromLocal8Bit(executable, length > 0 ? length : 0) + "-resources/";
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
    const QString quotedName =
        QString::fromUtf8(QJsonDocument(QJsonArray{QString::fromStdString(name)}).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1);
    return QStringLiteral(
               "(function(){var f=window[%1];return typeof f===\"function\"?"
               "f.apply(null,%2):undefined;})()")
        .arg(quotedName, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}
}  // namespace WebPageScripts
