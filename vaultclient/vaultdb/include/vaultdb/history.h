// One row of the vault's history: what was done to an object (a check-in, a
// change of state, a deletion ...), by whom and when. Every writer of the
// vault logs its actions through here, so that the rows are alike whoever
// wrote them.
#pragma once

#include "vaultdb/schema.h"
#include "winapi/types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace vaultdb {

class Database;
class Statement;

struct HistoryRow {
    HistoryAction action = kHistoryAdd;
    int32_t objectType = 0;  // ObjectType
    int32_t objectId = 0;
    // The version the action made or concerns; none (NULL) for an action on
    // the object as a whole, such as a deletion.
    std::optional<int32_t> version;
    int32_t userId = 0;
    double timeUtc = 0;           // an automation DATE in UTC
    std::u16string_view comment;  // the version comment, revision or label text; may be empty
};

// Adds `row` to the history inside the caller's open transaction, so that it
// is kept exactly when the change it records is.
HRESULT WriteHistoryRow(Database& database, const HistoryRow& row);

// WriteHistoryRow for a writer of many rows: the statement is prepared at
// the first row and kept for the next ones.
class HistoryWriter {
public:
    explicit HistoryWriter(Database& database);
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    HRESULT Write(const HistoryRow& row);

private:
    Database& database_;                 // Not owned.
    std::unique_ptr<Statement> insert_;  // null until the first row
};

}  // namespace vaultdb
