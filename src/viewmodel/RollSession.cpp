/*
 * Holds the open roll: it opens a chosen or remembered folder or the sample roll, keeps the
 * frames, the selection, the ticked frames and the culling marks, and builds the filmstrip from
 * them. Every record read or written goes through saves_, and what another program changed comes
 * back through the followers given to it in the constructor, into takeIn, takeInSnapshots and
 * takeInCulling. Opening always runs openRoll, which first leaves the roll before it, then sets
 * the frames, then has saves_ enter the roll, and only after that reads its stored culling
 * records. Settings remember the folder and the selected frame's title for restoreLastSession.
 */
#include "viewmodel/RollSession.h"

#include <algorithm>
#include <iostream>
#include <set>
#include <system_error>

#include "model/EnumTable.h"
#include "services/FailureCause.h"
#include "services/L10n.h"
#include "viewmodel/RollFolder.h"
#include "viewmodel/StatusLine.h"

namespace vantrel {

namespace {

// The remembered session, in the user's settings under the program's keys.
constexpr const char* kLastOpenedFolderBookmark = "lastOpenedFolderBookmark";
// Read only when the bookmark is missing, does not resolve, or names a folder that opens nothing.
constexpr const char* kLastOpenedFolderPath = "lastOpenedFolderPath";
// The frame is remembered by its title, because frame identifiers are new on every opening.
constexpr const char* kLastSelectedPhotoName = "lastSelectedPhotoName";

// A remembered setting; nothing when it was never set.
std::optional<QVariant> remembered(const QSettings& settings, const char* key) {
    QVariant value = settings.value(key);
    // A value that is invalid and one that is null both count as never set.
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value;
}

Uuid frameID(const LoadedPhoto& photo) { return frameIdOf(photo); }

// The frame named `frameName`, else the first.
const LoadedPhoto& chooseFrame(const std::vector<LoadedPhoto>& photos, const std::optional<std::string>& frameName) {
    // With no name, no title equals the empty optional, so the first frame is chosen; callers must
    // pass a non-empty list, since front() is taken.
    const auto named = std::find_if(photos.begin(), photos.end(),
                                    [&](const LoadedPhoto& photo) { return photo.title() == frameName; });
    return named != photos.end() ? *named : photos.front();
}

// The position of `id` in the filmstrip, or nothing when it is not shown.
std::optional<std::size_t> positionOf(const std::vector<FilmstripItem>& items, const std::optional<Uuid>& id) {
    // No position both when nothing is selected and when the frame is filtered out of the strip.
    if (!id) return std::nullopt;
    const auto found = std::find_if(items.begin(), items.end(), [&](const FilmstripItem& item) { return item.id == *id; });
    if (found == items.end()) return std::nullopt;
    return std::size_t(found - items.begin());
}

}  // namespace

// Settings fall back to a fresh QSettings when the services give none. The lambdas handed to
// saves_ and pictures_ capture this session, so they route saves' take-ins and picture results
// back here; pictures_ reads in-memory recipes by pointer into the map saves_ holds.
RollSession::RollSession(ViewModelCalls viewModel, const ViewModelServices& services, SubjectMasks& masks,
                         StatusLine& status)
    : vm_(std::move(viewModel)),
      services_(services),
      status_(status),
      settings_(services.settings ? services.settings : std::make_shared<QSettings>()),
      saves_(services, status,
             {.titleOf =
                  [this](const Uuid& id) {
                      // A frame no longer in the roll gets an empty title.
                      const LoadedPhoto* photo = photoWithID(id);
                      return photo ? photo->title() : std::string();
                  },
              .recipe = [this](const Uuid& id, const EditParameters& saved,
                               const EditParameters& merged) { takeIn(id, saved, merged); },
              .snapshots = [this](const Uuid& id, const std::vector<SnapshotItem>& saved,
                                  const std::vector<SnapshotItem>& merged) { takeInSnapshots(id, saved, merged); },
              .culling = [this](const RollCullingDatabase& stored) { return takeInCulling(stored); }}),
      pictures_(
          services.render, masks,
          [this](const Uuid& id) -> const EditParameters* {
              const auto kept = saves_.inMemoryRecipes().find(id);
              return kept == saves_.inMemoryRecipes().end() ? nullptr : &kept->second;
          },
          [this] { return selectedPhotoID_; },
          [this](const Uuid& id, const QImage& picture) { showInCell(id, picture); }) {}

// The pending save is flushed before the folder's access is released, so that it is written while
// the folder can still be reached.
RollSession::~RollSession() {
    // A delayed save still waiting is written rather than dropped with the window.
    saves_.flushPendingSave();
    if (accessedFolder_) services_.folders->stopAccessing(*accessedFolder_);
}

const std::array<Uuid, 3>& RollSession::sampleRollPhotoIDs() {
    // Parsed once and shared by every call; each parse is dereferenced, so these strings must
    // parse.
    static const std::array<Uuid, 3> ids{*Uuid::parse("00000000-0000-0000-0000-000000000001"),
                                         *Uuid::parse("00000000-0000-0000-0000-000000000002"),
                                         *Uuid::parse("00000000-0000-0000-0000-000000000003")};
    return ids;
}

// ---------------------------------------------------------------- opening

void RollSession::restoreLastSession() {
    std::optional<std::string> frameName;
    if (const auto name = remembered(*settings_, kLastSelectedPhotoName)) frameName = name->toString().toStdString();
    // Whether the folder is there and a frame of it opened.
    const auto opens = [&](const std::filesystem::path& folder) {
        std::error_code ec;
        if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return false;
        return openFolderRoll(folder, frameName, false);
    };

    if (const auto bookmark = remembered(*settings_, kLastOpenedFolderBookmark)) {
        if (const auto resolved = services_.folders->resolveBookmark(bookmark->toByteArray())) {
            // A stale bookmark that resolved is replaced in the settings before the folder is
            // tried, even when opening it then fails.
            if (resolved->isStale) {
                if (const std::optional<QByteArray> fresh = services_.folders->makeBookmark(resolved->location))
                    settings_->setValue(kLastOpenedFolderBookmark, *fresh);
            }
            if (opens(resolved->location)) return;
        }
    }
    const auto path = remembered(*settings_, kLastOpenedFolderPath);
    if (path && opens(std::filesystem::path(path->toString().toStdString()))) return;
    // Reached when neither the bookmark nor the path opened a frame, such as a folder that was
    // deleted or now holds no readable scan.
    loadSampleRoll(frameName);
}

void RollSession::openFolder() {
    // Without a dialog service there is no way to choose, so nothing happens; the dialog starts
    // beside the current roll's folder.
    if (!services_.dialogs) return;
    if (const auto folder = services_.dialogs->chooseFolder(L10n::tr("status.openFolderTitle"),
                                                            services_.panelFolders->besideRoll(currentFolderURL_)))
        loadFolder(*folder, std::nullopt);
}

void RollSession::loadFolder(const std::filesystem::path& folder, const std::optional<std::string>& frameName) {
    // The user chose this folder, so an empty one is shown as an empty roll rather than ignored;
    // the result is not needed here.
    openFolderRoll(folder, frameName, true);
}

bool RollSession::openFolderRoll(const std::filesystem::path& folder, const std::optional<std::string>& frameName,
                                 bool showEmpty) {
    // Nothing of the open roll changes until a frame of the new folder has
    // loaded: a folder that fails keeps the roll, its remembered place, its
    // access and the folder its culling records are saved to.
    const bool granted = services_.folders->startAccessing(folder);
    const RollListing listing = listRollScans(folder);
    LoadedScans loaded = loadScans(*services_.render, listing.scans);
    if (loaded.photos.empty()) {
        // Only a listing that succeeded and found no scan at all; a folder whose scans all failed
        // to load keeps the roll on screen.
        if (showEmpty && !listing.error && listing.scans.empty()) {
            // A folder without any scan is shown as what it is: an empty roll,
            // with nothing of the roll before it. It is not remembered.
            leaveRoll(folder, granted);
            setCurrentFolderURL(folder);
            setSelectedPhotoID(std::nullopt);
            setPhotos({});
            setCullingDatabase({});
            saves_.closeRoll();  // nothing is written into it
            rebuildFilmstrip();
            vm_.showSelected();
            status_.show(L10n::text("status.noScansInFolder"));
            return false;
        }
        // The roll is not replaced, so the access taken for this folder is released here.
        if (granted) services_.folders->stopAccessing(folder);
        if (listing.error) {
            std::cout << "[RollSession] Failed to read " << folder.string() << ": " << listing.error.message() << std::endl;
            status_.show(
                L10n::text("status.folderFailed", causeText(failureCauseOf(listing.error, FileAccess::reading))));
        } else if (!loaded.unreadable.empty()) {
            // Scans that all failed: the roll on screen stays, and the user learns why.
            status_.show(
                L10n::text("status.folderUnreadable", folderName(folder), unreadableCount(loaded.unreadable)),
                unreadableDetail(loaded.unreadable));
        }
        // False lets restoreLastSession fall back to the next remembered place.
        return false;
    }

    openRoll(std::move(loaded.photos), frameName, folder, granted, listing.scans, loaded.unreadable);
    // Called after openRoll, because photos_ is set there.
    generateThumbnails(photos_);
    return true;
}

void RollSession::loadSampleRoll(const std::optional<std::string>& frameName) {
    std::vector<LoadedPhoto> roll = services_.render->makeSampleRoll(sampleRollPhotoIDs());
    // With no sample frames, nothing changes and the roll before stays.
    if (roll.empty()) return;
    openRoll(std::move(roll), frameName, std::nullopt, false);
    // Its frames' pictures are their proxies; the edited ones are developed.
    generateThumbnails(photos_);
}

void RollSession::leaveRoll(const std::optional<std::filesystem::path>& folder, bool granted) {
    // saves_ goes first, so the outgoing roll's last edit is written and its reports taken before
    // anything of it is cleared.
    saves_.leaveRoll(folder);
    // Merges waiting for the end of a drag belong to the outgoing roll's frames and are dropped.
    waitingTakenIn_.clear();
    // Its thumbnails are no longer wanted, and its ticks name none of the next roll's frames.
    pictures_.cancel();
    setCheckedPhotoIDs({});
    markedFrames_.clear();
    // With no folder (the sample roll), the accessed folder and the picture store are left as they
    // are.
    if (!folder) return;
    if (accessedFolder_) services_.folders->stopAccessing(*accessedFolder_);
    accessedFolder_.reset();
    // The new folder's access is held only when it was granted; the old one is stopped first, so
    // no more than one folder stays held.
    if (granted) accessedFolder_ = folder;
    pictures_.clear();
}

void RollSession::openRoll(std::vector<LoadedPhoto> photos, const std::optional<std::string>& frameName,
                           const std::optional<std::filesystem::path>& folder, bool granted,
                           const std::vector<std::filesystem::path>& scans,
                           const std::vector<std::string>& unreadable) {
    // The roll before is left first, so its pending save is written before photos_ is replaced.
    leaveRoll(folder, granted);
    if (folder) {
        // When no bookmark can be made, the previous bookmark stays while the path is replaced.
        if (const std::optional<QByteArray> bookmark = services_.folders->makeBookmark(*folder))
            settings_->setValue(kLastOpenedFolderBookmark, *bookmark);
        settings_->setValue(kLastOpenedFolderPath, QString::fromStdString(folder->string()));
        setCurrentFolderURL(*folder);
        // The store is told which scans the folder holds.
        services_.store->setRollScans(*folder, scans);
    }
    setPhotos(std::move(photos));
    const std::vector<LoadedPhoto>& roll = photos_;
    // Entered after setPhotos, as roll refers to photos_; the recipes read here are what the
    // selection below shows.
    saves_.enterRoll(folder, roll);
    const LoadedPhoto& current = chooseFrame(roll, frameName);
    setSelectedPhotoID(frameID(current));
    rememberSelection(current);

    // Read after enterRoll, which sets the roll culling records are read for; with no folder, the
    // sample roll's records are read.
    RollCullingDatabase database = saves_.storedCulling(folder);
    if (folder) {
        if (unreadable.empty())
            status_.show(L10n::text("status.folderLoaded", folderName(*folder), int(roll.size())));
        else
            status_.show(L10n::text("status.folderLoadedUnreadable", folderName(*folder), int(roll.size()),
                                    unreadableCount(unreadable)),
                         unreadableDetail(unreadable));
        // Identifiers are new on every opening: stored records follow their file names.
        std::vector<RollCullingDatabase::Frame> frames;
        for (const LoadedPhoto& photo : roll) frames.push_back({frameID(photo), photo.title()});
        // Stored records are matched to this opening's identifiers by file name; the sample roll's
        // fixed identifiers need no rekeying.
        database.rekeyByFilename(frames);
    }
    setCullingDatabase(std::move(database));
    // Told after the roll's records are in place, so the notice describes the roll now open.
    saves_.tellWhereSavesGo();

    rebuildFilmstrip();
    vm_.showSelected();
}

// ---------------------------------------------------------------- frames

void RollSession::rememberSelection(const LoadedPhoto& photo) {
    settings_->setValue(kLastSelectedPhotoName, QString::fromStdString(photo.title()));
}

// Linear search; nullptr when the frame is not in the open roll.
const LoadedPhoto* RollSession::photoWithID(const Uuid& id) const {
    for (const LoadedPhoto& photo : photos_)
        if (frameID(photo) == id) return &photo;
    return nullptr;
}

const LoadedPhoto* RollSession::selectedPhoto() const {
    return selectedPhotoID_ ? photoWithID(*selectedPhotoID_) : nullptr;
}

PhotoCullingRecord RollSession::selectedCullingRecord() const {
    if (const LoadedPhoto* photo = selectedPhoto()) return cullingDatabase_.record(frameID(*photo), photo->title());
    // With no selection, a fresh record with a random identifier and default marks stands in.
    PhotoCullingRecord fresh;
    fresh.id = Uuid::random();
    return fresh;
}

// ---------------------------------------------------------------- the filmstrip

FilmstripItem RollSession::makeFilmstripItem(const LoadedPhoto& photo) const {
    const Uuid id = frameID(photo);
    const PhotoCullingRecord record = cullingDatabase_.record(id, photo.title());
    const bool isCurrent = selectedPhotoID_ == id;
    FilmstripItem item;
    item.id = id;
    item.title = photo.title();
    item.fileURL = photo.fileURL();
    item.is16Bit = photo.is16Bit();
    // A recipe in memory decides on its own; for example, a frame reset to neutral in memory shows
    // no edits even while its stored file still holds some.
    if (const auto kept = inMemoryRecipes().find(id); kept != inMemoryRecipes().end())
        item.hasEdits = !kept->second.sameContent(EditParameters::defaultValue());
    else
        item.hasEdits = services_.store->hasRecipe(FrameKey::of(photo)) ||
                        (!photo.fileURL() && isCurrent && !vm_.recipe().sameContent(EditParameters::defaultValue()));
    // The preview on screen only once it shows this frame (not the one before).
    if (const QImage* preview = isCurrent ? vm_.previewOf(id) : nullptr)
        item.thumbnail = *preview;
    else if (const auto cached = thumbnailCache().find(id); cached != thumbnailCache().end())
        item.thumbnail = cached->second;
    item.rating = record.rating;
    item.colorLabel = record.colorLabel;
    item.pickStatus = record.pickStatus;
    return item;
}

void RollSession::rebuildFilmstrip() {
    std::vector<FilmstripItem> items;
    for (const LoadedPhoto& photo : photos_) {
        // Frames the culling filter hides get neither a cell nor a kept proxy.
        if (!cullingDatabase_.record(frameID(photo), photo.title()).matches(cullingFilter_)) continue;
        const Uuid id = frameID(photo);
        // The second argument tells whether the preview of this frame is already on screen.
        pictures_.keepProxyOf(photo, selectedPhotoID_ == id && vm_.previewOf(id));
        items.push_back(makeFilmstripItem(photo));
    }
    setFilmstripItems(std::move(items));
}

void RollSession::updateFilmstripThumbnail(const Uuid& id, const QImage& thumbnail, const RenderJob* developedBy,
                                           std::optional<bool> hasEdits) {
    // Kept first, so a later rebuild of the strip finds the same picture in the cache.
    pictures_.keep(id, thumbnail, developedBy);
    showInCell(id, thumbnail, hasEdits);
}

void RollSession::showInCell(const Uuid& id, const QImage& picture, std::optional<bool> hasEdits) {
    const std::optional<std::size_t> at = positionOf(filmstripItems_, id);
    // A frame with no cell (filtered out) changes nothing and signals nothing.
    if (!at) return;
    filmstripItems_[*at].thumbnail = picture;
    if (hasEdits) filmstripItems_[*at].hasEdits = *hasEdits;
    tell(&RollSession::filmstripItemsChanged);
}

void RollSession::keepPreviewAsThumbnail(const Uuid& id, const QImage& preview) {
    // Kept with the recipe the preview was developed from.
    pictures_.keepPreview(id, preview, vm_.recipe());
}

void RollSession::generateThumbnails(const std::vector<LoadedPhoto>& photos) { pictures_.start(photos); }

void RollSession::refreshPictures(const std::vector<LoadedPhoto>& frames) { pictures_.again(frames); }

// ---------------------------------------------------------------- checked frames, culling and navigation

void RollSession::toggleChecked(const Uuid& id) {
    // erase returns zero when the frame was not ticked, so it is ticked; otherwise the erase has
    // unticked it.
    if (!checkedPhotoIDs_.erase(id)) checkedPhotoIDs_.insert(id);
    tell(&RollSession::checkedPhotoIDsChanged);
}

void RollSession::checkAllPhotos() {
    std::set<Uuid> checked;
    for (const LoadedPhoto& photo : photos_) checked.insert(frameID(photo));
    setCheckedPhotoIDs(std::move(checked));
}

void RollSession::invertCheckedPhotos() {
    std::set<Uuid> checked;
    for (const LoadedPhoto& photo : photos_)
        if (!isChecked(frameID(photo))) checked.insert(frameID(photo));
    setCheckedPhotoIDs(std::move(checked));
}

std::vector<LoadedPhoto> RollSession::exportTargetPhotos() const {
    std::vector<LoadedPhoto> targets;
    for (const LoadedPhoto& photo : photos_)
        if (isChecked(frameID(photo))) targets.push_back(photo);
    // With nothing ticked, the selected frame alone is exported; with no selection either, the
    // list is empty.
    if (checkedPhotoIDs_.empty() && selectedPhoto()) targets.push_back(*selectedPhoto());
    return targets;
}

std::vector<LoadedPhoto> RollSession::syncTargetPhotos() const {
    std::vector<LoadedPhoto> targets;
    if (!selectedPhotoID_) return targets;
    for (const LoadedPhoto& photo : photos_) {
        const Uuid id = frameID(photo);
        // The selected frame is the source, so it is left out; with nothing ticked, every other
        // frame is a target.
        if (id != *selectedPhotoID_ && (checkedPhotoIDs_.empty() || isChecked(id)))
            targets.push_back(photo);
    }
    return targets;
}

template <typename Mark>
bool RollSession::markCurrent(void (RollCullingDatabase::*set)(Mark, const Uuid&, std::string_view), Mark mark) {
    const LoadedPhoto* photo = selectedPhoto();
    if (!photo) return false;
    (cullingDatabase_.*set)(mark, frameID(*photo), photo->title());
    tell(&RollSession::cullingDatabaseChanged);
    // Noted as marked here, so saveCullingDatabase writes this frame's record and no one else's.
    markedFrames_.insert(frameID(*photo));
    saveCullingDatabase();
    // Rebuilt last, because the new mark may hide the frame under the current filter.
    rebuildFilmstrip();
    return true;
}

void RollSession::setRating(int rating) {
    if (!markCurrent(&RollCullingDatabase::setRating, rating)) return;
    // Only the message clamps: a rating of 7 is told as 5, and zero or less is told as cleared;
    // the value itself goes to the database as passed.
    status_.showFrameNews(rating >= 1 ? L10n::text("status.ratingSet", std::clamp(rating, 1, 5))
                                      : L10n::text("status.ratingCleared"));
}

void RollSession::setColorLabel(ColorLabel label) {
    if (!markCurrent(&RollCullingDatabase::setColorLabel, label)) return;
    status_.showFrameNews(label == ColorLabel::none ? L10n::text("status.labelCleared")
                                                    : L10n::text("status.labelSet", L10n::text(displayNameKey(label))));
}

void RollSession::setFlag(PickStatus status) {
    if (!markCurrent(&RollCullingDatabase::setPickStatus, status)) return;
    switch (status) {
        case PickStatus::picked: status_.showFrameNews(L10n::text("status.flagPicked")); break;
        case PickStatus::rejected: status_.showFrameNews(L10n::text("status.flagRejected")); break;
        case PickStatus::unflagged: status_.showFrameNews(L10n::text("status.flagCleared")); break;
    }
}

void RollSession::toggleFlag(PickStatus status) {
    if (!selectedPhoto()) return;
    // Setting the status a frame already has clears it, so pressing picked twice unflags the
    // frame.
    setFlag(selectedCullingRecord().pickStatus == status ? PickStatus::unflagged : status);
}

void RollSession::setCullingFilter(CullingFilterCriteria criteria) {
    assignCullingFilter(std::move(criteria));
    rebuildFilmstrip();
    const std::vector<FilmstripItem>& shown = filmstripItems_;
    if (!selectedPhotoID_ || positionOf(shown, selectedPhotoID_)) return;
    // The current frame is hidden: the first shown frame takes its place; with
    // nothing shown the selection stays.
    if (!shown.empty()) vm_.select(shown.front().id);
}

void RollSession::step(int direction) {
    const std::vector<FilmstripItem>& shown = filmstripItems_;
    if (shown.empty()) return;
    const std::optional<std::size_t> at = positionOf(shown, selectedPhotoID_);
    // A selection hidden by the filter steps to the first shown frame, whatever the direction.
    if (!at) {
        vm_.select(shown.front().id);
        return;
    }
    // Moves one cell at most and stops at either end: with three cells and the selection at 2, a
    // step of +1 checks 3 < 3 and stays put.
    if (direction < 0 ? *at > 0 : *at + 1 < shown.size()) vm_.select(shown[*at + direction].id);
}

void RollSession::interactionEnded() {
    // Nothing is taken in while a drag is still under way.
    if (vm_.isInteracting() || waitingTakenIn_.empty()) return;
    // Each merge in the order taken: a later one may not hold what an earlier one took in.
    const std::vector<TakenIn> taken = std::move(waitingTakenIn_);
    // Cleared after the move, since a moved-from vector holds no defined contents.
    waitingTakenIn_.clear();
    for (const TakenIn& merge : taken) takeIn(merge.frame, merge.saved, merge.merged);
}

// ---------------------------------------------------------------- the frames' records

void RollSession::persistRecipe(SaveTiming timing) {
    // Saves the editor's recipe for the selected frame; with no selection nothing is saved.
    if (const LoadedPhoto* photo = selectedPhoto()) saves_.persistRecipe(*photo, vm_.recipe(), timing);
}

void RollSession::editStoredRecipes(const std::vector<LoadedPhoto>& frames,
                                    const std::function<void(EditParameters&, const LoadedPhoto&)>& change,
                                    const std::function<void(SaveOutcome)>& saved) {
    for (const LoadedPhoto& photo : frames) {
        // The latest recipe: the one in memory holds edits whose file may not be
        // written yet; a file another program changed since is read again.
        EditParameters recipe = saves_.latestRecipe(photo).value_or(EditParameters::defaultValue());
        change(recipe, photo);
        // Kept in memory before writing, so a write that fails leaves the edit in memory.
        keepRecipe(frameID(photo), recipe);
        writeRecipe(photo, recipe, saved);
    }
    rebuildFilmstrip();
    // Their pictures show their recipes from before.
    refreshPictures(frames);
}

void RollSession::persistSnapshots() {
    if (const LoadedPhoto* photo = selectedPhoto()) saves_.persistSnapshots(*photo, vm_.snapshots());
}

// Frames are added to markedFrames_ by markCurrent and forgotten on leaving the roll.
void RollSession::saveCullingDatabase() {
    // Only the frames marked here: the store merges them into the stored file.
    RollCullingDatabase marked;
    for (const Uuid& id : markedFrames_)
        if (const auto record = cullingDatabase_.records.find(id); record != cullingDatabase_.records.end())
            marked.records.insert(*record);
    saves_.saveCulling(std::move(marked));
}

void RollSession::takeIn(const Uuid& id, const EditParameters& saved, const EditParameters& merged) {
    const LoadedPhoto* photo = photoWithID(id);
    if (!photo) return;
    // Another frame's recipe was already merged in memory by saves_, so only its cell and picture
    // need to follow.
    if (selectedPhotoID_ != id) {
        // Another frame: its recipe in memory took the fields in; its picture follows.
        rebuildFilmstrip();
        refreshPictures({*photo});
        return;
    }
    // Never under the user's hand: a drag under way sees it at its end.
    if (vm_.isInteracting()) {
        // Queued in arrival order and replayed by interactionEnded.
        waitingTakenIn_.push_back(TakenIn{id, saved, merged});
        return;
    }
    // The frame's own edits since that save still win for the fields they change.
    vm_.editRecipe([&](EditParameters& recipe) { recipe = mergeRecipes(saved, recipe, merged).recipe; });
}

void RollSession::takeInSnapshots(const Uuid& id, const std::vector<SnapshotItem>& saved,
                                  const std::vector<SnapshotItem>& merged) {
    // Another frame reads its list afresh when it is shown.
    if (selectedPhotoID_ != id) return;
    // Snapshots taken, renamed or deleted here since that save still stand; the
    // list as shown is saved, so that this program's next change is made to it.
    vm_.setSnapshots(mergeSnapshotLists(saved, vm_.snapshots(), merged));
    // Saving the merged list makes the stored file match what is shown.
    persistSnapshots();
}

// Returns the titles of frames whose marks changed; for example, another program rating a frame 5
// where memory held 3 returns that frame's title. When nothing changed, the database and the strip
// stay untouched.
std::vector<std::string> RollSession::takeInCulling(const RollCullingDatabase& stored) {
    // Stored records follow the file names of this session's frames; mark by mark the later stands.
    RollCullingDatabase file = stored;
    std::vector<RollCullingDatabase::Frame> frames;
    for (const LoadedPhoto& photo : photos_) frames.push_back({frameID(photo), photo.title()});
    file.rekeyByFilename(frames);
    RollCullingDatabase merged = cullingDatabase_;
    merged.merge(file);
    std::vector<std::string> changed;
    for (const LoadedPhoto& photo : photos_) {
        const PhotoCullingRecord before = cullingDatabase_.record(frameID(photo), photo.title());
        const PhotoCullingRecord after = merged.record(frameID(photo), photo.title());
        // Only rating, label and pick status count; a difference in any other field returns no
        // title.
        if (before.rating != after.rating || before.colorLabel != after.colorLabel ||
            before.pickStatus != after.pickStatus)
            changed.push_back(photo.title());
    }
    if (changed.empty()) return changed;
    setCullingDatabase(std::move(merged));
    // The strip and its filter select by the marks as they stand now.
    rebuildFilmstrip();
    return changed;
}

void RollSession::saveAll() {
    // The delayed save goes first; only then is the current recipe saved at once, then culling
    // marks, snapshots, and a retry of every value whose save failed.
    flushPendingSave();
    persistRecipe(SaveTiming::now);
    saveCullingDatabase();
    persistSnapshots();
    saves_.retryUnsaved();
}

void RollSession::saveAllOnQuit() {
    saveAll();
    // Released only after every save, so they can still reach the folder.
    if (accessedFolder_) {
        services_.folders->stopAccessing(*accessedFolder_);
        accessedFolder_.reset();
    }
}

}  // namespace vantrel
