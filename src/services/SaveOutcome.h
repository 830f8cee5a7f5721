#pragma once
// Where a queued save ended up, and why not where it belonged.
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include "model/EditParameters.h"
#include "model/RollCullingDatabase.h"
#include "model/SnapshotItem.h"
#include "services/FailureCause.h"

namespace vantrel {

enum class SaveOutcome {
    written,    // in its own place (beside the scans, or the sample roll's folder)
    keptAside,  // the roll's folder could not be written: in the roll's folder under the data folder
    failed,     // nowhere: the value exists only in the caller's memory
};

// One record a roll keeps: a frame's recipe or snapshot list, or the roll's culling records.
using StoredRecord = std::variant<EditParameters, std::vector<SnapshotItem>, RollCullingDatabase>;

struct SaveResult {
    SaveResult(SaveOutcome outcome = SaveOutcome::written) : outcome(outcome) {}

    SaveOutcome outcome;
    // keptAside: why the own place refused it; failed: why the last place tried did.
    std::optional<FailureCause> cause;
    // Another program had changed the same fields since this one read the file:
    // its version, kept beside the one written.
    std::optional<std::filesystem::path> conflictKept;
    // The copy kept is this program's own version: the other program's, newer, stands.
    bool conflictKeptIsOurs = false;
    // The save took in what another program had changed meanwhile: what the
    // file holds now (none when it holds the value saved). For culling records,
    // the whole roll's as the file holds them.
    std::optional<StoredRecord> merged;
    // Written in its own place, the save took the place of a copy kept aside.
    bool broughtHome = false;
    // The file in place could not be read: it was kept aside under this name.
    std::optional<std::filesystem::path> unreadableKept;
};

}  // namespace vantrel
