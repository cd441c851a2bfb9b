#include "vennacle/counters.h"

#include "vennacle/sp_query.h"
#include "vaultdb/schema.h"
#include "winapi/process_mark.h"
#include "winapi/text.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vennacle {

namespace {

constexpr std::u16string_view kCounterPrefix = u"ITM-";
// The width of a vault whose counters are not numbered yet.
constexpr std::size_t kDefaultCounterDigits = 6;

// The digits of the vault's numbers: as many as the latest counter's name
// has ("ITM-00300" of a seeded vault: five), so new numbers line up with the
// vault's own.
std::size_t CounterDigits(vaultdb::Database& database) {
    SpQuery latest(database, "SELECT name FROM counters ORDER BY id DESC LIMIT 1");
    if (!latest.Next()) return kDefaultCounterDigits;
    const std::u16string name = latest.Text(0);
    if (name.size() <= kCounterPrefix.size() || name.compare(0, kCounterPrefix.size(), kCounterPrefix) != 0)
        return kDefaultCounterDigits;
    const std::u16string_view digits = std::u16string_view(name).substr(kCounterPrefix.size());
    for (char16_t c : digits)
        if (c < u'0' || c > u'9') return kDefaultCounterDigits;
    return digits.size();
}

std::u16string CounterName(LONG id, std::size_t width) {
    std::string digits = std::to_string(id);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return std::u16string(kCounterPrefix) + std::u16string(digits.begin(), digits.end());
}

}  // namespace

void FreeAbandonedCounters(vaultdb::Database& database) {
    const std::u16string self = winapi::ToUtf16(winapi::CurrentProcessMark());
    std::vector<std::u16string> gone;
    bool unheld = false;
    {
        SpQuery holders(database, "SELECT DISTINCT reserved_holder FROM counters WHERE state = ?");
        holders.Bind(int32_t{vaultdb::kCounterReserved});
        while (holders.Next()) {
            if (holders.IsNull(0)) {
                unheld = true;
                continue;
            }
            std::u16string holder = holders.Text(0);
            if (holder != self && !winapi::IsMarkedProcessRunning(winapi::ToUtf8(holder)))
                gone.push_back(std::move(holder));
        }
    }
    constexpr char kFree[] =
        "UPDATE counters SET state = ?, reserved_holder = NULL, reserved_by = NULL, reserved_view_guid = NULL,"
        " reserved_kind = 0 WHERE state = ? AND ";
    if (unheld) {
        SpQuery free(database, std::string(kFree) + "reserved_holder IS NULL");
        free.Bind(int32_t{vaultdb::kCounterFree}).Bind(int32_t{vaultdb::kCounterReserved}).Run();
    }
    for (const std::u16string& holder : gone) {
        SpQuery free(database, std::string(kFree) + "reserved_holder = ?");
        free.Bind(int32_t{vaultdb::kCounterFree}).Bind(int32_t{vaultdb::kCounterReserved}).Bind(holder).Run();
    }
}

Counter ReserveCounter(vaultdb::Database& database) {
    // A process killed between reserving numbers and spending them holds
    // them no more: they are the first free ones again.
    FreeAbandonedCounters(database);
    const std::u16string holder = winapi::ToUtf16(winapi::CurrentProcessMark());
    Counter counter;
    {
        SpQuery free(database, "SELECT id, name FROM counters WHERE state = ? ORDER BY id LIMIT 1");
        free.Bind(int32_t{vaultdb::kCounterFree});
        if (free.Next()) {
            counter.mlID = free.Int(0);
            counter.moName = free.Text(1);
        }
    }
    if (counter.mlID != 0) {
        SpQuery reserve(database, "UPDATE counters SET state = ?, reserved_holder = ? WHERE id = ?");
        reserve.Bind(int32_t{vaultdb::kCounterReserved}).Bind(holder).Bind(counter.mlID).Run();
        return counter;
    }

    const std::size_t width = CounterDigits(database);
    SpQuery last(database, "SELECT COALESCE(MAX(id), 0) FROM counters");
    last.Next();
    counter.mlID = last.Int(0);
    // A name taken by a counter made elsewhere is skipped.
    SpQuery taken(database, "SELECT 1 FROM counters WHERE name = ?");
    do {
        ++counter.mlID;
        counter.moName = CounterName(counter.mlID, width);
        taken.Reset();
        taken.Bind(counter.moName);
    } while (taken.Next());
    SpQuery insert(database, "INSERT INTO counters (id, name, state, reserved_holder) VALUES (?, ?, ?, ?)");
    insert.Bind(counter.mlID).Bind(counter.moName).Bind(int32_t{vaultdb::kCounterReserved}).Bind(holder).Run();
    return counter;
}

void FreeReservedCounter(vaultdb::Database& database, LONG counterId) {
    SpQuery free(database,
                 "UPDATE counters SET state = ?, reserved_holder = NULL, reserved_by = NULL, reserved_view_guid = NULL,"
                 " reserved_kind = 0 WHERE id = ? AND state = ?");
    free.Bind(int32_t{vaultdb::kCounterFree}).Bind(counterId).Bind(int32_t{vaultdb::kCounterReserved}).Run();
}

}  // namespace vennacle
