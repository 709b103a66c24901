// CImageStatic: a static control of a dialog that shows one image of an image list.
//
// It takes over the painting of the template's static control: the image at its index is drawn
// at the top-left with the list's mask colour left transparent, and nothing else is painted.
// Without an image list the control stays empty.
#pragma once

#include <QObject>
#include <QPixmap>
#include <vector>

class QWidget;

class CImageStatic : public QObject
{
public:
    // Cuts the strip into square images of the width, the mask colour made transparent.
    static std::vector<QPixmap> SplitImageList(const QImage& strip, int nWidth, QRgb mask);

    explicit CImageStatic(QWidget* control);
    void SetImageList(const std::vector<QPixmap>* images) { m_pImages = images; }
    void SetImageIndex(int nIndex) { m_nIndex = nIndex; }
    int GetImageIndex() const { return m_nIndex; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_pControl;
    const std::vector<QPixmap>* m_pImages = nullptr;
    int m_nIndex = 0;
};
