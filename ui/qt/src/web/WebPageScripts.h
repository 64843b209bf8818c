#pragma once

// The web views' shared pieces of their pages: the program's resource
// folder (beside the executable), reading a script resource, qwebchannel.js
// as a user script of a world, and the script that calls a page function
// with arguments passed as JSON, so that no page text ever becomes script.
// Main thread.

#include <string>
#include <vector>

#include <QString>
#include <QWebEngineScript>

#include "GDictionary.h"

namespace WebPageScripts
{
// "<executable>-resources/".
QString resourcesFolder();
// The file's text; "" when it cannot be read.
QString readResource(const QString& path);
// Qt's qwebchannel.js, made before the document, main frame only.
QWebEngineScript channelScript(quint32 worldId);
// Calls window[name] with the arguments when it is a function.
QString functionCallScript(const std::string& name, const std::vector<GDictValue>& arguments);
}  // namespace WebPageScripts
