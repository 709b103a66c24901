// CRegistry: one registry hive, a tree of keys holding typed values, kept in one SQLite file.
//
// Key paths are written with '\' between the key names ("Software\Marbek Corporation"); empty
// parts (a leading, trailing or doubled '\') are ignored, so "" and "\" name the hive's root key.
// Key and value names are case-insensitive and case-preserving: the spelling used when a key or
// value was created is the one enumeration reports, whatever spelling later calls use. Subkeys
// and values are enumerated in the order they were created; rewriting a value keeps its place.
//
// The file is opened in WAL mode with a busy time-out, and every change runs in its own
// immediate transaction, so several processes may read and write one hive at once without
// losing each other's changes. A Batch groups many changes into one transaction (one disk flush
// instead of one per change). Every statement binds names and data as parameters.
//
// Each object owns its own SQLite connection; the helper library keeps one per hive file, other
// callers may open their own. All operations report failure as a RegistryError value.
//
// Reads remember the ids of the keys they walked through and the values they found, so a later
// read of the same value is one look-up in memory, and one of another value below a known key one
// lookup in the file. What they remember holds only as long as the hive's change stamp does (see
// changeStamp), so it never hides a change, whoever made it.
#pragma once

#include "platform/base/CSqliteConnection.h"
#include "platform/base/Result.h"
#include "platform/file/NewSqliteFile.h"
#include "platform/registry/RegistryTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace kx {

class CSqliteStatementCache;
class CSqliteTransaction;

class CRegistry
{
public:
    // Makes every change through the registry, while the batch lives, part of one immediate
    // transaction that commit() ends. A change that fails inside fails the batch: later changes
    // fail at once and commit() rolls all of them back, as does a batch left without commit(), so
    // the hive never keeps half of them. One batch per registry at a time.
    class Batch
    {
    public:
        explicit Batch(CRegistry& registry);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        [[nodiscard]] Result<void, RegistryError> commit();

    private:
        CRegistry& m_registry;
        std::unique_ptr<CSqliteTransaction> m_pTransaction;
    };

    // The file of a hive inside the configuration directory (see KxPaths.h).
    static std::string hiveFilePath(Hive hive);

    // Writes a hive's defaults inside the transaction that makes its tables, so a new hive is
    // created with them in one commit; false when a write failed.
    using Seed = std::function<bool(CRegistry&)>;

    // Opens (creating when missing) the hive file of the current configuration directory. A seed
    // that fails leaves none of its writes: the hive opens without them.
    [[nodiscard]] static Result<std::unique_ptr<CRegistry>, RegistryError>
    open(Hive hive, const Seed& seed = {});
    // Opens (creating when missing) a hive kept in the given file.
    [[nodiscard]] static Result<std::unique_ptr<CRegistry>, RegistryError>
    openFile(const std::string& strPath, const Seed& seed = {});
    // A new hive file as open makes it (its tables, its stamp and the seed's values), for a start
    // that makes it together with other new files (kx::MakeSqliteFilesIfMissing); open then
    // finds it there.
    [[nodiscard]] static NewSqliteFile newHiveFile(const std::string& strPath,
                                                   const Seed& seed = {});

    ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    const std::string& filePath() const { return m_strPath; }

    // Tells whether the hive may have changed: two stamps differ when a change was made through
    // this object, or another connection (of this process or another) committed one, in between.
    // A caller may keep what it read while the stamp stays the same. The stamp is read from the
    // header of the hive's shared write-ahead index, which every commit rewrites, without a
    // statement; where the hive has no such index (its file system cannot share one), from the
    // file's data version.
    struct ChangeStamp
    {
        // The header is 48 bytes, kept twice.
        static constexpr size_t kWalIndexHeaderWords = 6;
        std::array<std::uint64_t, kWalIndexHeaderWords> walIndexHeader{};
        long long llFileVersion = -1;
        unsigned long long ullOwnChanges = 0;
        bool operator==(const ChangeStamp&) const = default;
    };
    [[nodiscard]] Result<ChangeStamp, RegistryError> changeStamp();

    // Keys.
    [[nodiscard]] Result<void, RegistryError> createKey(std::string_view path);
    [[nodiscard]] Result<bool, RegistryError> keyExists(std::string_view path);
    [[nodiscard]] Result<std::vector<std::string>, RegistryError> subKeys(std::string_view path);
    // Deletes the key with all its subkeys and values; the root key cannot be deleted.
    [[nodiscard]] Result<void, RegistryError> deleteKey(std::string_view path);

