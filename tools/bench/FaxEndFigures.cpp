/*
 * Measures a fax program against the bare loop on the same pages and prints the comparison. Run
 * writes the documents, keeps one FaxEndFigures for each and sends them through runRound, which
 * adds one value to every list; print then reduces each list to its minimum and median. Processor
 * times are divided by the line time of their own call, since the two calls may differ in length.
 * The figures are printed only after all rounds have succeeded; the first failure ends the run.
 */
#include "tools/bench/FaxEndFigures.h"

#include "tests/support/FaxPages.h"
#include "tools/bench/LetterPages.h"
#include "tools/bench/LineTimeRecording.h"
#include "tools/bench/ProcessorTime.h"
#include "tools/bench/RoundFigures.h"

#include <cstdio>
#include <utility>

// The processor readings are running totals, so the program's share is their difference: 3.0 s
// before and 4.5 s after give 1.5 s.
std::optional<FaxProgramRun> CompletedRun(std::optional<double> before, std::optional<double> after,
                                          double farEndSeconds, const LineTimeRecording& heard)
{
    const std::optional<double> lineSeconds = heard.seconds();
    if (!before || !after || !lineSeconds)
        return std::nullopt;
    return FaxProgramRun{*after - *before, farEndSeconds, *lineSeconds};
}

int FaxEndFigures::Run(const char* bench, const char* what, FaxProgramPart part, int rounds,
                       const QString& scratch,
                       const std::function<std::optional<FaxProgramRun>(const QString&)>& program)
{
    // Read before the pages are written, so it shows the load the benchmark found; the second
    // reading follows the last round.
    const double loadBefore = LoadAverage();
    std::vector<FaxEndFigures> figures;
    // documents[i] is the file for figures[i]: both lists grow together in the loop below, and the
    // rounds rely on the shared index.
    std::vector<QString> documents;
    using kx::FaxResolution;
    for (const auto& [pages, resolution] :
         {std::pair{20, FaxResolution::Fine}, std::pair{2, FaxResolution::Fine},
          std::pair{20, FaxResolution::Normal}}) {
        // Page count and resolution are both in the name, as either alone would give two of the
        // three documents the same file.
        documents.push_back(
            scratch +
            QStringLiteral("/pages%1-%2.tif").arg(pages).arg(LetterResolutionName(resolution)));
        figures.emplace_back(pages, resolution, part);
        if (!kx::test::writeLetterPages(documents.back(), pages, resolution)) {
            std::fprintf(stderr, "%s: cannot write the pages\n", bench);
            return 1;
        }
    }
    // Every document has its turn within a round, so a slow change in the machine's load spreads
    // over all three.
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < figures.size(); ++i) {
            if (!figures[i].runRound(round, documents[i], scratch, program)) {
                std::fprintf(stderr, "%s: a fax of %d pages did not go through (round %d)\n", bench,
                             figures[i].m_nPages, round + 1);
                return 1;
            }
        }
    }
    std::printf("%s, %d alternated rounds, min / median, per second of line time; load average "
                "%.2f before, %.2f after\n",
                what, rounds, loadBefore, LoadAverage());
    for (const FaxEndFigures& figure : figures)
        figure.print();
    return 0;
}

bool FaxEndFigures::runRound(
    int round, const QString& document, const QString& scratch,
    const std::function<std::optional<FaxProgramRun>(const QString&)>& program)
{
    std::optional<BareFaxRun> bare;
    const auto runBare = [&] {
        bare = RunBareFaxLoop(document.toStdString(), (scratch + "/bare.tif").toStdString());
    };
    // Round 0 runs the loop and then the program, round 1 the program and then the loop, so
    // neither keeps the advantage of its place.
    if (round % 2 == 0)
        runBare();
    const std::optional<FaxProgramRun> run = program(document);
    if (round % 2 == 1)
        runBare();
    // Checked before anything is stored, so a failed round leaves no list longer than another.
    if (!bare || !run)
        return false;
    const double loop = bare->bothSeconds() / bare->lineSeconds;
    const double terminal =
        (m_part == FaxProgramPart::Receiving ? bare->receiverSeconds : bare->senderSeconds) /
        bare->lineSeconds;
    const double ours = run->programSeconds / run->lineSeconds;
    const double both = (run->programSeconds + run->farEndSeconds) / run->lineSeconds;
    // With 0.5 s over a 50 s line for the program and 0.3 s over 60 s for the terminal, this is
    // 0.010 / 0.005 = 2.00. The ratio is taken within the round, so its printed median need not
    // equal the quotient of the printed medians.
    m_oneEnd.push_back(ours / terminal);
    m_bothEnds.push_back(both / loop);
    m_programMs.push_back(ours * 1000);
    m_terminalMs.push_back(terminal * 1000);
    m_bothMs.push_back(both * 1000);
    m_loopMs.push_back(loop * 1000);
    m_programLine.push_back(run->lineSeconds);
    m_loopLine.push_back(bare->lineSeconds);
    return true;
}

void FaxEndFigures::print() const
{
    // Each row finds its own minimum, so the minima of two rows may come from different rounds.
    const auto show = [](const char* what, const std::vector<double>& values, const char* unit) {
        const RoundFigures f = FiguresOf(values);
        std::printf("    %-52s %.2f / %.2f%s\n", what, f.min, f.median, unit);
    };
    const bool receiving = m_part == FaxProgramPart::Receiving;
    std::printf("  %d pages (A4, %s, G4):\n", m_nPages, LetterResolutionName(m_resolution));
    show("line time, kexora:", m_programLine, " s");
    show("line time, the loop:", m_loopLine, " s");
    show("kexora, processor ms a line second:", m_programMs, " ms");
    show(receiving ? "spandsp's receiving terminal alone:" : "spandsp's sending terminal alone:",
         m_terminalMs, " ms");
    show("kexora and kexora-line:", m_bothMs, " ms");
    show("spandsp's two terminals alone:", m_loopMs, " ms");
    // The goal is only part of the label; no value is compared with it, and missing it does not
    // change Run's result.
    show(receiving ? "one end: kexora / receiving terminal (goal 1.50):"
                   : "one end: kexora / sending terminal (goal 1.50):",
         m_oneEnd, " times");
    show("both ends: with kexora-line / loop (goal 1.50):", m_bothEnds, " times");
}
