/*
 * Builds the surroundings in which the call tests run a real call handler: an application with an
 * open message store, one mailbox and telephony, with the handler wired between them. Tests act as
 * the far end of a virtual line or send the handler messages directly, and the clocked variant
 * moves time by hand. TearDown undoes the set-up from the handler outwards, since the handler uses
 * the application. The free functions compare recorded sound with prompt files, so a test can tell
 * what was heard and how often.
 */
#include "tests/calls/CallFixture.h"

#include "calls/CLogLine.h"
#include "platform/calllog/CCallLog.h"
#include "platform/dsp/ToneGenerator.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/media/QRVLine.h"
#include "platform/sound/SoundFileReader.h"
#include "platform/sound/SoundFileWriter.h"

#include <QCoreApplication>
#include <QDir>

using namespace std::chrono_literals;

void CallHandlerTest::SetUp()
{
    ASSERT_TRUE(m_dir.IsReady());
    qputenv("KEXORA_PROMPT_DIR", KX_PROMPT_DIR);
    // The calls' faxes go without a cover page: drawing one needs the GUI application that these
    // tests do without, so the default cover page is looked for in a folder that does not exist.
    ASSERT_TRUE(kxhelpSetRegistryLocalString("", "DefaultCoverPageDir",
                                             m_dir.Path("no-cover-pages").toStdString()));
    m_app = std::make_unique<CKexApp>();
    ASSERT_TRUE(m_app->InitInstance().ok());
    ASSERT_TRUE(m_app->OpenMessageStore());
    MAILBOX_RECORD record;
    record.idMailbox = 1;
    record.strUserName = "Grace";
    ASSERT_EQ(m_app->CreateMailbox(record, TRUE), 0);
    ASSERT_EQ(m_app->AddMailbox(record), 0);
    ASSERT_TRUE(m_app->StartTelephony());

    // The handler keeps working with the host and the store services with the handler, so each is
    // made after the one it is given.
    m_host = std::make_unique<AppCallHost>(*m_app);
    m_handler = std::make_unique<CCallHandler>(*m_host);
    ASSERT_TRUE(m_handler->Create().ok());
    m_handler->SetPanel(&m_panel);
    m_handler->SetServers(&m_servers);
    // From here on the line's events arrive as messages at the handler's window.
    m_app->SetLineNotifyWnd(m_handler->GetSafeHwnd());
    m_storeServices = std::make_unique<CCallStoreServices>(*m_handler);
    m_app->SetStoreServices(m_storeServices.get());
    // Every call is logged, as in the program: a line watches the product line.
    m_app->SetLogLineFactory([this] {
        // The handler is looked up at each question, so after destroyHandler the answer is simply
        // that no call is in progress.
        auto line = std::make_unique<CLogLine>(*m_app->GetCallLog(), *m_host, [this] {
            return m_handler && !m_handler->IsIdle() ? TRUE : FALSE;
        });
        line->SetPanelQuery([this] { return &m_panel; });
        return line;
    });
    // Comes after the factory is set, because opening the lines is what makes them.
    ASSERT_TRUE(m_app->OpenLoggedLines());
    ASSERT_NE(m_app->GetLoggedLine(), nullptr);
}

void ClockedCallHandlerTest::SetUp()
{
    CallHandlerTest::SetUp();
    m_handler->SetClock(&m_clock);
}

// Moves the test clock on by one second before each timer message, so the handler finds the new
// time when it handles the tick; the posted events it caused are then processed before the next
// second.
void ClockedCallHandlerTest::tick(int seconds)
{
    for (int i = 0; i < seconds; ++i) {
        m_clock.m_nOffset += 1;
        m_handler->SendMessage(WM_TIMER, CCallHandler::kTickTimer);
        QCoreApplication::processEvents();
    }
}

// Gives the condition up to 20 ms of real time before each simulated second, as line and sound
// work do not follow the test clock. The last look after the loop covers the final tick.
bool ClockedCallHandlerTest::tickUntil(const std::function<bool()>& condition, int seconds)
{
    for (int i = 0; i < seconds; ++i) {
        if (kx::test::waitFor(condition, std::chrono::milliseconds(20)))
            return true;
        tick();
    }
    return condition();
}

// A log that cannot be read fails the test but still returns an empty list, so the caller can go
// on.
std::vector<CCallLogEntry> CallHandlerTest::loggedCalls()
{
    auto view = m_app->GetCallLog()->View();
    if (!view)
        ADD_FAILURE() << CCallLog::toString(view.error());
    return view ? view.value() : std::vector<CCallLogEntry>{};
}

// May be called twice: a test can end the handler early and TearDown calls it again. The
// application lets go of the store services before they are destroyed.
void CallHandlerTest::destroyHandler()
{
    if (!m_handler)
        return;
    m_app->SetStoreServices(nullptr);
    m_storeServices.reset();
    m_handler.reset();
}

