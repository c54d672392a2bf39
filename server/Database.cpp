#include "server/Database.h"

namespace refserver {

Transaction::Transaction(Connection& connection, Kind kind) : connection_(connection) { connection_.Begin(kind); }

Transaction::~Transaction() {
    if (!open_) return;
    try {
        connection_.Exec("ROLLBACK");
    } catch (const StorageError&) {
        // Nothing to undo when the database already rolled back by itself, or the connection is gone.
    }
}

void Transaction::Commit() {
    connection_.Exec("COMMIT");
    open_ = false;
}

}  // namespace refserver
