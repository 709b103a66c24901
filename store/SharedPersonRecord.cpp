#include "store/SharedPersonRecord.h"

#include <QHash>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// The records alive in the process by the hash of their bytes. Entries of records no address
// holds any more are dropped as they are met, and all at once whenever the table has doubled.
class RecordPool
{
public:
    std::shared_ptr<const ADDR_RECORD> Share(SharedPersonRecord::Bytes bytes)
    {
        const std::size_t hash = qHashBits(bytes.data(), bytes.size());
        std::lock_guard lock(m_mutex);
        auto [first, last] = m_records.equal_range(hash);
        for (auto it = first; it != last;) {
            std::shared_ptr<const ADDR_RECORD> record = it->second.lock();
            if (!record) {
                it = m_records.erase(it);
                continue;
            }
            if (std::memcmp(record->bytes.data(), bytes.data(), bytes.size()) == 0)
                return record;
            ++it;
        }
        auto record = std::make_shared<ADDR_RECORD>();
        std::memcpy(record->bytes.data(), bytes.data(), bytes.size());
        if (m_records.size() >= 2 * m_nSwept)
            Sweep();
        m_records.emplace(hash, record);
        return record;
    }

private:
    void Sweep()
    {
        std::erase_if(m_records, [](const auto& entry) { return entry.second.expired(); });
        m_nSwept = std::max<std::size_t>(m_records.size(), 64);
    }

    std::mutex m_mutex;
    std::unordered_multimap<std::size_t, std::weak_ptr<const ADDR_RECORD>> m_records;
    std::size_t m_nSwept = 64;
};

RecordPool& Pool()
{
    static RecordPool pool;
    return pool;
}

} // namespace

SharedPersonRecord::SharedPersonRecord(Bytes bytes)
{
    if (std::memcmp(bytes.data(), Zero().bytes.data(), bytes.size()) != 0)
        m_pRecord = Pool().Share(bytes);
}

const ADDR_RECORD& SharedPersonRecord::Zero()
{
    static const ADDR_RECORD zero;
    return zero;
}
