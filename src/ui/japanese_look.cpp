/*
 * Applies four settings held by Qt itself: translation, default locale, font substitutions and
 * application font.
 */
#include "ui/japanese_look.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tavy {

void setUpJapanese(QApplication& app) {
    auto* translator = new QTranslator(&app);
    // A failed load is passed over: Qt's own texts then stay untranslated, while the locale and
    // fonts below still apply.
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));

    const QStringList proportional{QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                                   QStringLiteral("Noto Sans CJK JP"),
                                   QStringLiteral("VL PGothic")};
    const QStringList fixed{QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                            QStringLiteral("VL Gothic")};
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), proportional);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), fixed);

    QFont font(QStringLiteral("IPAPGothic"));
    // Replaces the one family given to the constructor; the list order is the order in which Qt
    // looks for a face that has the character.
    font.setFamilies(proportional);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
}

} // namespace tavy
