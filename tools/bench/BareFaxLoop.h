// BareFaxLoop: spandsp's two fax terminals alone, joined back to back in one loop as spandsp's
// own fax tests join them: each 20 ms of audio one terminal sends is the next 20 ms the other
// hears. The calling terminal sends the document, the answering one receives it into a TIFF.
// Both offer what the system's own terminals offer (FaxTerminal::offerCapabilities: V.17, V.29
// and V.27ter, error correction, every compression, size and resolution), so that they negotiate
// what the system would, but nothing else of the system's is in the loop. Each terminal's calls
// into spandsp are timed apart on the thread's processor clock, so a benchmark can set one end
// against one terminal, or both ends against the loop. The fax benchmarks' baseline.
#pragma once

#include <optional>
#include <string>

struct fax_state_s;

struct BareFaxRun
{
    double senderSeconds = 0;   // processor time in the sending terminal's calls
    double receiverSeconds = 0; // and in the receiving one's
    double lineSeconds = 0;     // the audio that passed each way, as time on the line
    int pages = 0;              // pages received

    double bothSeconds() const { return senderSeconds + receiverSeconds; }
};

// One fax of the document at `document` into `received`; nothing when it did not go through.
std::optional<BareFaxRun> RunBareFaxLoop(const std::string& document, const std::string& received);

// One of the loop's terminals, calling or answering, with its station id; for a benchmark that
// sets it against an end of the system's. Freed with fax_free; nothing when spandsp made none.
fax_state_s* NewBareFaxTerminal(bool calling, const char* ident);
