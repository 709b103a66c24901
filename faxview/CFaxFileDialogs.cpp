#include "faxview/CFaxFileDialogs.h"

#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/FaxViewIds.h"

#include <QFileDialog>
#include <QStringList>

namespace {

CFaxFileDialogs::Chooser& Installed()
{
    static CFaxFileDialogs::Chooser chooser;
    return chooser;
}

QString Text(UINT id)
{
    return QString::fromStdString(
        CResourceModuleStack::Process().Current().LoadString(id).value_or(std::string()));
}

// "Name (*.x)|*.x|Other (*.*)|*.*||" as a Qt filter list: the descriptions carry the patterns.
QString QtFilter(const QStringList& parts)
{
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (!parts[i].isEmpty())
            filters << parts[i];
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

std::string CFaxFileDialogs::Choose(Kind kind, QWidget* pParent)
{
    if (Installed())
        return Installed()(kind);
    QString name;
    switch (kind) {
    case Kind::SaveAs:
        name = QFileDialog::getSaveFileName(pParent, QString(), QString(),
                                            QtFilter(Text(IDS_FAX_SAVE_AS_FILTER).split('|')));
        break;
    case Kind::Export: {
        // Prefix, extension, proposed name, then the filter.
        const QStringList parts = Text(IDS_FAX_EXPORT_FILE).split('|');
        if (parts.size() < 4)
            return {};
        const QString start = QString::fromStdString(kxhelpGetDefaultDirectory()) + '/' + parts[2];
        name = QFileDialog::getSaveFileName(pParent, Text(IDS_FAX_EXPORT_TITLE), start,
                                            QtFilter(parts.mid(3)));
        break;
    }
    }
    return name.toStdString();
}

CFaxFileDialogs::Chooser CFaxFileDialogs::Install(Chooser chooser)
{
    Chooser previous = std::move(Installed());
    Installed() = std::move(chooser);
    return previous;
}
