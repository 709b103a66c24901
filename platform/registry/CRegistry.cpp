#include "platform/registry/CRegistry.h"

#include "platform/base/CSqliteStatement.h"
#include "platform/file/NewSqliteFile.h"
#include "platform/registry/KxPaths.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <sqlite3.h>
#include <string>

namespace kx {

namespace {

// Lookups and the UNIQUE rules go by fold, the case-folded name, while name keeps the spelling
// first written. The statements leave existing tables and rows alone, so they can run again on a
// filled hive. The root row gets its id explicitly because its parent is NULL, and SQLite treats
// NULLs as distinct in a UNIQUE rule, which would let a second root in.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS keys (
    id     INTEGER PRIMARY KEY,
    parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
    name   TEXT NOT NULL,
    fold   TEXT NOT NULL,
    UNIQUE (parent, fold));
CREATE TABLE IF NOT EXISTS vals (
    id   INTEGER PRIMARY KEY,
    key  INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    fold TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE (key, fold));
INSERT OR IGNORE INTO keys (id, parent, name, fold) VALUES (1, NULL, '', '');
)";

// The stamp (the file's user_version) of a hive holding the tables and first rows of kSchema; a
// change to kSchema takes the next number, so that each hive of before gets it once.
constexpr int kSchemaVersion = 1;

// Must equal the id of the root row that kSchema inserts. Each path walk starts here, and an empty
// path resolves to it.
constexpr long long kRootKey = 1;

// The write-ahead index's shared memory comes in regions of this size; its header (two copies of
// 48 bytes, the second a check on the first while a commit rewrites them) opens the first.
constexpr int kWalIndexRegion = 32768;
// Counted in 64-bit words, the unit changeStamp reads in; the 48 bytes of one copy make 6 words.
constexpr size_t kWalIndexHeaderWords = CRegistry::ChangeStamp::kWalIndexHeaderWords;
// A byte offset within one header copy, not a word index.
constexpr size_t kWalIndexIsInit = 12;

// The values a hive remembers are dropped all at once beyond this many.
constexpr size_t kMaxRememberedValues = 4096;

// Gives the form in which names are compared, both in the queries and in the remembered lookups,
// so "Line1" and "LINE1" both become "line1". Hives store this form: a changed folding would no
// longer find names written before. One byte of 0x80 or more sends the whole name through Qt's
// Unicode folding.
std::string fold(std::string_view name)
{
    // Names are nearly always ASCII, whose folding is A-Z to a-z alone.
    if (std::all_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string folded(name);
        for (char& c : folded) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return folded;
    }
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
        .toCaseFolded()
        .toStdString();
}

// Empty parts are dropped, so leading, trailing and doubled separators do not matter: "\A\\B" and
// "A\B" name the same key. The parts are views into path, which must outlive them.
std::vector<std::string_view> splitPath(std::string_view path)
{
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const size_t cut = path.find('\\');
        const std::string_view part = path.substr(0, cut);
        if (!part.empty())
            parts.push_back(part);
        // Without this exit the npos of the last part would wrap to 0 in cut + 1, and the loop
        // would never end.
        if (cut == std::string_view::npos)
            break;
        path.remove_prefix(cut + 1);
    }
    return parts;
}

using Statement = CSqliteStatement;
using Transaction = CSqliteTransaction;

// Runs body inside one immediate transaction and commits when it succeeds; a failed body or
// commit rolls back.
template <typename Body> Result<void, RegistryError> ownTransaction(sqlite3* pDb, Body&& body)
{
    Transaction transaction(pDb);
    if (!transaction.open())
        return fail(RegistryError::Database);
    if (auto done = body(); !done)
        return done;
    if (!transaction.commit())
        return fail(RegistryError::Database);
    return {};
}

// No terminating zero is added, so the stored length is the text's own length.
std::vector<BYTE> bytesOf(std::string_view text)
{
    return std::vector<BYTE>(reinterpret_cast<const BYTE*>(text.data()),
                             reinterpret_cast<const BYTE*>(text.data()) + text.size());
}

} // namespace

