// A transaction by scope: begun by Begin() (BEGIN IMMEDIATE), kept
// only by Commit(); leaving the scope any other way - a return after a failed
// step, an exception - rolls every change back.
//
//   vaultdb::Transaction tx(db);
//   if (FAILED(hr = tx.Begin())) return hr;
//   ... writes ...
//   return tx.Commit();
//
// A read of several statements that needs one state of the vault uses
// BeginRead() instead, which takes no write lock.
#pragma once

#include "winapi/types.h"

namespace vaultdb {

class Database;

class Transaction {
public:
    explicit Transaction(Database& database) : database_(database) {}
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    HRESULT Begin();
    // Begins a read transaction (Database::BeginRead): for reads only, it
    // never waits for another connection's writer. Rollback ends it.
    HRESULT BeginRead();
    // Keeps the changes. After a failed commit the transaction is rolled back.
    HRESULT Commit();
    // Drops the changes now (the destructor does it otherwise).
    HRESULT Rollback();
    bool Active() const { return active_; }

private:
    Database& database_;  // Not owned.
    bool active_ = false;
};

}  // namespace vaultdb
