/*
 * Adapts the session store to the view model's storage interface. Each per-frame call goes to the
 * store's file-keyed method when the frame key carries a scan file, and otherwise to its
 * sample-roll method keyed by the frame identifier. Culling calls choose the same way on whether a
 * roll folder is given. The roll-folder calls and flush pass straight through, with each callback
 * moved into the store.
 */
#pragma once
// The session store behind the view model's storage interface: the one place
// where a frame key chooses between the store's file and sample-roll records.
#include "services/SessionStore.h"
#include "viewmodel/SessionStorage.h"

namespace vantrel {

class SessionStoreStorage final : public SessionStorage {
public:
    // Only a reference is kept, so the store, the shared one by default, must outlive this object.
    explicit SessionStoreStorage(SessionStore& store = SessionStore::shared()) : store_(store) {}

    void setRollScans(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& scans) override {
        store_.setRollScans(folder, scans);
    }

    void bringKeptFilesHome(const std::filesystem::path& folder, HomeTold told = {},
                            std::function<void()> finished = {}) override {
        store_.bringKeptFilesHome(folder, std::move(told), std::move(finished));
    }
    bool hasKeptFiles(const std::filesystem::path& folder) override { return store_.hasKeptFiles(folder); }
    std::optional<FailureCause> writeRefusal(const std::filesystem::path& folder) override {
        return store_.writeRefusal(folder);
    }

    // A key with a file is looked up by that file alone, and its identifier is then unused; a key
    // without a file is looked up by its identifier.
    std::optional<EditParameters> loadRecipe(const FrameKey& frame) override {
        return frame.file ? store_.loadRecipe(*frame.file) : store_.loadSampleRecipe(frame.id);
    }
    void saveRecipe(const EditParameters& recipe, const FrameKey& frame, Done done = {}) override {
        // The conditional operator serves as a statement here because both store calls return
        // nothing, and `done` is moved into whichever branch runs.
        frame.file ? store_.saveRecipe(recipe, *frame.file, std::move(done))
                   : store_.saveSampleRecipe(recipe, frame.id, std::move(done));
    }
    // The store is asked directly rather than through the base default, which would load the
    // recipe to find out.
    bool hasRecipe(const FrameKey& frame) override {
        return frame.file ? store_.hasRecipe(*frame.file) : store_.hasSampleRecipe(frame.id);
    }
    void deleteRecipe(const FrameKey& frame) override {
        frame.file ? store_.deleteRecipe(*frame.file) : store_.deleteSampleRecipe(frame.id);
    }

    std::vector<SnapshotItem> loadSnapshots(const FrameKey& frame) override {
        return frame.file ? store_.loadSnapshots(*frame.file) : store_.loadSampleSnapshots(frame.id);
    }
    void saveSnapshots(const std::vector<SnapshotItem>& snapshots, const FrameKey& frame, Done done = {}) override {
        frame.file ? store_.saveSnapshots(snapshots, *frame.file, std::move(done))
                   : store_.saveSampleSnapshots(snapshots, frame.id, std::move(done));
    }

    // No folder means the sample roll, whose culling records the store keeps on their own.
    std::optional<RollCullingDatabase> loadCullingDatabase(const RollFolder& folder) override {
        return folder ? store_.loadCullingDatabase(*folder) : store_.loadSampleCullingDatabase();
    }
    void saveCullingDatabase(const RollCullingDatabase& database, const RollFolder& folder, Done done = {}) override {
        folder ? store_.saveCullingDatabase(database, *folder, std::move(done))
               : store_.saveSampleCullingDatabase(database, std::move(done));
    }

    void flush() override { store_.flush(); }

private:
    SessionStore& store_;
};

}  // namespace vantrel