const char* toString(RegistryError error)
{
    switch (error) {
    case RegistryError::OpenFailed:
        return "the registry file could not be opened";
    case RegistryError::NotAHive:
        return "the registry file is empty or holds no registry";
    case RegistryError::Database:
        return "the registry file could not be read or written";
    case RegistryError::KeyNotFound:
        return "the registry key does not exist";
    case RegistryError::ValueNotFound:
        return "the registry value does not exist";
    case RegistryError::WrongType:
        return "the registry value has another type";
    case RegistryError::InvalidName:
        return "the registry key or value name is not valid here";
    }
    return "unknown registry error";
}

std::string CRegistry::hiveFilePath(Hive hive)
{
    const char* pszName = hive == Hive::User ? "/user-registry.db" : "/machine-registry.db";
    return configDirectory() + pszName;
}

Result<std::unique_ptr<CRegistry>, RegistryError> CRegistry::open(Hive hive, const Seed& seed)
{
    // SQLite creates a missing database file but not a missing directory.
    if (!ensureDirectory(configDirectory()))
        return fail(RegistryError::OpenFailed);
    return openFile(hiveFilePath(hive), seed);
}

Result<std::unique_ptr<CRegistry>, RegistryError> CRegistry::openFile(const std::string& strPath,
                                                                      const Seed& seed)
{
    // A new hive is made whole with its tables and first values before it takes its name.
    bool bFilled = false;
    // bFilled turns true only when the callback below has filled a new file in this call. A hive
    // found in place leaves it false and goes through the checks further down.
    const NewSqliteFile file = newHiveFile(strPath, seed);
    const bool bMade =
        MakeSqliteFileIfMissing(strPath, [&](SqliteConnection made, const std::string& strMade) {
            bFilled = file.fill(std::move(made), strMade);
            return bFilled;
        });
    if (!bMade)
        return fail(RegistryError::OpenFailed);
    SqliteConnection db = OpenSqliteFile(strPath);
    if (!db)
        return fail(RegistryError::OpenFailed);
    std::unique_ptr<CRegistry> pRegistry(new CRegistry(std::move(db), strPath));
    // A hive that was there holds its key table from the day it was made: without it (an empty
    // file, another database) it is no hive, and filling it anew would lose every setting
    // unseen. It is left as it is.
    Tables tables = Tables::Current;
    if (!bFilled) {
        Statement keys(pRegistry->m_pDb.get(),
                       "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'keys'");
        const int iStep = keys.valid() ? keys.step() : SQLITE_ERROR;
        // SQLITE_DONE means the query ran and found no key table. Other failures say nothing about
        // the contents and are reported as OpenFailed.
        if (iStep == SQLITE_DONE)
            return fail(RegistryError::NotAHive);
        if (iStep != SQLITE_ROW)
            return fail(RegistryError::OpenFailed);
        Statement stamp(pRegistry->m_pDb.get(), "PRAGMA user_version");
        if (!stamp.valid() || stamp.step() != SQLITE_ROW)
            return fail(RegistryError::OpenFailed);
        // With a different stamp kSchema is run once more, which adds only the tables and the root
        // row that are lacking.
        if (stamp.columnInt(0) != kSchemaVersion)
            tables = Tables::Make;
    }
    // WAL lets readers go on while another process writes; the setting stays in the file.
    if (!pRegistry->exec("PRAGMA journal_mode=WAL") || !pRegistry->exec("PRAGMA foreign_keys=ON"))
        return fail(RegistryError::OpenFailed);
    // A hive that was there may lack tables or first rows of a later release (its stamp is
    // older), or first values its seed writes.
    if (!bFilled && !pRegistry->createTables(seed, tables) &&
        !(seed && pRegistry->createTables({}, tables)))
        return fail(RegistryError::OpenFailed);
    // Its failure is not reported, since changeStamp can do without the mapping by asking SQLite
    // instead.
    pRegistry->mapWalIndex();
    return pRegistry;
}

