// The program as a Linux desktop program: its icon (windows, tray, DrawIcon), the language of Qt's own dialogs
// (SetThreadUILanguage) and the folder the file dialogs start in.
#include "gdi_internal.h"
#include "window_internal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QStandardPaths>
#include <QTranslator>

#include <atomic>
#include <memory>

namespace winport::ui {

namespace {

std::atomic<LANGID> g_ui_language{0};
// Qt objects: released with the application (release_desktop_settings), never by static destruction (the
// holders are never destroyed, so a program ended by exit() leaves them to the process's end).
std::unique_ptr<QTranslator>& g_qt_translator = *new std::unique_ptr<QTranslator>;
std::unique_ptr<QIcon>& g_icon = *new std::unique_ptr<QIcon>;
QString g_last_dialog_folder;

// The mark drawn where the program has no icon picture installed (test binaries, a bare build folder).
QIcon drawn_mark()
{
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(255, 111, 0));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        p.end();
        icon.addPixmap(QPixmap::fromImage(img));
    }
    return icon;
}

QLocale locale_of(LANGID language)
{
    switch (PRIMARYLANGID(language)) {
    case LANG_KOREAN: return QLocale(QLocale::Korean, QLocale::SouthKorea);
    case LANG_CHINESE: return QLocale(QLocale::Chinese, QLocale::China);
    case LANG_ENGLISH: return QLocale(QLocale::English, QLocale::UnitedStates);
    default: return QLocale::system();
    }
}

}  // namespace

QStringList icon_folders()
{
    // Installed: <prefix>/lib/<program>/<program> beside <prefix>/share/icons; built: build/bin beside build/share.
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + QStringLiteral("/../share/icons/hicolor"), dir + QStringLiteral("/../../share/icons/hicolor")};
}

QIcon program_icon()
{
    if (g_icon) return *g_icon;
    g_icon = std::make_unique<QIcon>();
    QIcon& icon = *g_icon;
    const QString name = QCoreApplication::applicationName().toLower();
    for (const QString& root : icon_folders()) {
        QDir dir(root);
        if (!dir.exists()) continue;
        for (const QString& size : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString file = dir.filePath(size + QStringLiteral("/apps/") + name + QStringLiteral(".png"));
            if (QFileInfo::exists(file)) icon.addFile(file);
        }
        if (!icon.isNull()) return icon;
    }
    icon = QIcon::fromTheme(name);
    if (icon.isNull()) icon = drawn_mark();
    return icon;
}

void apply_desktop_settings()
{
    // Every window (_NET_WM_ICON) and box shows the program's icon; the desktop entry has the program's name.
    QApplication::setWindowIcon(program_icon());
    QGuiApplication::setDesktopFileName(QCoreApplication::applicationName().toLower());
    if (LANGID language = g_ui_language.load()) SetThreadUILanguage(language);
}

void release_desktop_settings()
{
    if (g_qt_translator) QCoreApplication::removeTranslator(g_qt_translator.get());
    g_qt_translator.reset();
    g_icon.reset();
}

QString file_dialog_folder()
{
    if (!g_last_dialog_folder.isEmpty() && QDir(g_last_dialog_folder).exists()) return g_last_dialog_folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

void remember_file_dialog_choice(const QString& file) { g_last_dialog_folder = QFileInfo(file).absolutePath(); }

void forget_file_dialog_folder() { g_last_dialog_folder.clear(); }

}  // namespace winport::ui

using namespace winport::ui;

LANGID WINAPI SetThreadUILanguage(LANGID language)
{
    g_ui_language.store(language);
    if (!is_gui_thread() || !QCoreApplication::instance()) return language;
    // Qt's own texts (standard buttons, file dialogs) from Debian's Qt translations of that language.
    QLocale locale = locale_of(language);
    QLocale::setDefault(locale);
    if (g_qt_translator) {
        QCoreApplication::removeTranslator(g_qt_translator.get());
        g_qt_translator.reset();
    }
    if (locale.language() != QLocale::English) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(translator.get()))
            g_qt_translator = std::move(translator);
    }
    return language;
}

LANGID WINAPI GetThreadUILanguage()
{
    const LANGID language = g_ui_language.load();
    return language ? language : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
}
