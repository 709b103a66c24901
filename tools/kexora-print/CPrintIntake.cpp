/*
 * Takes one print job from a file or standard input and hands it to the running Kexora. The input
 * is rendered to a fax document, stored in the print spool, and announced to the driver's window
 * by the job's id. Until the driver accepts that id the job belongs to this code, which removes it
 * on failure; afterwards it belongs to the driver. Each failure carries a kind that maps to an
 * exit code and a text for the user.
 */
#include "tools/kexora-print/CPrintIntake.h"

#include "platform/faxutil/CDocumentRenderer.h"
#include "platform/faxutil/CFaxDriver.h"
#include "platform/faxutil/CPrintSpool.h"
#include "platform/faxutil/FaxUtil.h"
#include "platform/win/CWindowClient.h"
#include "platform/win/RuntimeDirectory.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace kx {

namespace {

using namespace std::chrono_literals;

constexpr qint64 kMaxJobBytes = 512LL * 1024 * 1024;
constexpr auto kHandOverTimeout = 10s;

IntakeFailure Refusal(IntakeError error, std::string detail)
{
    return {error, std::move(detail)};
}

} // namespace

// Gives each kind of failure its own code, so a calling script can tell them apart; 1 is left for
// a value outside the enumeration.
int IntakeFailure::ExitCode() const
{
    switch (error) {
    case IntakeError::NotRunning:
        return 4;
    case IntakeError::Refused:
        return 6;
    case IntakeError::CannotRead:
        return 2;
    case IntakeError::CannotRender:
        return 3;
    case IntakeError::CannotSpool:
        return 5;
    }
    return 1;
}

Result<void, IntakeFailure> CPrintIntake::Print(const QString& input, QString title)
{
    const std::string window = CFaxDriver::kWindowName;
    const std::string program = GetFaxApplicationProgram();
    // Where the running system would be found: a system started with another runtime folder
    // (or none) is not this one.
    const auto folder = RuntimeDirectory();
    const std::string notRunning =
        "Kexora is not running (looked in " +
        (folder ? folder.value() : std::string("no runtime folder: ") + toString(folder.error())) +
        "): start " + (program.empty() ? std::string("it") : program) + ", then print again";
    // Asked before any input is read, so a job is not copied and rendered when there is nobody to
    // take it.
    if (!CWindowClient::Exists(window))
        return fail(Refusal(IntakeError::NotRunning, notRunning));

    // Standard input is copied to a private file first: the kind of a job is told by its start.
    QTemporaryFile copy;
    QString path = input;
    if (input == "-") {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly) || !copy.open())
            return fail(Refusal(IntakeError::CannotRead, "standard input could not be read"));
        qint64 total = 0;
        while (true) {
            QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty())
                break;
            total += chunk.size();
            // The total already includes this chunk and is checked before the write: exactly 512
            // MiB passes, one byte more is refused.
            if (total > kMaxJobBytes || copy.write(chunk) != chunk.size())
                return fail(Refusal(IntakeError::CannotRead, "the print job is too large"));
        }
        // The renderer opens the copy by its path, so bytes still in this object's buffer must
        // reach the file first. The copy is declared outside this block because its file is
        // deleted when the object goes.
        copy.flush();
        path = copy.fileName();
        if (title.isEmpty())
            title = "Print job";
    } else if (!QFileInfo(input).isFile()) {
        return fail(Refusal(IntakeError::CannotRead,
                            "cannot read " + input.toStdString() + ": no such file"));
    }

    auto document = CDocumentRenderer::Render(path, FaxResolution::Fine);
    if (!document)
        return fail(Refusal(IntakeError::CannotRender, std::string(toString(document.error()))));
    // A title given by the caller replaces the renderer's; an empty one leaves it alone.
    if (!title.isEmpty())
        document.value().title = title;

    auto job = CPrintSpool::Create(document.value());
    if (!job)
        return fail(Refusal(IntakeError::CannotSpool, std::string(toString(job.error()))));

    const std::string id = job.value().id.toStdString();
    auto taken =
        CWindowClient::SendString(window, CFaxDriver::kAllocMessage, id, 0, kHandOverTimeout);
    // A message that could not be delivered, one unanswered within ten seconds and an answer of
    // FALSE all leave the job untaken, so its spool entry is removed here. If the window vanished
    // since the first check, the failure is again NotRunning, with exit code 4 instead of 6.
    if (!taken || taken.value() == FALSE) {
        CPrintSpool::Remove(job.value());
        if (!taken && taken.error() == WinError::WindowNotFound)
            return fail(Refusal(IntakeError::NotRunning, notRunning));
        return fail(Refusal(IntakeError::Refused, "Kexora did not take the print job"));
    }
    // The job is the driver's now; its end frees it, and without this message the driver ends
    // it by itself after a while.
    (void)CWindowClient::PostString(window, CFaxDriver::kDeallocMessage, id, 0);
    return {};
}

} // namespace kx