NewSqliteFile CRegistry::newHiveFile(const std::string& strPath, const Seed& seed)
{
    // The seed is captured by value because the returned object, and with it this callback,
    // outlives the reference passed in.
    return {strPath, [seed](SqliteConnection made, const std::string& strMade) {
                CRegistry hive(std::move(made), strMade);
                return hive.exec("PRAGMA foreign_keys=ON") &&
                       (hive.createTables(seed) || (seed && hive.createTables({})));
            }};
}

bool CRegistry::createTables(const Seed& seed, Tables tables)
{
    // A hive of this release opened again needs no write: no transaction is begun for it.
    if (tables == Tables::Current && !seed)
        return true;
    // Tables, stamp and the seed's values are committed together or not at all. The seed's own
    // writes join this batch through inTransaction, and user_version is rolled back with the rest,
    // so a failed attempt does not leave a new stamp on an old hive.
    Batch batch(*this);
    const std::string strStamp = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    if (tables == Tables::Make && (!exec(kSchema) || !exec(strStamp.c_str())))
        return false;
    if (seed && !seed(*this))
        return false;
    return batch.commit().ok();
}

// Members are initialised in the order of their declaration, not of this list. m_pDb must
// therefore be declared before m_pStatements, whose cache is built on its handle; destruction then
// runs the other way and drops the statements before the connection.
CRegistry::CRegistry(SqliteConnection db, std::string strPath)
    : m_pDb(std::move(db)), m_pStatements(std::make_unique<CSqliteStatementCache>(m_pDb.get())),
      m_strPath(std::move(strPath))
{
}

CRegistry::~CRegistry() = default;

CRegistry::Batch::Batch(CRegistry& registry) : m_registry(registry)
{
    // A batch opened while another is active on the same registry stays inert: writes go on
    // belonging to the outer one, and commit() on the inner one answers Database.
    if (m_registry.m_pBatch)
        return;
    // Whatever the batch then does, key ids remembered before it no longer count.
    ++m_registry.m_ullOwnChanges;
    m_pTransaction = std::make_unique<Transaction>(m_registry.m_pDb.get());
    m_registry.m_pBatch = this;
    // A constructor cannot return the failure, so it is kept in the flag; later writes in the
    // batch and commit() then answer Database.
    m_registry.m_bBatchFailed = !m_pTransaction->open();
}

CRegistry::Batch::~Batch()
{
    // An inert inner batch must not unhook the outer one. For a batch never committed, the
    // transaction member is destroyed after this body and takes its writes back.
    if (m_registry.m_pBatch == this)
        m_registry.m_pBatch = nullptr;
}

Result<void, RegistryError> CRegistry::Batch::commit()
{
    // Also catches a second commit() of the same batch, since the first one clears m_pBatch.
    if (m_registry.m_pBatch != this)
        return fail(RegistryError::Database);
    // Cleared before the outcome is known, so that after a success or a failure alike the next
    // write opens its own transaction.
    m_registry.m_pBatch = nullptr;
    if (m_registry.m_bBatchFailed || !m_pTransaction->commit()) {
        // Destroying the transaction here rolls it back at once, not only when the batch object
        // goes out of scope.
        m_pTransaction.reset();
        return fail(RegistryError::Database);
    }
    return {};
}

// Runs body in a transaction of its own, or inside the open batch, where the commit is left to
// Batch::commit().
template <typename Body> Result<void, RegistryError> CRegistry::inTransaction(Body&& body)
{
    // Raised before the body runs and even if it then fails. A needless rise only costs fresh
    // reads, while a missed one would let old key ids and values be served.
    ++m_ullOwnChanges;
    if (!m_pBatch)
        return ownTransaction(m_pDb.get(), std::forward<Body>(body));
    if (m_bBatchFailed)
        return fail(RegistryError::Database);
    auto done = body();
    // One failed write dooms the whole batch: later writes are refused and commit() answers
    // Database. That includes answers such as ValueNotFound, so deleting a value that may be
    // missing inside a batch can cost the batch all its writes.
    if (!done)
        m_bBatchFailed = true;
    return done;
}

