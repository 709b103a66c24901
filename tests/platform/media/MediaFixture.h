// The media framework's test fixture: a line of the virtual line provider opened to a window that
// keeps every message, and a far end in the same event loop. The far end sets the pace: it
// answers every frame it hears with its next one, so each call runs far faster than real time.
#pragma once

#include "platform/dsp/FaxTerminal.h"
#include "platform/dsp/ToneGenerator.h"
#include "platform/line/CLineFarEnd.h"
#include "platform/line/CLineProvider.h"
#include "platform/line/LineSocketPath.h"
#include "platform/media/QRVApp.h"
#include "platform/media/QRVBlock.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVTypes.h"
#include "platform/sound/SoundFileWriter.h"
#include "platform/win/CWnd.h"
#include "tests/support/WaitFor.h"

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A hidden window that keeps every message it receives.
class MessageLog : public CWnd
{
public:
    std::vector<MSG> m_messages;
    std::function<void(const MSG&)> onMessage; // reacts to each message as it arrives
    std::vector<MSG> of(UINT message) const
    {
        std::vector<MSG> found;
        for (const MSG& m : m_messages)
            if (m.message == message)
                found.push_back(m);
        return found;
    }
    bool has(UINT message) const { return !of(message).empty(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_USER) {
            m_messages.push_back({GetSafeHwnd(), message, wParam, lParam});
            if (onMessage)
                onMessage(m_messages.back());
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The far end: answers each frame of the system with the next frame of its source.
struct FarEnd
{
    CLineFarEnd line;
    bool ready = false;
    bool answered = false;
    QString dialled;
    std::vector<std::int16_t> heard;
    std::function<LineAudioFrame(const LineAudioFrame&)> source = [](const LineAudioFrame&) {
        return LineAudioFrame{};
    };
    int framesLeft = 50 * 120; // two minutes of line time at most

    FarEnd()
    {
        QObject::connect(&line, &CLineFarEnd::ready, [this] { ready = true; });
        QObject::connect(&line, &CLineFarEnd::answered, [this] { answered = true; });
        QObject::connect(&line, &CLineFarEnd::dialled, [this](const QString& n) { dialled = n; });
        QObject::connect(&line, &CLineFarEnd::audioReceived, [this](const LineAudioFrame& f) {
            heard.insert(heard.end(), f.begin(), f.end());
            if (--framesLeft > 0)
                line.sendAudio(source(f));
        });
    }
    void start() { line.sendAudio(source(LineAudioFrame{})); }
};

using kx::test::waitFor;

inline void writeTone(const std::string& path, int hz, int ms)
{
    kx::dsp::ToneGenerator tone(hz, -10, ms);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(ms * 8));
    tone.generate(samples);
    auto writer = kx::sound::SoundFileWriter::create(path, kx::sound::RecordFormat::Pcm16);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer.value()->write(samples).ok());
    ASSERT_TRUE(writer.value()->commit().ok());
}

// "number/name" of a caller-ID block (number at offset 4, name at 132), which it frees.
inline std::string takeCallerId(WPARAM block)
{
    const std::vector<BYTE>* id = QRVBlock::Lock(block);
    if (!id)
        return "no block";
    const std::string text = std::string(reinterpret_cast<const char*>(id->data() + 4)) + "/" +
                             reinterpret_cast<const char*>(id->data() + 132);
    QRVBlock::Free(block);
    return text;
}

// Samples from the first sound heard to the last.
inline std::size_t loudSamples(const std::vector<std::int16_t>& samples)
{
    auto loud = [](std::int16_t s) { return s != 0; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    return first == samples.end() ? 0 : static_cast<std::size_t>(last.base() - first);
}

class MediaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_app.Initialize(m_dir.path().toStdString()));
        ASSERT_TRUE(m_window.CreateHidden().ok());
        m_line = QRVLine::New(kDefaultLineName);
        ASSERT_TRUE(m_line);
        ASSERT_TRUE(m_line->Open(m_window.GetSafeHwnd(), 4, 0x2E));
        connectFarEnd();
    }
    // (Re)connects the far end to the line, for its next call.
    void connectFarEnd()
    {
        m_far.ready = false;
        m_far.answered = false;
        m_far.line.close();
        ASSERT_TRUE(m_far.line.open(socketPath()).ok());
        ASSERT_TRUE(waitFor([&] { return m_far.ready; }));
    }
    QString socketPath() const
    {
        return lineSocketPath(m_dir.path(), QString::fromLatin1(kDefaultLineName));
    }
    void TearDown() override
    {
        m_line.reset();
        m_app.Shutdown();
        EXPECT_EQ(QRVBlock::Count(), 0u);
    }
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }

    // An incoming call, rung `rings` times with caller ID and picked up.
    void answeredCall(int rings = 1, DWORD media = kLineMediaInteractiveVoice)
    {
        for (int i = 1; i <= rings; ++i)
            m_far.line.sendRing(i, media);
        m_far.line.sendCallerId("5550100", "Ada Lovelace");
        ASSERT_TRUE(waitFor([&] {
            return static_cast<int>(m_window.of(MSGID_QRV_RING).size()) == rings &&
                   m_window.has(MSGID_QRV_CALLER_ID);
        }));
        ASSERT_EQ(m_line->Pickup(0), QRV_OK);
        ASSERT_TRUE(waitFor([&] { return m_far.answered && m_window.has(MSGID_QRV_CONNECTED); }));
    }
    // The system calls the waiting far end, which answers.
    void farEndStandsBy()
    {
        m_far.line.sendStandby();
        QObject::connect(&m_far.line, &CLineFarEnd::dialled, [this] {
            m_far.line.sendAnswer();
            m_far.start();
        });
        ASSERT_TRUE(waitFor([&] {
            return m_app.GetLineProvider()
                ->virtualLine(kDefaultLineName)
                .value()
                ->isFarEndWaiting();
        }));
    }
    // The far end as a fax machine that answers the system's call and receives into `file`.
    void farEndReceivesFax(const std::string& file, const std::string& id)
    {
        auto receiver = kx::dsp::FaxTerminal::createReceiver(
            {kx::dsp::FaxTerminal::Role::Answering, id, ""}, file, {});
        ASSERT_TRUE(receiver.ok());
        m_farFax = std::move(receiver).value();
        m_far.source = [this](const LineAudioFrame& in) {
            LineAudioFrame out;
            m_farFax->process(in, out);
            return out;
        };
        farEndStandsBy();
    }
    bool stopped(LPARAM handle, WPARAM* reason = nullptr)
    {
        for (const MSG& m : m_window.of(MSGID_QRV_STREAM_STOPPED))
            if (m.lParam == handle) {
                if (reason)
                    *reason = m.wParam;
                return true;
            }
        return false;
    }
    int stopCount(LPARAM handle) const
    {
        int n = 0;
        for (const MSG& m : m_window.of(MSGID_QRV_STREAM_STOPPED))
            n += m.lParam == handle ? 1 : 0;
        return n;
    }

    QTemporaryDir m_dir;
    QRVApp m_app;
    MessageLog m_window;
    std::unique_ptr<QRVLine> m_line;
    FarEnd m_far;
    std::unique_ptr<kx::dsp::FaxTerminal> m_farFax; // see farEndReceivesFax
};
