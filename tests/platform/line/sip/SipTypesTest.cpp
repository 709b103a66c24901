// What the SIP line makes of what a peer sends: the caller from the From header, the cause of a
// failed call from its status code, the URI it dials for a number, the SRTP key of an a=crypto
// line; and how the account's SRTP setting reads from the hive.

#include "platform/line/sip/SipTypes.h"

#include "platform/line/sip/CSipAccountStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SipTypes, CallerComesFromTheDisplayNameAndTheUserPart)
{
    // Surrounding quotes go and escaped quotes inside become plain ones, but a quote without a
    // partner is part of the name and stays. The number is the user part as it stands, letters
    // included.
    const struct
    {
        const char* displayName;
        const char* user;
        const char* number;
        const char* name;
    } cases[] = {
        {"\"Test Caller\"", "caller", "caller", "Test Caller"},
        {"Plain Name", "5550100", "5550100", "Plain Name"},
        {"", "+4930123", "+4930123", ""},
        {"\"Say \\\"hi\\\"\"", "x", "x", "Say \"hi\""},
        {"\"", "y", "y", "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayName);
        const SipCaller caller = callerFromHeader(c.displayName, c.user);
        EXPECT_EQ(caller.m_strNumber, c.number);
        EXPECT_EQ(caller.m_strName, c.name);
    }
}

TEST(SipTypes, FinalAnswersReadAsBusyNoAnswerOrUnreachable)
{
    // A declined call (603) counts as busy. A timeout (408), a callee not available for now (480)
    // and a cancelled request (487) count as no answer; the other codes here, server errors among
    // them, read as unreachable.
    const struct
    {
        std::uint16_t code;
        LineDisconnectMode mode;
    } cases[] = {
        {486, LineDisconnectMode::Busy},        {600, LineDisconnectMode::Busy},
        {603, LineDisconnectMode::Busy},        {408, LineDisconnectMode::NoAnswer},
        {480, LineDisconnectMode::NoAnswer},    {487, LineDisconnectMode::NoAnswer},
        {404, LineDisconnectMode::Unreachable}, {503, LineDisconnectMode::Unreachable},
        {500, LineDisconnectMode::Unreachable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(disconnectModeForStatus(c.code), c.mode);
    }
}

TEST(SipTypes, ANumberNeverAddsParametersOrHeadersToTheDialledUri)
{
    // A plain number gets the account's host and port, its spaces dropped but + and - kept. One
    // with an @ names its own host, so the account's isn't added, and an existing sip: isn't
    // doubled. In the last two rows ; = ? < > are dropped and what lies between them runs
    // together, so it can no longer start a parameter or a header. A colon goes too from a plain
    // number, but stays before the port of a full address.
    const struct
    {
        const char* number;
        const char* uri;
    } cases[] = {
        {"5550199", "sip:5550199@pbx.example:5060"},
        {"+49 30 123-45", "sip:+4930123-45@pbx.example:5060"},
        {"alice@other.example", "sip:alice@other.example"},
        {"sip:bob@10.0.0.2:5070", "sip:bob@10.0.0.2:5070"},
        {"1;transport=tcp?Route=<sip:evil>", "sip:1transporttcpRoutesipevil@pbx.example:5060"},
        {"2@host;maddr=evil", "sip:2@hostmaddrevil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(dialUri(c.number, "pbx.example:5060"), c.uri);
    }
}

TEST(SipTypes, AnSdesKeyIsReadOnlyWhenTheLineCanKeepToIt)
{
    // 30 bytes 0..29 in base64.
    const std::string key = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwd";
    // 40 characters for 30 bytes, which is what both accepted suites need: a 16-byte key and a
    // 14-byte salt.
    const struct
    {
        std::string value;
        // Where this is false, the tag and suite of the row are fillers and are not compared.
        bool taken;
        unsigned tag;
        SrtpSuite suite;
    } cases[] = {
        {"1 AES_CM_128_HMAC_SHA1_80 inline:" + key, true, 1, SrtpSuite::AesCm128HmacSha1_80},
        {"7  AES_CM_128_HMAC_SHA1_32\tinline:" + key + "|2^31", true, 7,
         SrtpSuite::AesCm128HmacSha1_32},
        {"2 AES_CM_128_HMAC_SHA1_80 inline:" + key + "|1048576", true, 2,
         SrtpSuite::AesCm128HmacSha1_80},
        // A key index, a second key, session parameters: not what this line's SRTP follows.
        {"1 AES_CM_128_HMAC_SHA1_80 inline:" + key + "|2^20|1:4", false, 0, {}},
        {"1 AES_CM_128_HMAC_SHA1_80 inline:" + key + ";inline:" + key, false, 0, {}},
        {"1 AES_CM_128_HMAC_SHA1_80 inline:" + key + " UNENCRYPTED_SRTP", false, 0, {}},
        {"1 AEAD_AES_256_GCM inline:" + key, false, 0, {}},
        {"1 AES_CM_128_HMAC_SHA1_80 inline:" + key.substr(4), false, 0, {}},
        {"1 AES_CM_128_HMAC_SHA1_80 inline:" + key + "AAAA", false, 0, {}},
        {"1 AES_CM_128_HMAC_SHA1_80 inline:" + key.substr(1) + "!", false, 0, {}},
        {"1 AES_CM_128_HMAC_SHA1_80 key:" + key, false, 0, {}},
        {"x AES_CM_128_HMAC_SHA1_80 inline:" + key, false, 0, {}},
        {"1234567890 AES_CM_128_HMAC_SHA1_80 inline:" + key, false, 0, {}},
        {"1 AES_CM_128_HMAC_SHA1_80", false, 0, {}},
        {"", false, 0, {}},
    };
    // Accepted rows show that extra spaces, a tab and a lifetime in either spelling, a power or a
    // plain number, do no harm. Of the refused keys, one decodes to 27 bytes and one to 33, and
    // one has the right 40 characters but a ! among them. A tag must be a number of at most nine
    // digits, so the one with ten fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto crypto = readCryptoAttribute(c.value);
        ASSERT_EQ(crypto.has_value(), c.taken);
        // A refused line has nothing more to compare, and reading through the empty optional would
        // be undefined.
        if (!crypto)
            continue;
        EXPECT_EQ(crypto->m_nTag, c.tag);
        EXPECT_EQ(crypto->m_suite, c.suite);
        // Byte i of the key is i, so a byte that is shifted, swapped or missing shows up at its
        // own place.
        for (std::size_t i = 0; i < crypto->m_key.size(); ++i)
            EXPECT_EQ(crypto->m_key[i], i);
    }

    // What the line offers reads back as it was made.
    SdesCrypto offered;
    // Tag and suite differ from the usual first choice, so a writer that ignored these fields
    // would be caught.
    offered.m_nTag = 3;
    offered.m_suite = SrtpSuite::AesCm128HmacSha1_32;
    offered.m_key.fill(0xA5);
    const auto read = readCryptoAttribute(cryptoAttribute(offered));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_nTag, 3u);
    EXPECT_EQ(read->m_suite, SrtpSuite::AesCm128HmacSha1_32);
    EXPECT_EQ(read->m_key, offered.m_key);
}

TEST(SipAccountStore, AnSrtpValueOtherThanOffRequiresSrtp)
{
    // Declared before the hive, so the directory is removed only after the hive in it has been
    // closed.
    QTemporaryDir dir;
    auto hive = kx::CRegistry::openFile(dir.filePath("user.db").toStdString());
    ASSERT_TRUE(hive.ok());
    // Accounts lie below this key, each under its line name; the path written by hand further down
    // relies on that.
    CSipAccountStore store(*hive.value(), "SIP Accounts");
    SipAccount account;
    account.m_strLineName = QStringLiteral("SIP secure");
    account.m_strRegistrar = QStringLiteral("pbx.example:5061");
    account.m_strUser = QStringLiteral("kexora");
    account.m_transport = SipTransport::Tls;
    account.m_srtp = SipSrtp::Required;
    account.m_strTlsCaFile = QStringLiteral("/etc/kexora/pbx-ca.pem");
    ASSERT_TRUE(store.save(account).ok());
    auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].m_srtp, SipSrtp::Required);
    EXPECT_EQ(loaded[0].m_strTlsCaFile, account.m_strTlsCaFile);

    // What a user may have written by hand: a value that is not "off" is not taken as off.
    const struct
    {
        const char* value;
        SipSrtp srtp;
    } cases[] = {
        {"off", SipSrtp::Off},           {"", SipSrtp::Off},         {" OFF ", SipSrtp::Off},
        {"Required", SipSrtp::Required}, {"yes", SipSrtp::Required}, {"1", SipSrtp::Required},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Goes past the store straight into the hive, as an edit by hand would, and replaces the
        // value that save wrote.
        ASSERT_TRUE(hive.value()->setString("SIP Accounts\\SIP secure", "Srtp", c.value).ok());
        loaded = store.load();
        // Still one account: the edit changed the existing key and didn't make a second.
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].m_srtp, c.srtp);
    }
}

