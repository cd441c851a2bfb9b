#include "vaultdb/workflow.h"

#include "vaultdb/database.h"
#include "vaultdb/errors.h"
#include "vaultdb/statement.h"

#include <memory>

namespace vaultdb {

HRESULT FindInitialWorkflowState(Database& database, std::optional<int32_t>& state) {
    state.reset();
    std::unique_ptr<Statement> query;
    HRESULT hr =
        database.Prepare("SELECT id FROM workflow_states WHERE is_initial = 1 ORDER BY workflow_id LIMIT 1", query);
    if (FAILED(hr)) return hr;
    hr = query->Step();
    if (FAILED(hr)) return hr;
    if (hr == S_OK) state = query->ColumnInt32(0);
    return S_OK;
}

}  // namespace vaultdb
