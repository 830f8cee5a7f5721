#include "services/QtStandardTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace vantrel {

namespace {

// The catalogue of Qt's translations for the language; none for English, Qt's own.
QString catalogueOf(AppLanguage language) {
    switch (language) {
        case AppLanguage::en: return {};
        case AppLanguage::zhHans: return QStringLiteral("qtbase_zh_CN");
        case AppLanguage::zhHant: return QStringLiteral("qtbase_zh_TW");
        case AppLanguage::ja: return QStringLiteral("qtbase_ja");
        case AppLanguage::de: return QStringLiteral("qtbase_de");
        case AppLanguage::fr: return QStringLiteral("qtbase_fr");
        case AppLanguage::es: return QStringLiteral("qtbase_es");
    }
    return {};
}

}  // namespace

QtStandardTexts::QtStandardTexts() = default;

QtStandardTexts::~QtStandardTexts() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
    QLocale::setDefault(before_);
}

QLocale QtStandardTexts::localeFor(AppLanguage language, const QLocale& system) {
    QLocale locale;
    switch (language) {
        case AppLanguage::en: locale = QLocale(QLocale::English, QLocale::UnitedStates); break;
        case AppLanguage::zhHans: locale = QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China); break;
        case AppLanguage::zhHant: locale = QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan); break;
        case AppLanguage::ja: locale = QLocale(QLocale::Japanese, QLocale::Japan); break;
        case AppLanguage::de: locale = QLocale(QLocale::German, QLocale::Germany); break;
        case AppLanguage::fr: locale = QLocale(QLocale::French, QLocale::France); break;
        case AppLanguage::es: locale = QLocale(QLocale::Spanish, QLocale::Spain); break;
    }
    const bool sameLanguage = system.language() == locale.language() &&
                              (locale.language() != QLocale::Chinese || system.script() == locale.script());
    return sameLanguage ? system : locale;
}

bool QtStandardTexts::follow(AppLanguage language) {
    QLocale::setDefault(localeFor(language, QLocale::system()));
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    const QString catalogue = catalogueOf(language);
    if (catalogue.isEmpty()) return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(catalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    QCoreApplication::installTranslator(translator.get());
    translator_ = std::move(translator);
    return true;
}

}  // namespace vantrel
