/*
 * Holds the fixed table of simulated modems and the lookups on it. A dialect is found by its key,
 * and its own format list then resolves sample format ids and builds the lines that describe them.
 * The pointers handed out point into the constant table, so they stay valid while the program runs
 * and nobody frees them.
 */
#include "tools/kexora-modemsim/SimDialect.h"

#include <array>
#include <cstdio>

namespace {

const std::array<SimDialect, 3> kDialects = {{
    {"v253",
     "Kexora simulated voice modem",
     "KEXORA",
     "MODEMSIM V.253",
     "1.0",
     "+VCID",
     true,
     {{0, "SIGNED PCM", 16, SampleCoding::SignedLinear16},
      {1, "UNSIGNED PCM", 8, SampleCoding::UnsignedLinear8},
      {4, "ULAW", 8, SampleCoding::MuLaw},
      {5, "ALAW", 8, SampleCoding::ALaw}}},
    {"conexant",
     "56000",
     "CONEXANT",
     "CX93001 (simulated)",
     "V0.2002",
     "#CID",
     true,
     {{128, "8-BIT LINEAR", 8, SampleCoding::UnsignedLinear8},
      {129, "16-BIT LINEAR", 16, SampleCoding::SignedLinear16},
      {130, "8-BIT ALAW", 8, SampleCoding::ALaw},
      {131, "8-BIT ULAW", 8, SampleCoding::MuLaw}}},
    {"data",
     "Kexora simulated fax modem",
     "KEXORA",
     "MODEMSIM DATA/FAX",
     "1.0",
     "+VCID",
     false,
     {{0, "SIGNED PCM", 16, SampleCoding::SignedLinear16}}},
}};

} // namespace

// Ids belong to one dialect: 8-bit mu-law is 4 in "v253" but 131 in "conexant". An id the dialect
// lacks gives nullptr.
const SimSampleFormat* SimDialect::format(int id) const
{
    for (const SimSampleFormat& f : formats)
        if (f.id == id)
            return &f;
    return nullptr;
}

std::vector<std::string> SimDialect::formatList() const
{
    std::vector<std::string> lines;
    char line[96];
    // The caller-ID command decides the layout: format 0 of "v253" gives 0,"SIGNED
    // PCM",16,0,(8000),(0),(0) and format 128 of "conexant" gives 128,"8-BIT LINEAR",(8000).
    for (const SimSampleFormat& f : formats) {
        // V.253 lists id, name, bits per sample, timing marker, rates, silence detection and
        // silence expansion; the vendor set only id, name and rates.
        if (std::string_view(callerIdCommand) == "+VCID")
            std::snprintf(line, sizeof line, "%d,\"%s\",%d,0,(8000),(0),(0)", f.id, f.name,
                          f.bitsPerSample);
        else
            std::snprintf(line, sizeof line, "%d,\"%s\",(8000)", f.id, f.name);
        lines.emplace_back(line);
    }
    return lines;
}

const SimDialect* SimDialect::find(std::string_view key)
{
    // The match is exact, including case.
    for (const SimDialect& d : kDialects)
        if (key == d.key)
            return &d;
    return nullptr;
}

std::string SimDialect::keys()
{
    std::string all;
    for (const SimDialect& d : kDialects) {
        if (!all.empty())
            all += ", ";
        all += d.key;
    }
    return all;
}
