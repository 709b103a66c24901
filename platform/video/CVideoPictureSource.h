// CVideoPictureSource: the picture the video stack sends: a picture file where the user chose one
// (it stands for a camera), else the chosen camera through Qt Multimedia (the first one when the
// choice names none that is there), else none: the call then carries the far end's picture only.
#pragma once

#include <QImage>
#include <QObject>
#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

class CVideoPictureSource : public QObject
{
public:
    // strPictureFile: the file, or empty; strCamera: the camera's description, or empty.
    CVideoPictureSource(const QString& strPictureFile, const QString& strCamera);
    ~CVideoPictureSource() override;

    // The newest picture; null while there is none.
    QImage Current() const { return m_picture; }

private:
    QImage m_picture;
    std::unique_ptr<QCamera> m_pCamera;
    std::unique_ptr<QMediaCaptureSession> m_pSession;
    std::unique_ptr<QVideoSink> m_pSink;
};