// Puts the queries of one lookup into one read transaction, so that they see a single state of the
// file even if another process commits between them.
template <typename Body> auto CRegistry::inRead(Body&& body) -> decltype(body())
{
    // Autocommit is off while a transaction is open, and SQLite does not nest BEGIN. The body then
    // runs in that transaction with m_bKeyIdsInUse false, so ids of keys that may yet be rolled
    // back are not remembered.
    if (sqlite3_get_autocommit(m_pDb.get()) == 0)
        return body();
    const bool bBegun = m_pStatements->Get("BEGIN")->step() == SQLITE_DONE;
    // If BEGIN or the stamp fails, the body still runs but walks the path by queries alone.
    m_bKeyIdsInUse = bBegun && refreshKeyIds();
    auto result = body();
    m_bKeyIdsInUse = false;
    // After a failed COMMIT the transaction may still be open. Left that way, autocommit would
    // stay off and later reads would take the branch above as if a batch were running.
    if (bBegun && m_pStatements->Get("COMMIT")->step() != SQLITE_DONE)
        sqlite3_exec(m_pDb.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
}

// Gets a pointer to the start of the log's shared index, so that changeStamp can notice commits by
// reading memory instead of running a query. A step that fails returns early, and changeStamp goes
// on with its query.
void CRegistry::mapWalIndex()
{
    // Only a hive in WAL mode has the index; asking for it in another mode would make one.
    {
        const auto mode = m_pStatements->Get("PRAGMA journal_mode");
        if (!mode->valid() || mode->step() != SQLITE_ROW || mode->columnText(0) != "wal")
            return;
    }
    // A read opens the log and its index.
    if (const auto read = m_pStatements->Get("PRAGMA data_version");
        !read->valid() || read->step() != SQLITE_ROW)
        return;
    sqlite3_file* pFile = nullptr;
    // xShmMap exists only from version 2 of SQLite's file methods, so the version is tested before
    // that member is touched.
    if (sqlite3_file_control(m_pDb.get(), "main", SQLITE_FCNTL_FILE_POINTER, &pFile) != SQLITE_OK ||
        !pFile || !pFile->pMethods || pFile->pMethods->iVersion < 2 || !pFile->pMethods->xShmMap)
        return;
    void volatile* pRegion = nullptr;
    // The 0 after the region size asks for an existing region without creating one. SQLite may
    // then answer SQLITE_OK with a null pointer, which leaves m_pWalIndex null and the fallback in
    // use.
    if (pFile->pMethods->xShmMap(pFile, 0, kWalIndexRegion, 0, &pRegion) != SQLITE_OK)
        return;
    m_pWalIndex = static_cast<const volatile std::uint64_t*>(pRegion);
}

// Gives a value that differs once this object has written or another connection has committed; the
// remembered key ids and values are kept only while it stays equal.
Result<CRegistry::ChangeStamp, RegistryError> CRegistry::changeStamp()
{
    if (m_pWalIndex) {
        // As SQLite reads it: the first copy, then the second; a commit writes them the other
        // way round, so two equal copies are one whole header.
        ChangeStamp stamp;
        std::array<std::uint64_t, kWalIndexHeaderWords> check{};
        for (size_t i = 0; i < kWalIndexHeaderWords; ++i)
            stamp.walIndexHeader[i] = m_pWalIndex[i];
        // Keeps the read of the first copy ahead of the second, on which the comparison below
        // depends.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        for (size_t i = 0; i < kWalIndexHeaderWords; ++i)
            check[i] = m_pWalIndex[kWalIndexHeaderWords + i];
        // The header's isInit byte is set once the index is built from the log.
        const auto* pBytes = reinterpret_cast<const unsigned char*>(stamp.walIndexHeader.data());
        // If a commit has rewritten the second copy but not yet the first, the two differ, and the
        // half-written header is not used as a stamp.
        if (stamp.walIndexHeader == check && pBytes[kWalIndexIsInit] != 0) {
            stamp.ullOwnChanges = m_ullOwnChanges;
            return stamp;
        }
        // A commit under way, or an index not yet built: the file itself tells.
    }
    // data_version changes only for commits made by other connections, which is why the count of
    // own changes is added to it.
    const auto lease = m_pStatements->Get("PRAGMA data_version");
    if (!lease->valid() || lease->step() != SQLITE_ROW)
        return fail(RegistryError::Database);
    ChangeStamp stamp;
    stamp.llFileVersion = lease->columnInt(0);
    stamp.ullOwnChanges = m_ullOwnChanges;
    return stamp;
}

// Tells whether m_keyIds may be used for the coming read, after emptying it if the stamp has
// moved. Without a stamp nothing vouches for the ids, so they are dropped.
bool CRegistry::refreshKeyIds()
{
    const auto stamp = changeStamp();
    if (!stamp) {
        m_keyIds.clear();
        return false;
    }
    if (stamp.value() != m_keyIdsStamp) {
        m_keyIds.clear();
        m_keyIdsStamp = stamp.value();
    }
    return true;
}

Result<void, RegistryError> CRegistry::exec(const char* pszSql)
{
    // sqlite3_exec runs all statements in the text, which kSchema with its three needs.
    if (sqlite3_exec(m_pDb.get(), pszSql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(RegistryError::Database);
    return {};
}

// Answers 0 for a missing child, so that callers can tell absence from a database failure. No key
// has the id 0, since the root is 1 and SQLite numbers new rows upward from the highest id.
Result<long long, RegistryError> CRegistry::childKey(long long llParent, std::string_view strFold)
{
    const auto lease = m_pStatements->Get("SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
    Statement& stmt = *lease;
    if (!stmt.valid())
        return fail(RegistryError::Database);
    stmt.bind(1, llParent);
    stmt.bind(2, strFold);
    const int iStep = stmt.step();
    if (iStep == SQLITE_DONE)
        return 0LL;
    if (iStep != SQLITE_ROW)
        return fail(RegistryError::Database);
    return stmt.columnInt(0);
}

// Walks the path one part at a time. For "Phone\Line1" the remembered names are "phone" and
// "phone\line1", so a later lookup of "Phone\Line2" has to query only its last part.
Result<long long, RegistryError> CRegistry::findKey(std::string_view path)
{
    long long llKey = kRootKey;
    std::string strFolded;
    for (const std::string_view part : splitPath(path)) {
        const std::string strPart = fold(part);
        if (!strFolded.empty())
            strFolded += '\\';
        strFolded += strPart;
        if (m_bKeyIdsInUse) {
            if (const auto known = m_keyIds.find(strFolded); known != m_keyIds.end()) {
                llKey = known->second;
                // Missing keys are remembered too, as 0; nothing can exist below one, so the walk
                // ends here.
                if (llKey == 0)
                    return 0LL;
                continue;
            }
        }
        auto child = childKey(llKey, strPart);
        if (!child)
            return child;
        if (m_bKeyIdsInUse)
            m_keyIds.emplace(strFolded, child.value());
        if (child.value() == 0)
            return child;
        llKey = child.value();
    }
    return llKey;
}

// Turns the 0 of findKey into KeyNotFound for callers that cannot go on without the key; a
// database error passes through unchanged.
Result<long long, RegistryError> CRegistry::requireKey(std::string_view path)
{
    auto key = findKey(path);
    if (key && key.value() == 0)
        return fail(RegistryError::KeyNotFound);
    return key;
}

// Makes the missing keys along the path and returns the id of the last. Its callers run it in
// inTransaction, so a failure halfway does not leave part of the path behind.
Result<long long, RegistryError> CRegistry::createKeyPath(std::string_view path)
{
    long long llKey = kRootKey;
    for (const std::string_view part : splitPath(path)) {
        const auto lease = m_pStatements->Get("INSERT INTO keys (parent, name, fold) VALUES "
                                              "(?1, ?2, ?3) ON CONFLICT (parent, fold) DO NOTHING");
        Statement& insert = *lease;
        if (!insert.valid())
            return fail(RegistryError::Database);
        const std::string strFold = fold(part);
        insert.bind(1, llKey);
        insert.bind(2, part);
        insert.bind(3, strFold);
        if (insert.step() != SQLITE_DONE)
            return fail(RegistryError::Database);
        // The id is queried and not taken from the insert, because an existing key makes the
        // insert do nothing and yield no new row id.
        auto child = childKey(llKey, strFold);
        if (!child)
            return child;
        // The row was inserted or already there just now, so its absence can only be a fault of
        // the database.
        if (child.value() == 0)
            return fail(RegistryError::Database);
        llKey = child.value();
    }
    return llKey;
}

Result<void, RegistryError> CRegistry::createKey(std::string_view path)
{
    return inTransaction([&]() -> Result<void, RegistryError> {
        auto key = createKeyPath(path);
        if (!key)
            return fail(key.error());
        return {};
    });
}

Result<bool, RegistryError> CRegistry::keyExists(std::string_view path)
{
    auto key = inRead([&] { return findKey(path); });
    if (!key)
        return fail(key.error());
    // A missing key is a plain false here, not an error.
    return key.value() != 0;
}

// The SQL must take the key's id as its first parameter and give the name in its first column.
// Both callers order by id, which lists names in the order of their rows' ids.
Result<std::vector<std::string>, RegistryError> CRegistry::namesOf(const char* pszSql,
                                                                   std::string_view path)
{
    return inRead([&]() -> Result<std::vector<std::string>, RegistryError> {
        auto key = requireKey(path);
        if (!key)
            return fail(key.error());
        const auto lease = m_pStatements->Get(pszSql);
        Statement& stmt = *lease;
        if (!stmt.valid())
            return fail(RegistryError::Database);
        stmt.bind(1, key.value());
        std::vector<std::string> names;
        int iStep;
        while ((iStep = stmt.step()) == SQLITE_ROW)
            names.push_back(stmt.columnText(0));
        // The loop also ends on an error. Only SQLITE_DONE proves the list complete, so names
        // gathered before a failure are not returned.
        if (iStep != SQLITE_DONE)
            return fail(RegistryError::Database);
        return names;
    });
}

Result<std::vector<std::string>, RegistryError> CRegistry::subKeys(std::string_view path)
{
    return namesOf("SELECT name FROM keys WHERE parent = ?1 ORDER BY id", path);
}

Result<std::vector<std::string>, RegistryError> CRegistry::valueNames(std::string_view path)
{
    return namesOf("SELECT name FROM vals WHERE key = ?1 ORDER BY id", path);
}

Result<void, RegistryError> CRegistry::deleteKey(std::string_view path)
{
    // A path without parts means the root, and deleting it would take the whole tree and the row
    // that path walks start from. Refusing it before inTransaction also keeps an open batch from
    // being marked as failed.
    if (splitPath(path).empty())
        return fail(RegistryError::InvalidName);
    return inTransaction([&]() -> Result<void, RegistryError> {
        auto key = requireKey(path);
        if (!key)
            return fail(key.error());
        // The foreign keys cascade to every subkey and value below.
        const auto lease = m_pStatements->Get("DELETE FROM keys WHERE id = ?1");
        // The cascade works only because foreign_keys was switched on for this connection at
        // opening; SQLite has it off by default.
        Statement& stmt = *lease;
        if (!stmt.valid())
            return fail(RegistryError::Database);
        stmt.bind(1, key.value());
        if (stmt.step() != SQLITE_DONE)
            return fail(RegistryError::Database);
        return {};
    });
}

// Answers from memory while the stamp is unchanged, and otherwise reads the value and remembers
// the outcome.
Result<RegistryValue, RegistryError> CRegistry::value(std::string_view path, std::string_view name)
{
    // Inside a transaction (a batch) the values are its own, which a rollback may take back.
    if (sqlite3_get_autocommit(m_pDb.get()) == 0)
        return readValue(path, name);
    const auto stamp = changeStamp();
    if (!stamp)
        return fail(stamp.error());
    if (m_valuesStamp != stamp.value() || m_values.size() >= kMaxRememberedValues) {
        m_values.clear();
        m_valuesStamp = stamp.value();
    }
    // The folded name after its length (a value name may hold '\'), then the path's folded parts.
    const std::string strName = fold(name);
    // The length keeps name and path apart. The name "a\b" under "c" gives "3:a\b\c", while "a"
    // under "b\c" gives "1:a\b\c"; without the number both would be the same entry.
    std::string strKey = std::to_string(strName.size()) + ':' + strName;
    for (const std::string_view part : splitPath(path)) {
        strKey += '\\';
        strKey += fold(part);
    }
    if (const auto known = m_values.find(strKey); known != m_values.end())
        return known->second;
    // The stamp was taken before the read: a change committed meanwhile is read anew next time.
    auto read = readValue(path, name);
    // Absence is remembered like a value, which spares the queries for settings never stored. A
    // Database error is not, so the next call tries again.
    if (read || read.error() == RegistryError::KeyNotFound ||
        read.error() == RegistryError::ValueNotFound)
        m_values.emplace(std::move(strKey), read);
    return read;
}

Result<RegistryValue, RegistryError> CRegistry::readValue(std::string_view path,
                                                          std::string_view name)
{
    return inRead([&]() -> Result<RegistryValue, RegistryError> {
        auto key = requireKey(path);
        if (!key)
            return fail(key.error());
        const auto lease =
            m_pStatements->Get("SELECT name, type, data FROM vals WHERE key = ?1 AND fold = ?2");
        Statement& stmt = *lease;
        if (!stmt.valid())
            return fail(RegistryError::Database);
        stmt.bind(1, key.value());
        stmt.bind(2, fold(name));
        const int iStep = stmt.step();
        // The key exists but has no such value, which callers can tell from the KeyNotFound of
        // requireKey.
        if (iStep == SQLITE_DONE)
            return fail(RegistryError::ValueNotFound);
        if (iStep != SQLITE_ROW)
            return fail(RegistryError::Database);
        RegistryValue result;
        result.strName = stmt.columnText(0);
        result.type = static_cast<RegistryValueType>(stmt.columnInt(1));
        result.data = stmt.columnBlob(2);
        return result;
    });
}

Result<std::vector<BYTE>, RegistryError>
CRegistry::typedData(std::string_view path, std::string_view name, RegistryValueType type)
{
    auto found = value(path, name);
    if (!found)
        return fail(found.error());
    // Types are not converted: asking for a string where a DWord is stored answers WrongType.
    if (found.value().type != type)
        return fail(RegistryError::WrongType);
    // Moving is fine because found is this call's own copy; the entry in m_values keeps its data.
    return std::move(found.value().data);
}

Result<std::string, RegistryError> CRegistry::getString(std::string_view path,
                                                        std::string_view name)
{
    auto data = typedData(path, name, RegistryValueType::String);
    if (!data)
        return fail(data.error());
    return std::string(data.value().begin(), data.value().end());
}

Result<DWORD, RegistryError> CRegistry::getDWord(std::string_view path, std::string_view name)
{
    auto data = typedData(path, name, RegistryValueType::DWord);
    if (!data)
        return fail(data.error());
    const std::vector<BYTE>& d = data.value();
    // The type alone does not fix the length of the blob, and the lines below index four bytes.
    if (d.size() != 4)
        return fail(RegistryError::WrongType);
    // The lowest byte comes first: 34 12 00 00 gives 0x1234. Each byte is widened to DWORD before
    // its shift, since a plain BYTE would become a signed int and << 24 could reach its sign bit.
    return static_cast<DWORD>(d[0]) | static_cast<DWORD>(d[1]) << 8 |
           static_cast<DWORD>(d[2]) << 16 | static_cast<DWORD>(d[3]) << 24;
}

Result<std::vector<BYTE>, RegistryError> CRegistry::getBinary(std::string_view path,
                                                              std::string_view name)
{
    return typedData(path, name, RegistryValueType::Binary);
}

Result<void, RegistryError> CRegistry::setString(std::string_view path, std::string_view name,
                                                 std::string_view text)
{
    // The temporary vector lives until setValue returns, so the span made from it stays valid
    // throughout the write.
    return setValue(path, name, RegistryValueType::String, bytesOf(text));
}

Result<void, RegistryError> CRegistry::setDWord(std::string_view path, std::string_view name,
                                                DWORD dwValue)
{
    // The counterpart of getDWord: 0x12345678 is stored as 78 56 34 12. Shifting instead of
    // copying memory keeps the file's layout independent of the machine's byte order.
    const BYTE bytes[4] = {static_cast<BYTE>(dwValue), static_cast<BYTE>(dwValue >> 8),
                           static_cast<BYTE>(dwValue >> 16), static_cast<BYTE>(dwValue >> 24)};
    return setValue(path, name, RegistryValueType::DWord, bytes);
}

Result<void, RegistryError> CRegistry::setBinary(std::string_view path, std::string_view name,
                                                 std::span<const BYTE> data)
{
    return setValue(path, name, RegistryValueType::Binary, data);
}

// Creates missing keys along the path and replaces an existing value's type together with its
// data. Keys and value share one transaction, so a failed insert leaves no new empty keys.
Result<void, RegistryError> CRegistry::setValue(std::string_view path, std::string_view name,
                                                RegistryValueType type, std::span<const BYTE> data)
{
    return inTransaction([&]() -> Result<void, RegistryError> {
        auto key = createKeyPath(path);
        if (!key)
            return fail(key.error());
        // An existing value keeps its row, so its name's spelling and its place in enumeration.
        const auto lease = m_pStatements->Get(
            "INSERT INTO vals (key, name, fold, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT (key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
        Statement& stmt = *lease;
        if (!stmt.valid())
            return fail(RegistryError::Database);
        stmt.bind(1, key.value());
        stmt.bind(2, name);
        stmt.bind(3, fold(name));
        stmt.bind(4, static_cast<long long>(type));
        stmt.bindBlob(5, data);
        if (stmt.step() != SQLITE_DONE)
            return fail(RegistryError::Database);
        return {};
    });
}

Result<void, RegistryError> CRegistry::deleteValue(std::string_view path, std::string_view name)
{
    return inTransaction([&]() -> Result<void, RegistryError> {
        auto key = requireKey(path);
        if (!key)
            return fail(key.error());
        const auto lease = m_pStatements->Get("DELETE FROM vals WHERE key = ?1 AND fold = ?2");
        Statement& stmt = *lease;
        if (!stmt.valid())
            return fail(RegistryError::Database);
        stmt.bind(1, key.value());
        stmt.bind(2, fold(name));
        if (stmt.step() != SQLITE_DONE)
            return fail(RegistryError::Database);
        // A DELETE that matches no row also ends with SQLITE_DONE, so only the count of changed
        // rows shows that the value was missing.
        if (sqlite3_changes(m_pDb.get()) == 0)
            return fail(RegistryError::ValueNotFound);
        return {};
    });
}

} // namespace kx
