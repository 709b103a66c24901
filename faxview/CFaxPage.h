// CFaxPage: one decoded page of a fax document's working copy, held in the document's page cache
// while a view holds it (reference counted). The image is the page as shown: a normal-resolution
// page (204 x 98 dpi) has its lines doubled, its resolution fields still saying 204 and 98, and
// the page turned by its markup page's rotation. The display members say how large the view
// shows it.
#pragma once

#include "platform/base/Result.h"
#include "platform/imaging/ImagingError.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <memory>
#include <string>

class CFaxPage
{
public:
    struct FileInfo
    {
        int nWidth = 0;
        int nHeight = 0; // doubled for a normal-resolution page
        int nBitsPerPixel = 1;
        int nTotalPages = 0;
    };

    // Page nPage (from 1) of the fax file.
    [[nodiscard]] static kx::Result<std::unique_ptr<CFaxPage>, kx::ImagingError>
    Load(const std::string& file, int nPage);

    // The unrotated size of the page as loaded.
    QSize GetSize() const { return {m_FileInfo.nWidth, m_FileInfo.nHeight}; }
    // A standard-resolution page, whose lines are doubled here and halved again on saving.
    bool IsNormalResolution() const;

    FileInfo m_FileInfo;
    QImage m_image;
    QRect m_rcDisplay;
    int m_nPageCount = 1;
    bool m_bFit = false;
    double m_dZoom = 100.0;
    double m_dScale = 1.0;
    int m_nRefCount = 0;
    int m_nPage = 0;

private:
    CFaxPage() = default;
};