TEST(SipAccountStore, TheFaxChoiceIsKeptAndT38PreferredUnlessNamedOtherwise)
{
    QTemporaryDir dir;
    auto hive = kx::CRegistry::openFile(dir.filePath("user.db").toStdString());
    ASSERT_TRUE(hive.ok());
    CSipAccountStore store(*hive.value(), "SIP Accounts");
    SipAccount account;
    account.m_strLineName = QStringLiteral("SIP fax");
    account.m_strRegistrar = QStringLiteral("pbx.example");
    account.m_strUser = QStringLiteral("kexora");
    // The preferred choice comes last. The two before it differ from what an unknown value falls
    // back to, so they pass only if the choice was really stored.
    for (const SipFax fax : {SipFax::T38Only, SipFax::AudioOnly, SipFax::T38Preferred}) {
        SCOPED_TRACE(toString(fax));
        account.m_fax = fax;
        ASSERT_TRUE(store.save(account).ok());
        const auto loaded = store.load();
        // The line name stays the same, so each save replaces the account instead of adding
        // another.
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].m_fax, fax);
    }
    // None of these names a choice, "t38" included, although it looks close to one.
    for (const char* value : {"", "t38", "sometimes"}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(hive.value()->setString("SIP Accounts\\SIP fax", "Fax", value).ok());
        // at() throws if no account was loaded, which fails the test instead of reading past the
        // end.
        EXPECT_EQ(store.load().at(0).m_fax, SipFax::T38Preferred);
    }
    // An encrypted account carries fax as sound, whatever it asks: UDPTL has no encryption.
    account.m_fax = SipFax::T38Only;
    // Asked of the account in memory, with nothing saved in between. SRTP is all that changes
    // before the second check, so it alone turns the answer.
    EXPECT_TRUE(carriesT38(account));
    account.m_srtp = SipSrtp::Required;
    EXPECT_FALSE(carriesT38(account));
}
