/*
 * Looks GUI texts up through Qt's translators and registers that lookup as the program's string
 * source.
 */
#include "GQtLocalizedStrings.h"

#include <memory>

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

const char* const GQtLocalizedStrings::kTranslationName = "TressoryLumera_en";

std::string GQtLocalizedStrings::Lookup(const std::string& table, const std::string& key) const
{
    const QString text = QCoreApplication::translate(table.c_str(), key.c_str());
    // Qt returns the source text when it finds no translation; this check also covers one that is
    // present but empty.
    return text.isEmpty() ? key : text.toStdString();
}

bool GQtLocalizedStrings::Install(const QString& translationsFolder)
{
    // Owned by the application from here on.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const bool loaded = translator->load(kTranslationName, translationsFolder);
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    // Done even when loading failed, so that lookups still work and return their keys.
    GLocalizedStrings::Install(std::make_shared<GQtLocalizedStrings>());
    return loaded;
}
