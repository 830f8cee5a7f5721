#include "app/WindowFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMimeDatabase>
#include <QStyle>
#include <QTreeView>

namespace vantrel {

namespace {

// The columns of Qt's file list.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

QString startDirectory(const std::filesystem::path& folder) {
    return folder.empty() ? QDir::homePath() : QString::fromStdString(folder.string());
}

// Sizes and dates written as the interface's language writes them: Qt's list
// writes them in the system's locale, which the language chosen in the program
// leaves as it is.
class LanguageFileColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != kSizeColumn && index.column() != kDateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex file = mapToSource(index);
        const QLocale locale;
        if (index.column() == kDateColumn) return locale.toString(files->lastModified(file), QLocale::ShortFormat);
        return files->isDir(file) ? QString() : locale.formattedDataSize(files->size(file));
    }
};

// The widest of `texts` in the list, with the room an item's text takes beside it.
int columnWidth(const QTreeView& list, int column, const QStringList& texts) {
    const QStyle* style = list.style();
    int widest = 0;
    for (const QString& text : texts) widest = std::max(widest, list.fontMetrics().horizontalAdvance(text));
    widest += 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    const QHeaderView* header = list.header();
    const QString title = list.model()->headerData(column, Qt::Horizontal).toString();
    const int titled = header->fontMetrics().horizontalAdvance(title) +
                       2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                       style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    return std::max(widest, titled);
}

// The panel's list in the interface's language, its size and date columns wide
// enough for what that language writes there (Qt makes them as wide as English
// "128.88 GB" and "10/29/81 02:02PM", which cuts a size in KiB or MiB).
void speakTheLanguage(QFileDialog& dialog) {
    dialog.setProxyModel(new LanguageFileColumns(&dialog));
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list || !list->model()) return;  // the desktop's own panel
    const QLocale locale;
    QStringList sizes;
    for (double unit : {1.0, 1024.0, 1024.0 * 1024, 1024.0 * 1024 * 1024})
        sizes << locale.formattedDataSize(qint64(1023.99 * unit));
    const QDateTime late(QDate(2026, 12, 28), QTime(23, 58));
    const QStringList dates{locale.toString(late, QLocale::ShortFormat),
                            locale.toString(late.addSecs(-12 * 3600), QLocale::ShortFormat)};
    list->header()->resizeSection(kSizeColumn, columnWidth(*list, kSizeColumn, sizes));
    list->header()->resizeSection(kDateColumn, columnWidth(*list, kDateColumn, dates));
}

// The answer of a panel that was accepted with one path, else nothing.
std::optional<std::filesystem::path> chosen(QFileDialog& dialog) {
    speakTheLanguage(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty()) return std::nullopt;
    return std::filesystem::path(path.toStdString());
}

}  // namespace

QIcon NameOnlyIconProvider::icon(IconType type) const { return QFileIconProvider().icon(type); }

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    const QStyle* style = QApplication::style();
    return style->standardIcon(info.isDir() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (info.isDir()) return QAbstractFileIconProvider::type(info);  // a folder's kind reads nothing
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).comment();
}

std::optional<std::filesystem::path> WindowFileDialogs::chooseFolder(const std::string& title,
                                                                     const std::filesystem::path& startFolder) {
    QFileDialog dialog(window_, QString::fromStdString(title), startDirectory(startFolder));
    dialog.setIconProvider(&icons_);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseCustomDirectoryIcons);
    return chosen(dialog);
}

std::optional<std::filesystem::path> WindowFileDialogs::chooseSaveLocation(const std::string& title,
                                                                           const std::filesystem::path& startFolder,
                                                                           const std::string& proposedName) {
    QFileDialog dialog(window_, QString::fromStdString(title), startDirectory(startFolder));
    dialog.setIconProvider(&icons_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog.selectFile(QString::fromStdString(proposedName));
    return chosen(dialog);
}

}  // namespace vantrel
