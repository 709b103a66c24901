// CSplashScreenWnd: a frameless window centred on the screen that shows a picture with text
// fields laid over it: the start-up splash and, through CSkinnedAboutWnd, the About window.
//
// The picture is a picture file (the current skin names one) or a bitmap resource of the
// window's module; the text fields come from a dialog template of the same module, whose items
// are texts drawn at the items' places, the template's numbers taken as pixels. An item whose
// text begins with "~" names a field the caller fills ("~ProductName", "~ProductVersion",
// "~ProductID", "~ReleaseNotes", "~ReleaseType") and carries its font as
// "~Name,typeface,height,weight[,charset]"; see ParseTextField. Texts are drawn light on a dark
// part of the picture and dark on a light one.
#pragma once

#include "platform/win/ui/CWidgetWnd.h"

#include <QImage>
#include <QRect>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CResourceModule;
class CResourceModuleStack;
class QPainter;

class CSplashScreenWnd : public CWidgetWnd
{
public:
    // A text field's name and font, as its "~name,typeface,height,weight" text gives them.
    struct TextField
    {
        std::string strName; // "~" included
        std::string strFace; // empty: the default face
        int nHeight = 0;     // character height in pixels; 0: the default height
        int nWeight = 400;   // 700 bold ("B"), 300 light ("L"), else 400
        int nCharset = 0;    // kept as given; Qt text carries no character set
    };
    // The name and font of a "~" text; nothing for a plain text. Missing parts keep their
    // defaults and numbers that are not numbers read as 0.
    static std::optional<TextField> ParseTextField(std::string_view text);

    // With a module file, that module (the stack's current module when it cannot be read);
    // without, the stack's current module. The stack is the one dialog templates are read from:
    // the window's module is made current on it while its text fields are read.
    explicit CSplashScreenWnd(CResourceModuleStack& resources, const char* pszModuleFile = nullptr);
    ~CSplashScreenWnd() override;

    // The texts of the fields, assigned before CreateAndShow.
    std::string m_strProductId;
    std::string m_strProductName;
    std::string m_strProductVersion;
    std::string m_strReleaseNotes;
    std::string m_strReleaseType;

    // Shows the window with the picture of the file, else the bitmap resource nPictureId (also
    // the caption's string id); 480 x 360 without either. TRUE when the window exists.
    BOOL CreateAndShow(UINT nPictureId, CWnd* pParent, const char* pszPictureFile);
    // Destroys the window once it has been shown for at least the minimum time, waiting in the
    // event loop. TRUE when the window no longer exists.
    BOOL Close(std::chrono::milliseconds minimum);
    // Before CreateAndShow: whether the window is created on top of the others; afterwards it
    // moves into or out of the top band. FALSE before the window exists.
    BOOL SetTopMost(BOOL bTopMost);
    BOOL SetTextTemplate(WORD nTemplateId);
    // Repaints the window at once.
    void Update();

    QSize GetPictureSize() const { return m_pictureSize; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(QPainter& painter);

private:
    void DrawTextFields(QPainter& painter);
    std::string FieldValue(const std::string& strName) const;

    CResourceModuleStack& m_resources;
    std::shared_ptr<const CResourceModule> m_pModule;
    BOOL m_bTopMost = TRUE;
    WORD m_nTemplateId = 0;
    QImage m_picture;
    QSize m_pictureSize{480, 360};
    std::chrono::steady_clock::time_point m_shown;
};