    // Values. The setters create the key path when it is missing and replace a value of the
    // same name whatever its type.
    [[nodiscard]] Result<std::vector<std::string>, RegistryError> valueNames(std::string_view path);
    [[nodiscard]] Result<RegistryValue, RegistryError> value(std::string_view path,
                                                             std::string_view name);
    [[nodiscard]] Result<std::string, RegistryError> getString(std::string_view path,
                                                               std::string_view name);
    [[nodiscard]] Result<DWORD, RegistryError> getDWord(std::string_view path,
                                                        std::string_view name);
    [[nodiscard]] Result<std::vector<BYTE>, RegistryError> getBinary(std::string_view path,
                                                                     std::string_view name);
    [[nodiscard]] Result<void, RegistryError>
    setString(std::string_view path, std::string_view name, std::string_view text);
    [[nodiscard]] Result<void, RegistryError> setDWord(std::string_view path, std::string_view name,
                                                       DWORD dwValue);
    [[nodiscard]] Result<void, RegistryError>
    setBinary(std::string_view path, std::string_view name, std::span<const BYTE> data);
    [[nodiscard]] Result<void, RegistryError> deleteValue(std::string_view path,
                                                          std::string_view name);

private:
    CRegistry(SqliteConnection db, std::string strPath);

    Result<void, RegistryError> setValue(std::string_view path, std::string_view name,
                                         RegistryValueType type, std::span<const BYTE> data);
    // The data of a value of the given type; WrongType for a value of another type.
    Result<std::vector<BYTE>, RegistryError> typedData(std::string_view path, std::string_view name,
                                                       RegistryValueType type);
    // The id of the key below llParent whose folded name is strFold, 0 when there is none.
    Result<long long, RegistryError> childKey(long long llParent, std::string_view strFold);
    // The id of the key at path, 0 when it does not exist. Inside a read (inRead) it uses and
    // fills the remembered key ids.
    Result<long long, RegistryError> findKey(std::string_view path);
    // Forgets the remembered key ids when the stamp they were found under no longer holds; call
    // inside a read transaction. False when the stamp cannot be read: then nothing is remembered.
    bool refreshKeyIds();
    // The id of the key at path, KeyNotFound when it does not exist.
    Result<long long, RegistryError> requireKey(std::string_view path);
    // The id of the key at path, creating the missing keys; call inside a transaction.
    Result<long long, RegistryError> createKeyPath(std::string_view path);
    Result<void, RegistryError> exec(const char* pszSql);
    // Whether a hive's tables are known to be this release's (its stamp says so) or are to be
    // made where missing.
    enum class Tables
    {
        Make,
        Current
    };
    // Makes the tables when missing and stamps them, then runs the seed, all in one transaction;
    // with Tables::Current only the seed, and nothing at all without one.
    bool createTables(const Seed& seed, Tables tables = Tables::Make);
    // Runs body in its own transaction, or inside the open batch.
    template <typename Body> Result<void, RegistryError> inTransaction(Body&& body);
    // Runs a lookup in one read transaction (or inside the open one), so that the walk down a
    // key path and the read at its end see one state of the file and lock it once.
    template <typename Body> auto inRead(Body&& body) -> decltype(body());
    Result<std::vector<std::string>, RegistryError> namesOf(const char* pszSql,
                                                            std::string_view path);
    Result<RegistryValue, RegistryError> readValue(std::string_view path, std::string_view name);
    // Maps the header of the hive's write-ahead index, when it has one, for changeStamp.
    void mapWalIndex();

    SqliteConnection m_pDb;
    // The lookups every read runs, prepared once; destroyed before the connection.
    std::unique_ptr<CSqliteStatementCache> m_pStatements;
    std::string m_strPath;
    Batch* m_pBatch = nullptr;
    bool m_bBatchFailed = false;
    // Counts the changes made through this object (each write and each batch), which
    // the file's version does not show to the connection that made them.
    unsigned long long m_ullOwnChanges = 0;
    // Key ids by folded path ('\' between the parts; 0 for a key that does not exist), found
    // under m_keyIdsStamp; used only while m_bKeyIdsInUse (inside a read of inRead), never by a
    // write, whose keys a rollback may take back.
    std::unordered_map<std::string, long long> m_keyIds;
    ChangeStamp m_keyIdsStamp;
    bool m_bKeyIdsInUse = false;
    // Values (or that there is none) by folded name and path, read outside any transaction under
    // m_valuesStamp.
    std::unordered_map<std::string, Result<RegistryValue, RegistryError>> m_values;
    std::optional<ChangeStamp> m_valuesStamp;
    // The shared memory SQLite keeps the write-ahead index in (its first region, which begins
    // with the index's header), mapped while the connection lives; null without one.
    const volatile std::uint64_t* m_pWalIndex = nullptr;
};

} // namespace kx
