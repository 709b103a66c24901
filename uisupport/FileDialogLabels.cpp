#include "uisupport/FileDialogLabels.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

namespace {

// The columns of the dialog's detail list: name, size, type, date modified.
constexpr int kNameColumn = 0;
constexpr int kDateColumn = 3;

} // namespace

void LabelFileDialogLists(QFileDialog& dialog)
{
    for (const char* list : {"lookIn", "fileType"}) {
        auto* label = dialog.findChild<QLabel*>(QString(list) + "Label");
        auto* combo = dialog.findChild<QComboBox*>(QString(list) + "Combo");
        if (label && combo && !label->buddy())
            label->setBuddy(combo);
    }
}

void FitFileDialogColumns(QFileDialog& dialog)
{
    auto* tree = dialog.findChild<QTreeView*>("treeView");
    if (!tree)
        return;
    // The list shows a file's time in the system locale's short form: the widest of a date in
    // each month, with a two-digit day and the widest digits, stands for every date.
    const QLocale locale = QLocale::system();
    const QFontMetrics metrics = tree->fontMetrics();
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        const QDateTime time(QDate(2000, month, 28), QTime(23, 58, 58));
        widest = std::max(widest,
                          metrics.horizontalAdvance(locale.toString(time, QLocale::ShortFormat)));
    }
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    QHeaderView* header = tree->header();
    const int needed = std::max(widest + 4 * margin, header->sectionSizeHint(kDateColumn));
    // The names take what the other columns leave, so the list needs no scrolling sideways
    // whatever widths an earlier dialog kept in Qt's settings.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    header->resizeSection(kDateColumn, needed);
}
