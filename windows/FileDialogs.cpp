/*
 * Each public function here splits its resource string into a Description, sets up a Qt dialog
 * through prepare and shows it modally through run. The chosen file reaches the caller's path only
 * when run answers true, so a cancelled dialog also answers TRUE and callers must look at the
 * path. While a dialog runs, its help context sits in the static s_nHelpContext, where
 * CurrentFileDialogHelpContext reads it. BrowseCoverPage uses the derived CoverPageDialog and also
 * remembers the chosen file's directory in the registry.
 */
#include "windows/FileDialogs.h"

#include "platform/faxutil/FaxUtil.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "uisupport/FileDialogLabels.h"
#include "uisupport/FileUtils.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr const char* kCoverPageDirValue = "FcpeWorkingDir";
constexpr int kThumbnailId = 1633;
constexpr QSize kThumbnailSize(120, 155);

int s_nHelpContext = 0;

struct Description
{
    // Start of the names SaveFileAs proposes, before the number; it can be replaced by the string
    // of prefixId.
    std::string prefix;
    // Written without a dot: SaveFileAs puts the dot in itself.
    std::string extension;
    std::string initialName;
    std::string filter;
};

// Cuts the string at its first three bars only, so later bars stay in the filter.
// "Fax|tif||Images|*.tif||" has them at 3, 7 and 8, giving "Fax", "tif", an empty initial name and
// "Images|*.tif||". A string id the module lacks counts as empty text and ends in nullopt, like
// one with too few bars.
std::optional<Description> loadDescription(const CResourceModuleStack& resources,
                                           UINT descriptionId)
{
    const std::string text = resources.Current().LoadString(descriptionId).value_or("");
    std::size_t bars[3];
    std::size_t from = 0;
    for (std::size_t& bar : bars) {
        bar = text.find('|', from);
        if (bar == std::string::npos)
            return std::nullopt;
        from = bar + 1;
    }
    return Description{text.substr(0, bars[0]), text.substr(bars[0] + 1, bars[1] - bars[0] - 1),
                       text.substr(bars[1] + 1, bars[2] - bars[1] - 1), text.substr(bars[2] + 1)};
}

// "Fax images (*.tif)|*.tif|All files (*.*)|*.*||" as Qt's name filters.
QStringList nameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    // Label and pattern go in pairs, and an empty label ends the list. The example above splits
    // into six parts; the pairs at 0 and 2 become filters, and the empty part at 4 stops the loop.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // Qt takes the patterns from the parentheses and wants spaces between them: "Images" with
        // "*.tif;*.bmp" becomes "Images (*.tif *.bmp)". A label with a parenthesis of its own is
        // taken as it stands.
        filters << (parts[i].contains('(') ? parts[i] : parts[i] + " (" + patterns + ")");
    }
    return filters;
}

// The emptiness test comes after the trailing backslash is removed, so a directory reduced to
// nothing also falls back to the process's current one.
std::string startDirectory(const std::string& initialDir)
{
    std::string dir = initialDir;
    RemoveTrailingBackslash(dir);
    return dir.empty() ? QDir::currentPath().toStdString() : dir;
}

void prepare(const CResourceModuleStack& resources, QFileDialog& dialog,
             const Description& description, UINT titleId, const std::string& dir)
{
    // Comes first because Qt wants this option set before other properties are changed, and the
    // two calls after it work on the widgets of Qt's own dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    LabelFileDialogLists(dialog);
    FitFileDialogColumns(dialog);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilters(nameFilters(description.filter));
    // Qt adds this suffix to a name typed without one.
    dialog.setDefaultSuffix(QString::fromStdString(description.extension));
    dialog.setDirectory(QString::fromStdString(dir));
    // With titleId 0, or an id the module has no string for, the dialog keeps its present title.
    if (titleId != 0)
        if (auto title = resources.Current().LoadString(titleId))
            dialog.setWindowTitle(QString::fromStdString(*title));
}

// Runs the dialog with the caller's help context current.
bool run(QFileDialog& dialog, int helpContext)
{
    // exec runs its own event loop, so code called from it can ask for the context until the
    // dialog closes.
    s_nHelpContext = helpContext;
    // Accepted with an empty selection counts as cancelled; callers rely on this when they take
    // front() of the selected files.
    const bool bOk = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    s_nHelpContext = 0;
    return bOk;
}

// The open dialog of cover pages: a thumbnail of the selected file beside the list, and OK only
// for a file that is a cover page.
class CoverPageDialog : public QFileDialog
{
public:
    explicit CoverPageDialog(QWidget* parent) : QFileDialog(parent)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFile);
        // The dialog is the label's parent and deletes it.
        m_pThumbnail = new QLabel(this);
        m_pThumbnail->setObjectName(QString::number(kThumbnailId));
        m_pThumbnail->setFixedSize(kThumbnailSize);
        m_pThumbnail->setFrameShape(QFrame::StyledPanel);
        m_pThumbnail->setAlignment(Qt::AlignCenter);
        // The label takes a new column right of the present ones and spans all rows. In a grid of
        // three columns, numbered 0 to 2, it goes into column 3.
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addWidget(m_pThumbnail, 0, grid->columnCount(), grid->rowCount(), 1);
        // Follows the highlighted file, before anything is accepted.
        connect(this, &QFileDialog::currentChanged, this, &CoverPageDialog::ShowThumbnail);
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        const std::string path = files.isEmpty() ? std::string() : files.front().toStdString();
        // The test for a regular file runs first, so IsKXPFile is not asked about a directory or
        // an empty selection.
        if (!QFileInfo(QString::fromStdString(path)).isFile() || !kx::IsKXPFile(path))
            return; // no cover page: the dialog stays open
        QFileDialog::accept();
    }

    const QLabel* Thumbnail() const { return m_pThumbnail; }
    // The file the dialog opens with shows at once, not only after the user selects another.
    void ShowSelectedThumbnail()
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty())
            ShowThumbnail(files.front());
    }

