// Qt's own file dialog as the program shows it: the list's dates are drawn whole, without
// scrolling sideways, whatever column widths an earlier dialog left in Qt's settings.
#include "uisupport/FileDialogLabels.h"

#include "UiTestFixture.h"
#include "platform/win/Wait.h"

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

using namespace std::chrono_literals;

namespace {

constexpr int kDateColumn = 3;

class FileDialogColumnsTest : public UiTest
{
};

} // namespace

TEST_F(FileDialogColumnsTest, DatesShowWholeAndTheListFitsItsWidth)
{
    writeFile(path("page.bmp"));
    // The second dialog meets the narrow widths the first one kept.
    for (int narrowed : {0, 40}) {
        SCOPED_TRACE(narrowed);
        QFileDialog dialog(nullptr, "Export Page", m_dir.Path(""));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setViewMode(QFileDialog::Detail);
        auto* tree = dialog.findChild<QTreeView*>("treeView");
        ASSERT_NE(tree, nullptr);
        if (narrowed)
            tree->header()->resizeSection(kDateColumn, narrowed);
        FitFileDialogColumns(dialog);
        dialog.show();
        QAbstractItemModel* model = tree->model();
        QModelIndex date;
        ASSERT_EQ(kx::WaitUntil(
                      [&] {
                          const QModelIndex root = tree->rootIndex();
                          if (model->rowCount(root) == 0)
                              return false;
                          date = model->index(0, kDateColumn, root);
                          return !model->data(date).toString().isEmpty() && tree->isVisible();
                      },
                      30s),
                  kx::WaitResult::Satisfied);
        const QString text = model->data(date).toString();
        const int margin =
            tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
        EXPECT_GE(tree->header()->sectionSize(kDateColumn),
                  tree->fontMetrics().horizontalAdvance(text) + 2 * margin)
            << text.toStdString();
        EXPECT_FALSE(tree->horizontalScrollBar()->isVisible());
        dialog.hide();
    }
}
