// SimDialect: what one simulated modem answers where voice modems differ.
//
// A real voice modem speaks ITU-T V.253 or an older vendor set; the simulator offers V.253 and
// the Conexant (Rockwell heritage) set of the common USB voice modems. The differences kept here
// are the ones a driver meets: the identity strings, the caller-ID command, the sample formats
// and their ids in AT+VSM. Everything else is the same V.253 behaviour in both. A third, "data",
// is a fax modem without voice, as a setup's modem test meets it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class SampleCoding
{
    SignedLinear16,  // 16-bit signed, least significant byte first
    UnsignedLinear8, // 8-bit, 0x80 is silence
    MuLaw,           // G.711 mu-law
    ALaw,            // G.711 A-law
};

struct SimSampleFormat
{
    int id;           // the compression method id of AT+VSM
    const char* name; // as AT+VSM=? lists it
    int bitsPerSample;
    SampleCoding coding;
};

struct SimDialect
{
    const char* key;             // the command line's name: "v253", "conexant", "data"
    const char* ati;             // ATI and ATI0
    const char* manufacturer;    // AT+GMI
    const char* model;           // AT+GMM
    const char* revision;        // AT+GMR
    const char* callerIdCommand; // "+VCID" or "#CID"; the other one answers ERROR
    bool voice;                  // false: a data and fax modem, class 8 answers ERROR
    std::vector<SimSampleFormat> formats;

    const SimSampleFormat* format(int id) const;
    // The lines AT+VSM=? answers, one a format.
    std::vector<std::string> formatList() const;

    // nullptr for an unknown key.
    static const SimDialect* find(std::string_view key);
    static std::string keys();
};