private:
    void ShowThumbnail(const QString& path)
    {
        // A repeated report of the same file is not drawn again. As m_selected starts empty, an
        // empty path at the start is ignored too.
        if (path == m_selected)
            return;
        m_selected = path;
        QPixmap picture(kThumbnailSize);
        picture.fill(Qt::white);
        bool bDrawn = false;
        // The painter lives only in this block: it must have finished with the pixmap before the
        // label is given it.
        if (QFileInfo(path).isFile()) {
            QPainter painter(&picture);
            bDrawn =
                kx::DrawFaxCoverPageThumbnail(painter, path.toStdString(), kThumbnailSize.width(),
                                              kThumbnailSize.height(), 0) != FALSE;
        }
        // A file that could not be drawn clears the label, so neither the previous picture nor a
        // blank white page stands for it.
        m_pThumbnail->setPixmap(bDrawn ? picture : QPixmap());
    }

    QLabel* m_pThumbnail = nullptr;
    // The path last handled by ShowThumbnail, whether or not it could be drawn.
    QString m_selected;
};

} // namespace

int CurrentFileDialogHelpContext()
{
    return s_nHelpContext;
}

BOOL BrowseForFile(const CResourceModuleStack& resources, QWidget* parent,
                   const std::string& initialDir, UINT descriptionId, UINT titleId, int helpContext,
                   std::string& path)
{
    const auto description = loadDescription(resources, descriptionId);
    if (!description)
        return FALSE;
    QFileDialog dialog(parent);
    prepare(resources, dialog, *description, titleId, startDirectory(initialDir));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.selectFile(QString::fromStdString(description->initialName));
    // On cancel the path keeps the value it came with.
    if (run(dialog, helpContext))
        path = dialog.selectedFiles().front().toStdString();
    return TRUE;
}

BOOL SaveFileAs(const CResourceModuleStack& resources, QWidget* parent,
                const std::string& initialDir, UINT descriptionId, UINT titleId, int helpContext,
                std::string& path, UINT prefixId)
{
    const auto description = loadDescription(resources, descriptionId);
    if (!description)
        return FALSE;
    std::string prefix = description->prefix;
    // A prefix id without a string leaves the description's prefix in force.
    if (prefixId != 0)
        if (auto text = resources.Current().LoadString(prefixId))
            prefix = *text;
    const std::string dir = startDirectory(initialDir);
    QFileDialog dialog(parent);
    prepare(resources, dialog, *description, titleId, dir);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    std::string proposed = path;
    // A name is made up only when the caller gave none and both its parts are known; otherwise the
    // field gets the caller's path or stays empty.
    if (proposed.empty() && !prefix.empty() && !description->extension.empty()) {
        for (int n = 1;; ++n) {
            const std::string candidate =
                dir + "/" + prefix + std::to_string(n) + "." + description->extension;
            // Numbers are tried from 1 up: with Fax1.tif and Fax2.tif in the directory, Fax3.tif
            // is proposed. A gap is filled first, so Fax2.tif comes up again once it has been
            // deleted.
            if (!FileExists(candidate)) {
                // Only the bare name is proposed, since prepare has already set the directory.
                proposed = QFileInfo(QString::fromStdString(candidate)).fileName().toStdString();
                break;
            }
        }
    }
    dialog.selectFile(QString::fromStdString(proposed));
    if (run(dialog, helpContext))
        path = dialog.selectedFiles().front().toStdString();
    return TRUE;
}

BOOL BrowseCoverPage(const CSettings& settings, const CResourceModuleStack& resources,
                     QWidget* parent, const std::string& initialDir, UINT descriptionId,
                     UINT titleId, int helpContext, std::string& path)
{
    const auto description = loadDescription(resources, descriptionId);
    if (!description)
        return FALSE;
    const QString given = QString::fromStdString(path);
    std::string initialName = path;
    // A wildcard or a missing file cannot be preselected, so the description's initial name takes
    // its place. The path is emptied before the dialog runs and stays empty on cancel, whereas a
    // path that exists survives a cancel.
    if (given.isEmpty() || given.contains('*') || given.contains('?') ||
        !QFileInfo::exists(given)) {
        initialName = description->initialName;
        path.clear();
    }
    // The directory the last cover page came from, as a full path: the process's current
    // directory stays as it is.
    std::string dir = settings.GetRegistryLocalString("", kCoverPageDirValue).value_or("");
    // The remembered directory may have been removed since, so it must still exist to be used.
    if (dir.empty() || !QFileInfo(QString::fromStdString(dir)).isDir())
        dir = startDirectory(initialDir);
    CoverPageDialog dialog(parent);
    prepare(resources, dialog, *description, titleId, dir);
    dialog.selectFile(QString::fromStdString(initialName));
    // Must follow selectFile, as it reads the dialog's selection.
    dialog.ShowSelectedThumbnail();
    if (run(dialog, helpContext)) {
        path = dialog.selectedFiles().front().toStdString();
        // Reached only after OK, so a cancelled dialog leaves the remembered directory alone.
        kxhelpSetRegistryLocalString(
            "", kCoverPageDirValue,
            QFileInfo(QString::fromStdString(path)).absolutePath().toStdString());
    }
    return TRUE;
}
