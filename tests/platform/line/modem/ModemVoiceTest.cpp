/*
 * Checks the voice-modem helpers on literal text and samples, with no modem attached. Format lists
 * go through parsing and then choosing. Samples are encoded, shielded and read back through the
 * stateful DLE reader, while the decoder is tried separately on the unshielded bytes. The last
 * test maps identity strings to command sets.
 */
#include "platform/line/modem/ModemVoice.h"

#include "platform/line/modem/ModemDialect.h"

#include <gtest/gtest.h>

TEST(ModemVoice, TheBestFormatAt8000IsChosenFromEitherFormOfTheList)
{
    const struct
    {
        const char* name;
        std::vector<QString> lines;
        // A negative id means no format may be chosen, and the case's format is then not compared.
        int id;
        ModemSampleFormat format;
    } cases[] = {
        {"V.253",
         {R"(0,"SIGNED PCM",16,0,(8000),(0),(0))", R"(1,"UNSIGNED PCM",8,0,(8000),(0),(0))",
          R"(4,"ULAW",8,0,(8000),(0),(0))"},
         0,
         ModemSampleFormat::Signed16},
        {"vendor numbers",
         {R"(128,"8-BIT LINEAR",(8000))", R"(130,"8-BIT ALAW",(8000))"},
         130,
         ModemSampleFormat::ALaw},
        {"8-bit linear only",
         {R"(1,"UNSIGNED PCM",8,0,(7200,8000),(0),(0))"},
         1,
         ModemSampleFormat::Unsigned8},
        {"another rate only",
         {R"(0,"SIGNED PCM",16,0,(7200),(0),(0))", "garbage"},
         -1,
         ModemSampleFormat::Signed16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Order in the list must not decide: 130 (A-law) wins although 128 (8-bit linear) comes
        // first. A list of rates such as (7200,8000) counts as offering 8000.
        const auto chosen = chooseModemVoiceFormat(parseModemVoiceFormats(c.lines));
        if (c.id < 0) {
            EXPECT_FALSE(chosen);
            continue;
        }
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->m_nId, c.id);
        EXPECT_EQ(chosen->m_format, c.format);
    }
}

TEST(ModemVoice, SamplesSurviveEveryFormatAndShieldedDataReadsBackWithItsEvents)
{
    // 0x1010 is two DLE bytes (0x10) as a 16-bit sample in either byte order, so the shielding has
    // data it must escape.
    const std::int16_t samples[] = {0, 4096, -4096, 0x1010, 32000, -32000};
    for (ModemSampleFormat format : {ModemSampleFormat::Signed16, ModemSampleFormat::Unsigned8,
                                     ModemSampleFormat::MuLaw, ModemSampleFormat::ALaw}) {
        SCOPED_TRACE(static_cast<int>(format));
        const QByteArray data = encodeModemSamples(format, samples, 6);
        // The stream as the modem sends it: shielded data, an event, the end, then a result.
        const QByteArray stream =
            shieldModemData(data) + modemDleCode('5') + modemDleCode(kModemEtx) + "\r\nOK\r\n";
        CModemDleReader reader;
        // Cut anywhere, even between a DLE and its byte, it reads the same.
        CModemDleReader::Chunk first = reader.read(stream.left(stream.indexOf(kModemDle) + 1));
        // The same reader must take both parts, since it has to remember the DLE that ended the
        // first. That DLE is the event's at the latest, so '5' is expected only here.
        CModemDleReader::Chunk second = reader.read(stream.mid(stream.indexOf(kModemDle) + 1));
        EXPECT_EQ(first.m_data + second.m_data, data);
        ASSERT_EQ(second.m_events, std::vector<char>{'5'});
        EXPECT_TRUE(second.m_bEnded);
        EXPECT_EQ(second.m_rest, QByteArray("\r\nOK\r\n"));
        // The samples as two reads bring them, cut anywhere, even inside a sample: what the
        // first leaves over goes before the second.
        for (qsizetype cut = 0; cut <= data.size(); ++cut) {
            SCOPED_TRACE(cut);
            std::vector<std::int16_t> back;
            QByteArray held = data.left(cut);
            // The decoder appends to back and must leave an incomplete sample in held: with 16-bit
            // samples, a cut at 3 yields one sample and keeps one byte.
            decodeModemSamples(format, held, back);
            held += data.mid(cut);
            decodeModemSamples(format, held, back);
            EXPECT_TRUE(held.isEmpty());
            ASSERT_EQ(back.size(), 6u);
            // The tolerance grows with the level, as companded steps do: 256 at 0, 512 at 4096,
            // 2256 at 32000.
            for (int i = 0; i < 6; ++i)
                EXPECT_NEAR(back[i], samples[i], std::abs(samples[i]) / 16 + 256) << i;
        }
    }
}

TEST(ModemDialect, TheIdentityPicksTheVendorSetAndAnyOtherModemIsV253)
{
    EXPECT_STREQ(modemDialectOf("56000 CONEXANT CX93001").m_pszName, "Rockwell/Conexant");
    EXPECT_STREQ(modemDialectOf("U.S. Robotics 56K Voice").m_pszCallerId, "AT#CID=1");
    EXPECT_STREQ(modemDialectOf("Agere Systems").m_pszName, "Lucent/Agere");
    EXPECT_STREQ(modemDialectOf("Kexora simulated voice modem").m_pszName, "V.253");
}