void CallHandlerTest::TearDown()
{
    destroyHandler();
    m_far.line.close();
    m_app->StopTelephony();
    m_app->CloseMessageStore();
    m_app.reset();
}

// Brings up an incoming call step by step. The caller ID is awaited before the pick-up, so a test
// starts with the number already known to the handler.
void CallHandlerTest::connectCall()
{
    auto line = m_app->GetMediaApp()->GetLineProvider()->virtualLine(kDefaultLineName);
    ASSERT_TRUE(line.ok());
    ASSERT_TRUE(m_far.line.open(line.value()->socketPath()).ok());
    ASSERT_TRUE(kx::test::waitFor([&] { return m_far.ready; }));
    m_far.line.sendRing(1, kLineMediaInteractiveVoice);
    m_far.line.sendCallerId("5550100", "Ada Lovelace");
    ASSERT_TRUE(kx::test::waitFor([&] { return m_handler->GetCallerNumber() == "5550100"; }));
    ASSERT_EQ(m_app->GetKexoraLine()->Pickup(0), QRV_OK);
    m_handler->SetCallDirection(CCallHandler::kIncoming);
    ASSERT_TRUE(kx::test::waitFor([&] { return !m_app->GetKexoraLine()->IsOnHook(); }));
    m_far.line.sendAudio(LineAudioFrame{});
}

QString CallHandlerTest::socketPath() const
{
    return m_app->GetMediaApp()
        ->GetLineProvider()
        ->virtualLine(kDefaultLineName)
        .value()
        ->socketPath();
}

std::vector<std::int16_t> ReadSamples(const std::string& path)
{
    auto reader = kx::sound::SoundFileReader::open(path);
    if (!reader.ok())
        return {};
    std::vector<std::int16_t> samples(static_cast<std::size_t>(reader.value().fileFrames()));
    // Shortens the buffer to what was actually read, so no zeros follow the sound.
    samples.resize(reader.value().read(samples));
    return samples;
}

// Looks for 400 samples of the sound, starting at its first one louder than 2000 after the skipped
// part, so silence cannot match. Samples may differ by 2. The result is the stretch's position in
// what was heard, or npos when the sound has too little left or is not found.
std::size_t FindSound(const std::vector<std::int16_t>& heard,
                      const std::vector<std::int16_t>& sound, std::size_t skip, std::size_t from)
{
    const auto loud =
        std::find_if(sound.begin() + static_cast<std::ptrdiff_t>(std::min(skip, sound.size())),
                     sound.end(), [](std::int16_t s) { return std::abs(s) > 2000; });
    if (sound.end() - loud < 400 || from >= heard.size())
        return std::string::npos;
    const auto at = std::search(
        heard.begin() + static_cast<std::ptrdiff_t>(from), heard.end(), loud, loud + 400,
        [](std::int16_t a, std::int16_t b) { return std::abs(a - b) <= 2; });
    return at == heard.end() ? std::string::npos : static_cast<std::size_t>(at - heard.begin());
}

std::size_t FindPrompt(const std::vector<std::int16_t>& heard, int id, std::size_t from)
{
    const std::vector<std::int16_t> prompt = ReadSamples(kxhelpGetPromptFilename(id));
    // Many prompts begin with the same words: the stretch looked for starts a little into the
    // prompt (0.8 s, or 40% of a shorter one).
    return FindSound(heard, prompt, std::min<std::size_t>(6400, prompt.size() * 2 / 5), from);
}

void WriteTone(const std::string& path, int hz, int ms)
{
    kx::dsp::ToneGenerator tone(hz, -10, ms);
    // Eight samples per millisecond: 500 ms make 4000.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(ms * 8));
    tone.generate(samples);
    auto writer = kx::sound::SoundFileWriter::create(path, kx::sound::RecordFormat::Pcm16);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer.value()->write(samples).ok());
    ASSERT_TRUE(writer.value()->commit().ok());
}

void CallHandlerTest::addMailbox(DWORD id, const char* name)
{
    MAILBOX_RECORD record;
    record.idMailbox = id;
    record.strUserName = name;
    ASSERT_EQ(m_app->CreateMailbox(record, TRUE), 0);
    ASSERT_EQ(m_app->AddMailbox(record), 0);
}

int CountPrompt(const std::vector<std::int16_t>& heard, int id)
{
    int count = 0;
    // The next search starts 400 samples on, past the stretch just matched, so one playing is not
    // counted twice.
    for (std::size_t at = FindPrompt(heard, id); at != std::string::npos;
         at = FindPrompt(heard, id, at + 400))
        ++count;
    return count;
}
