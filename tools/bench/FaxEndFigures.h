// FaxEndFigures: what the fax benchmarks of the kexora program print, like for like, per second
// of line time: the program (one end) against the loop's terminal doing its part (one end), and
// the program with kexora-line (both ends) against the loop's two terminals; each in rounds that
// run the loop first in one round and last in the next, min / median.
#pragma once

#include "platform/imaging/CFaxImage.h"
#include "tools/bench/BareFaxLoop.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// One fax through the program: its processor time and kexora-line's, and the call's line time.
struct FaxProgramRun
{
    double programSeconds = 0;
    double farEndSeconds = 0;
    double lineSeconds = 0;
};

enum class FaxProgramPart
{
    Receiving,
    Sending,
};

class LineTimeRecording;

// The run once kexora-line ended well: the program's processor time from `before` to `after`
// (nothing when either is missing), kexora-line's, and the line time it heard.
std::optional<FaxProgramRun> CompletedRun(std::optional<double> before, std::optional<double> after,
                                          double farEndSeconds, const LineTimeRecording& heard);

class FaxEndFigures
{
public:
    FaxEndFigures(int pages, kx::FaxResolution resolution, FaxProgramPart part)
        : m_nPages(pages), m_resolution(resolution), m_part(part)
    {
    }

    // One round: the program's fax of `document` (from `program`) and the loop's, in the
    // round's order; false when either did not go through.
    bool runRound(int round, const QString& document, const QString& scratch,
                  const std::function<std::optional<FaxProgramRun>(const QString&)>& program);
    void print() const;

    // A benchmark's rounds: faxes of 20 and 2 pages at fine resolution and of 20 at standard
    // written into `scratch`, `rounds` rounds of each through `program`, then their figures under a
    // heading that says `what` with the machine's load; 1 (said on the error output) when a fax did
    // not go through.
    static int Run(const char* bench, const char* what, FaxProgramPart part, int rounds,
                   const QString& scratch,
                   const std::function<std::optional<FaxProgramRun>(const QString&)>& program);

private:
    int m_nPages;
    kx::FaxResolution m_resolution;
    FaxProgramPart m_part;
    std::vector<double> m_oneEnd, m_bothEnds;
    std::vector<double> m_programMs, m_terminalMs, m_bothMs, m_loopMs, m_programLine, m_loopLine;
};
