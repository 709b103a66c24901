#include "windows/CFontDialog.h"

#include "resources/module/WindowsIds.h"
#include "windows/ResourceText.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

// The font the chooser shows first; a part left mixed shows the chooser's default.
QFont StartFont(const FontChoice& start, const QFont& fallback)
{
    QFont font = fallback;
    if (!(start.Flags & CF_NOFACESEL) && !start.lf.lfFaceName.empty())
        font.setFamily(QString::fromStdString(start.lf.lfFaceName));
    if (!(start.Flags & CF_NOSIZESEL) && start.iPointSize > 0)
        font.setPointSizeF(start.iPointSize / 10.0);
    if (!(start.Flags & CF_NOSTYLESEL)) {
        font.setBold(start.lf.lfWeight >= 700);
        font.setItalic(start.lf.lfItalic != 0);
    }
    font.setUnderline(start.lf.lfUnderline != 0);
    font.setStrikeOut(start.lf.lfStrikeOut != 0);
    // The chooser finds the style by its name: of the face's styles of this slant, the one
    // nearest in weight, the plainest (shortest) name first, so "Book" rather than "Condensed"
    // or whatever style comes first in the list.
    QString plainest;
    int nearest = 0;
    const int weight = font.bold() ? QFont::Bold : QFont::Normal;
    for (const QString& style : QFontDatabase::styles(font.family())) {
        if (QFontDatabase::italic(font.family(), style) != font.italic())
            continue;
        const int distance = std::abs(QFontDatabase::weight(font.family(), style) - weight);
        if (plainest.isEmpty() || distance < nearest ||
            (distance == nearest && style.size() < plainest.size())) {
            plainest = style;
            nearest = distance;
        }
    }
    if (!plainest.isEmpty())
        font.setStyleName(plainest);
    return font;
}

QIcon Swatch(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.setBrush(color.isValid() ? color : QColor(Qt::black));
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

} // namespace

CFontDialog::CFontDialog(const CResourceModuleStack& resources, const FontChoice& start,
                         QWidget* parent)
    : QDialog(parent), m_start(start), m_color(start.rgbColors)
{
    setWindowTitle(QString::fromStdString(LoadResourceText(resources, IDS_FONT_DIALOG_TITLE)));
    auto* layout = new QVBoxLayout(this);

    m_pChooser = new QFontDialog(this);
    m_pChooser->setWindowFlags(Qt::Widget);
    m_pChooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog |
                           QFontDialog::ScalableFonts);
    m_startFont = StartFont(start, font());
    m_pChooser->setCurrentFont(m_startFont);
    // What the chooser shows may differ from what was asked (a face the system lacks).
    m_startFont = m_pChooser->currentFont();
    layout->addWidget(m_pChooser);

    auto* row = new QHBoxLayout;
    m_pColorButton = new QPushButton(
        QString::fromStdString(LoadResourceText(resources, IDS_FONT_DIALOG_COLOR)), this);
    m_pColorButton->setIcon(Swatch(m_color));
    QObject::connect(m_pColorButton, &QPushButton::clicked, this, [this] { OnChooseColor(); });
    row->addWidget(m_pColorButton);
    row->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    row->addWidget(buttons);
    layout->addLayout(row);

    // Effects the selection leaves mixed are not offered: the chooser's effect boxes and the
    // colour stay greyed.
    if (!(start.Flags & CF_EFFECTS)) {
        m_pColorButton->setEnabled(false);
        for (QGroupBox* group : m_pChooser->findChildren<QGroupBox*>()) {
            if (!group->findChildren<QCheckBox*>().isEmpty())
                group->setEnabled(false);
        }
    }
}

INT_PTR CFontDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CFontDialog::SetColor(const QColor& color)
{
    m_color = color;
    m_pColorButton->setIcon(Swatch(m_color));
}

void CFontDialog::OnChooseColor()
{
    const QColor color = QColorDialog::getColor(m_color.isValid() ? m_color : QColor(Qt::black),
                                                this, m_pColorButton->text().remove('&'));
    if (color.isValid())
        SetColor(color);
}

FontChoice CFontDialog::GetChoice() const
{
    const QFont chosen = m_pChooser->currentFont();
    FontChoice choice;
    choice.lf = LogFontFromQFont(chosen);
    choice.iPointSize = static_cast<int>(chosen.pointSizeF() * 10 + 0.5);
    choice.rgbColors = m_color;
    choice.Flags = m_start.Flags;
    // A part the user set is no longer left mixed; a part left as shown keeps what it started
    // as (a face without a bold style still shows its plain one, a missing face a substitute).
    if (chosen.family() != m_startFont.family())
        choice.Flags &= ~CF_NOFACESEL;
    else
        choice.lf.lfFaceName = m_start.lf.lfFaceName;
    if (chosen.bold() != m_startFont.bold() || chosen.italic() != m_startFont.italic() ||
        chosen.styleName() != m_startFont.styleName()) {
        choice.Flags &= ~CF_NOSTYLESEL;
    } else {
        choice.lf.lfWeight = m_start.lf.lfWeight;
        choice.lf.lfItalic = m_start.lf.lfItalic;
    }
    if (chosen.pointSizeF() != m_startFont.pointSizeF())
        choice.Flags &= ~CF_NOSIZESEL;
    else
        choice.iPointSize = m_start.iPointSize;
    return choice;
}
