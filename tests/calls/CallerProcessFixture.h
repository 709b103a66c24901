// Calls as a caller meets them: the real kexora program answers kexora-line. Every voice prompt
// and shipped greeting is replaced by a short run of touch tones that names it ("A" and the
// prompt's number, "D" and a greeting's place in the prompt list), so that the digits kexora-line
// reports at the end of a call read back as the prompts the caller heard, in order; a '#' or '*'
// among them is a tone that came from a recording. The caller's own voice is a steady tone, which
// no touch-tone receiver takes for a digit.
#pragma once

#include "tests/servers/KexoraProcessFixture.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class CMailboxDoc;

namespace kx::test {

// A mailbox to make before the program starts: its id, owner name and telephone code (empty:
// none).
struct TestMailbox
{
    DWORD id = 0;
    std::string name;
    std::string code;
};

// What one call of kexora-line left: its exit code, what it printed, the prompts and tones it
// heard (see above) and the seconds of line time it was connected.
struct CallerReport
{
    int exitCode = -1;
    QString output;
    QStringList heard;
    double lineSeconds = 0;

    bool Heard(const QString& token) const { return heard.contains(token); }
    QString Tones() const { return heard.join(' '); }
};

class CallerProcessFixture : public KexoraProcessFixture
{
protected:
    enum class Mode
    {
        VoiceMail = 1,
        AnsweringMachine = 2,
    };

    void SetUp() override;

    // The shipped voice prompts and greetings in place of the touch tones that name them, for
    // a call timed as a newcomer's is, by the spoken words. Before the program starts.
    void UseShippedPrompts();

    // Mailboxes, answering mode and settings, written as the program will find them. Mailbox 0,
    // the system mailbox, is always made.
    void Prepare(Mode mode, const std::vector<TestMailbox>& mailboxes);

    // Changes a mailbox as the program's next start will find it (while the program is not
    // running): edit gets the open mailbox, which is saved after it.
    void EditMailbox(DWORD id, const std::function<void(CMailboxDoc&)>& edit);

    // Calls the system from 5550100 ("Ada Lovelace") with kexora-line's steps, records what it
    // hears and reports it.
    CallerReport Call(const QStringList& steps, const QStringList& options = {});

    // Steps from the answer: each key after the prompt before it has begun.
    static QStringList Keys(std::initializer_list<const char*> keys);

    // The program's messages as its next start loads them (after it ended): the subject and the
    // seconds of sound of each message in a mailbox's folder.
    struct StoredMessage
    {
        std::string subject;
        std::string originator;
        DWORD seconds = 0;
        bool unread = false;
        std::vector<std::string> soundFiles;
        std::vector<std::string> recipients; // "name/address" of an outgoing message's
    };
    std::vector<StoredMessage> Stored(DWORD mailbox, DWORD folder);
    // Where one of a stored message's sound files is: a relative name is in the data directory.
    std::string SoundPath(const std::string& soundFile) const;

    // Tokens of what a call heard: "A2", "D1", "#".
    static QStringList Tokens(const QString& digits);

    static void WriteTones(const QString& path, const std::string& digits);
    static void WriteTone(const QString& path, int hz, int milliseconds);
};

} // namespace kx::test
