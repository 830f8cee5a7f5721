// Snapshots of the current frame and the A/B comparison with one of them.
#include <algorithm>

#include <QMetaObject>

#include "services/L10n.h"
#include "viewmodel/DarkroomViewModel.h"

namespace vantrel {

// Each snapshot gets a fresh random id, so two snapshots with the same name are still told apart.
// The list is copied, extended and replaced whole through setSnapshots, then persisted.
void DarkroomViewModel::saveSnapshot(std::string name) {
    if (!selectedPhoto()) return;
    SnapshotItem snapshot;
    snapshot.id = Uuid::random();
    snapshot.name = name;
    snapshot.parameters = parameters_;
    snapshot.createdAt = Date::now();
    std::vector<SnapshotItem> list = snapshots_;
    list.push_back(std::move(snapshot));
    setSnapshots(std::move(list));
    roll_.persistSnapshots();
    status_.showFrameNews(L10n::text("status.snapshotSaved", name));
}

// Replaces the whole recipe through editRecipe, which stores the parameters and requests a render.
// The active preset is then cleared, since the recipe now comes from the snapshot.
void DarkroomViewModel::loadSnapshot(SnapshotItem snapshot) {
    geometryFollower_.takeWhole();
    editRecipe([&](EditParameters& recipe) { recipe = snapshot.parameters; });
    setActivePresetID(std::nullopt);
    status_.showFrameNews(L10n::text("status.snapshotLoaded", snapshot.name));
}

void DarkroomViewModel::deleteSnapshot(Uuid id) {
    // Deleting the compared snapshot ends the comparison first, which cancels its render and
    // clears its preview. An unknown id erases nothing but is still persisted and reported.
    if (activeComparisonSnapshotID_ == id) endSnapshotComparison();
    std::vector<SnapshotItem> list = snapshots_;
    std::erase_if(list, [&](const SnapshotItem& snapshot) { return snapshot.id == id; });
    setSnapshots(std::move(list));
    roll_.persistSnapshots();
    status_.showFrameNews(L10n::text("status.snapshotDeleted"));
}

// Every entry with the id is renamed. An unknown id returns before anything is persisted or
// reported.
void DarkroomViewModel::renameSnapshot(Uuid id, std::string name) {
    std::vector<SnapshotItem> list = snapshots_;
    bool renamed = false;
    for (SnapshotItem& snapshot : list)
        if (snapshot.id == id) {
            snapshot.name = name;
            renamed = true;
        }
    if (!renamed) return;
    setSnapshots(std::move(list));
    roll_.persistSnapshots();
    status_.showFrameNews(L10n::text("status.snapshotRenamed", name));
}

void DarkroomViewModel::compareWithSnapshot(SnapshotItem snapshot) {
    // A second call with the snapshot already compared works as a toggle and ends the comparison.
    if (activeComparisonSnapshotID_ == snapshot.id) {
        endSnapshotComparison();
        return;
    }
    setActiveComparisonSnapshotID(snapshot.id);
    refreshSnapshotComparisonPreview();
    // Only full mode is switched to split; any other compare mode is kept.
    if (compareMode_ == CompareMode::full) setCompareMode(CompareMode::split);
    status_.showFrameNews(L10n::text("status.snapshotCompareStarted", snapshot.name));
}

void DarkroomViewModel::endSnapshotComparison() {
    comparisonTask_.cancel();
    setActiveComparisonSnapshotID(std::nullopt);
    setSnapshotComparisonPreview(QImage());
    status_.showFrameNews(L10n::text("status.snapshotCompareEnded"));
}

// Renders the frame with the snapshot's parameters on renderPool_, off the GUI thread. The result
// is published only if it passes the stop token, the serial and the frame and snapshot checks
// below.
void DarkroomViewModel::refreshSnapshotComparisonPreview() {
    const LoadedPhoto* photo = selectedPhoto();
    const SnapshotItem* snapshot = activeComparisonSnapshot();
    // Until the new render arrives nothing is shown: an older picture would be
    // another snapshot's, or another frame's.
    setSnapshotComparisonPreview(QImage());
    if (!photo || !snapshot) {
        comparisonTask_.cancel();
        return;
    }

    const Uuid frame = frameID(*photo);
    // The dust-inspection view never shows in the comparison (no retouch aid).
    RenderJob job{*photo, snapshot->parameters};
    job.framing = isCroppingMode() ? Framing::uncropped : Framing::cropped;
    takeSubjectMask(job);

    // restart gives the stop token for this run. A run started earlier keeps its old serial, so
    // its result fails isCurrent even if it finishes later.
    const std::stop_token stop = comparisonTask_.restart();
    const std::uint64_t serial = comparisonTask_.serial();
    const Uuid snapshotID = snapshot->id;
    renderPool_.start([this, service = services_.render, stop, serial, frame, snapshotID, job = std::move(job)] {
        std::optional<RenderResult> result = service->render(job, stop);
        if (!result || stop.stop_requested()) return;
        // Queued to the GUI thread; the destructor waits for this pool, so `this` is alive.
        QMetaObject::invokeMethod(
            this,
            [this, serial, frame, snapshotID, preview = std::move(result->preview)]() mutable {
                // Shown only while it is the latest, of the frame and the snapshot still compared.
                if (!comparisonTask_.isCurrent(serial)) return;
                // If the user switched frames or snapshots while the render ran, the ids differ
                // and the preview is dropped.
                if (selectedPhotoID() != frame || activeComparisonSnapshotID_ != snapshotID) return;
                setSnapshotComparisonPreview(std::move(preview));
            },
            Qt::QueuedConnection);
    });
}

}  // namespace vantrel
