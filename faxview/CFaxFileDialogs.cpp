/*
 * Asks the user for the name of a file to write and returns it, without creating or writing
 * anything itself. Choose takes the texts for the wanted kind from the current resource module and
 * splits them at each bar; QtFilter turns the pieces into Qt's filter form and AskSaveName runs
 * the modal dialog. An empty result means that there is nothing to write.
 */
#include "faxview/CFaxFileDialogs.h"

#include "faxview/CFaxViewApp.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/FaxViewIds.h"
#include "uisupport/FileDialogLabels.h"

#include <QFileDialog>
#include <QStringList>

namespace {

// A string missing from the module becomes an empty text, so the dialog still opens, without that
// title or filter.
QString Text(const CResourceModuleStack& resources, UINT id)
{
    return QString::fromStdString(resources.Current().LoadString(id).value_or(std::string()));
}

// "Name (*.x)|*.x|Other (*.*)|*.*||" as a Qt filter list: the descriptions carry the patterns.
QString QtFilter(const QStringList& parts)
{
    QStringList filters;
    // Takes description and pattern in pairs and keeps the description. "Bitmap (*.bmp)|*.bmp||"
    // splits into four parts, the last two empty, and yields one filter; a single part left over
    // at the end is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (!parts[i].isEmpty())
            filters << parts[i];
    }
    return filters.join(QStringLiteral(";;"));
}

// Qt's own save dialog, whose lists a screen reader can name; an empty name for Cancel.
QString AskSaveName(QWidget* pParent, const QString& title, const QString& start,
                    const QString& filter)
{
    QFileDialog dialog(pParent, title, start, filter);
    // Set before the two calls below, which work on the lists of Qt's own dialog; a native dialog
    // would not have them.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    LabelFileDialogLists(dialog);
    FitFileDialogColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::string CFaxFileDialogs::Choose(const CFaxViewApp& app, Kind kind, QWidget* pParent)
{
    QString name;
    switch (kind) {
    case Kind::SaveAs:
        name = AskSaveName(pParent, QString(), QString(),
                           QtFilter(Text(app.resources, IDS_FAX_SAVE_AS_FILTER).split('|')));
        break;
    case Kind::Export: {
        // Prefix, extension, proposed name, then the filter.
        const QStringList parts = Text(app.resources, IDS_FAX_EXPORT_FILE).split('|');
        // Guards parts[2] and the filter from index 3 on; a text with too few parts gives the same
        // empty answer as Cancel.
        if (parts.size() < 4)
            return {};
        const QString start =
            QString::fromStdString(app.settings.GetDefaultDirectory()) + '/' + parts[2];
        name = AskSaveName(pParent, Text(app.resources, IDS_FAX_EXPORT_TITLE), start,
                           QtFilter(parts.mid(3)));
        break;
    }
    }
    return name.toStdString();
}
