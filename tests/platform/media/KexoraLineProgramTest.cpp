// The kexora-line program itself as the far end of a line the media framework drives: it rings
// with its caller ID, records the prompt the system plays and sends touch tones over it.
#include "platform/media/QRVWave.h"
#include "platform/sound/SoundFileReader.h"
#include "tests/platform/media/MediaFixture.h"

#include <QProcess>
#include <cstring>

TEST_F(MediaTest, KexoraLineCallsWithCallerIdRecordsThePromptAndSendsTouchTones)
{
    writeTone(path("prompt.wav"), 440, 500);
    std::unique_ptr<QRVWave> prompt;
    m_window.onMessage = [&](const MSG& m) {
        if (m.message == MSGID_QRV_RING && LOWORD(m.wParam) == 2) {
            EXPECT_EQ(m_line->Pickup(0), QRV_OK);
        }
        if (m.message == MSGID_QRV_CONNECTED) {
            prompt = QRVWave::New(m_line.get());
            ASSERT_EQ(
                prompt->OpenPlayback(m_line.get(), path("prompt.wav"), 0, m_window.GetSafeHwnd()),
                QRV_OK);
            ASSERT_EQ(prompt->Play(), QRV_OK);
        }
    };
    QProcess kexoraLine;
    kexoraLine.start(QStringLiteral(KEXORA_LINE_PROGRAM),
                     {"--runtime-dir", m_dir.path(), "call", "--number", "5550100", "--name",
                      "Ada Lovelace", "--rings", "10", "--record", m_dir.filePath("heard.wav"),
                      "--tones", "12#", "--listen", "0"});
    ASSERT_TRUE(waitFor([&] {
        return prompt && stopped(prompt->GetHandle()) && m_window.of(MSGID_QRV_DTMF).size() == 3;
    })) << kexoraLine.readAllStandardError().toStdString();
    ASSERT_EQ(m_line->Hangup(), QRV_OK); // ends kexora-line's listening
    ASSERT_TRUE(waitFor([&] { return kexoraLine.state() == QProcess::NotRunning; }));
    // Ten rings at a person's pace alone take a minute; the waits above end the test long before
    // that, so the whole call ran at the test's pace.
    EXPECT_EQ(kexoraLine.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kexoraLine.exitCode(), 0) << kexoraLine.readAllStandardError().toStdString();

    ASSERT_EQ(m_window.of(MSGID_QRV_CALLER_ID).size(), 1u);
    EXPECT_EQ(takeCallerId(m_window.of(MSGID_QRV_CALLER_ID)[0].wParam), "5550100/Ada Lovelace");

    std::vector<WPARAM> codes;
    for (const MSG& m : m_window.of(MSGID_QRV_DTMF))
        codes.push_back(m.wParam);
    EXPECT_EQ(codes, (std::vector<WPARAM>{1, 2, 12}));

    auto heard = kx::sound::SoundFileReader::open(path("heard.wav"));
    ASSERT_TRUE(heard.ok());
    std::vector<std::int16_t> samples(static_cast<std::size_t>(heard.value().fileFrames()));
    samples.resize(heard.value().read(samples));
    EXPECT_NEAR(static_cast<double>(loudSamples(samples)), 4000.0, 40.0);
}
