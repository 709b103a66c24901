/*
 * The constructor settles where pictures come from, and m_picture holds the latest one for Current
 * to return. A picture file sets it once; a camera replaces it with each frame its sink delivers.
 */
#include "platform/video/CVideoPictureSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

CVideoPictureSource::CVideoPictureSource(const QString& strPictureFile, const QString& strCamera)
{
    if (!strPictureFile.isEmpty()) {
        // A file that cannot be read leaves the picture null; the camera is not tried instead.
        m_picture = QImage(strPictureFile);
        return;
    }
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty())
        return;
    // The first camera stands unless a description matches.
    QCameraDevice chosen = cameras.front();
    for (const QCameraDevice& camera : cameras) {
        if (camera.description() == strCamera)
            chosen = camera;
    }
    m_pCamera = std::make_unique<QCamera>(chosen);
    m_pSession = std::make_unique<QMediaCaptureSession>();
    m_pSink = std::make_unique<QVideoSink>();
    m_pSession->setCamera(m_pCamera.get());
    m_pSession->setVideoSink(m_pSink.get());
    connect(m_pSink.get(), &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& frame) { m_picture = frame.toImage(); });
    m_pCamera->start();
}

CVideoPictureSource::~CVideoPictureSource() = default;
