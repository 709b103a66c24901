// CFontDialog: the text editor's font dialog. It starts from a FontChoice (the selection's font
// and the flags of the parts left mixed), shows Qt's font chooser with, when the effects are
// shown, a button for the text's colour, and after OK answers the choice: a part the user set
// loses its "left mixed" flag, so only that part and the parts that were common change.
//
// The dialog is modal; a test scripts it from the nested loop through FontChooser() and
// SetColor(), then accepts or rejects it.
#pragma once

#include "platform/win/ui/DialogConstants.h"
#include "windows/FontChoice.h"

#include <QDialog>

class CResourceModuleStack;
class QFontDialog;
class QPushButton;

class CFontDialog : public QDialog
{
public:
    // The title and the colour button's text come from the resource modules.
    CFontDialog(const CResourceModuleStack& resources, const FontChoice& start, QWidget* parent);

    // IDOK or IDCANCEL.
    INT_PTR DoModal();
    // The choice after OK.
    FontChoice GetChoice() const;

    QFontDialog* FontChooser() const { return m_pChooser; }
    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);

private:
    void OnChooseColor();

    FontChoice m_start;
    QFont m_startFont;
    QColor m_color;
    QFontDialog* m_pChooser = nullptr;
    QPushButton* m_pColorButton = nullptr;
};
