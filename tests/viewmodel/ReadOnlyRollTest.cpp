// The view model over the real session store on a roll whose folder cannot be
// written: edits, ratings and snapshots are kept aside and come back, the status
// line tells it once, and when nothing can be written the edits stay in memory.
#include "ViewModelTestSupport.h"
#include "common/ConflictCopies.h"
#include "services/AtomicFile.h"
#include "services/L10n.h"
#include "services/SessionStore.h"
#include "services/UnwritableTestSupport.h"
#include "viewmodel/SessionStoreStorage.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

class ReadOnlyRollTest : public ViewModelTest {
protected:
    // A view model over a session store whose sample and kept-aside folders are in `root`.
    std::unique_ptr<DarkroomViewModel> open(const fs::path& root, const fs::path& roll,
                                            JsonFileStore::FileWriter writer = {}) {
        SessionStore::Options options;
        options.files.writer = std::move(writer);
        options.sampleDirectory = [root] { return root / "samples"; };
        options.keptRollsDirectory = [root] { return root / "kept"; };
        sessionStore = std::make_unique<SessionStore>(options);
        ViewModelServices services;
        services.render = render;
        services.store = std::make_shared<SessionStoreStorage>(*sessionStore);
        services.settings = settings;
        services.timings = timings;
        settings->remove("lastOpenedFolderBookmark");  // another roll's, when one was opened before
        settings->setValue("lastOpenedFolderPath", QString::fromStdString(roll.string()));
        auto vm = std::make_unique<DarkroomViewModel>(services);  // opens the roll
        QObject::connect(vm.get(), &DarkroomViewModel::statusMessageChanged, vm.get(),
                         [this, model = vm.get()] { statuses.push_back(model->statusMessage()); });
        EXPECT_TRUE(settle(*vm));
        return vm;
    }

    static void edit(DarkroomViewModel& vm, double exposure) {
        EditParameters recipe = vm.parameters();
        recipe.exposure = exposure;
        vm.setParameters(recipe);
        vm.requestRender(RenderQuality::final);
    }

    int told(const std::string& status) const { return int(std::count(statuses.begin(), statuses.end(), status)); }

    // What the user did to a.tif comes back: the edit, the rating, the snapshot.
    void expectEditsOfA(DarkroomViewModel& vm, double exposure, int rating) {
        const Uuid a = idOfTitle(vm, "a.tif");
        vm.selectPhoto(a);
        EXPECT_EQ(vm.parameters().exposure, exposure);
        EXPECT_EQ(vm.cullingDatabase().record(a, "a.tif").rating, rating);
        ASSERT_EQ(vm.snapshots().size(), 1u);
        EXPECT_EQ(vm.snapshots()[0].name, "Warm");
    }

    std::unique_ptr<SessionStore> sessionStore;
    std::vector<std::string> statuses;
};

TEST_F(ReadOnlyRollTest, EditsOfAReadOnlyRollSurviveQuitAndReopen) {
    const std::optional<fs::path> scratch = childScratch();
    if (!scratch) {
        const fs::path root = dir.path().toStdString();
        const fs::path roll = makeRoll("roll", {"a.tif", "b.tif", "c.tif"});
        const int status = runUnwritableChild(root, Unwritable::folder, roll);
        if (status == kCannotLock) GTEST_SKIP() << "no folder can be made unwritable here";
        ASSERT_EQ(status, 0);

        // The roll's folder can be written again: the newest edits are read,
        // and the next save lands beside the scans.
        auto vm = open(root, roll);
        expectEditsOfA(*vm, 1.25, 4);
        edit(*vm, 1.5);
        vm->saveAllOnQuit();
        vm.reset();
        EXPECT_EQ(told(L10n::tr("status.rollKeptAside", std::string("roll"))), 0);
        SessionStore::Options besideOnly;
        besideOnly.keptRollsDirectory = [root] { return root / "nothing kept"; };
        // Everything kept aside came home at the opening: a copy of the roll elsewhere has it all.
        SessionStore beside(besideOnly);
        EXPECT_EQ(beside.loadRecipe(roll / "a.tif")->exposure, 1.5);
        EXPECT_EQ(beside.loadRecipe(roll / "c.tif")->exposure, 1.25);
        EXPECT_EQ(beside.loadSnapshots(roll / "a.tif").size(), 1u);
        EXPECT_EQ(beside.loadCullingDatabase(roll)->records.begin()->second.rating, 4);
        EXPECT_FALSE(sessionStore->keptAsideFolder(roll));
        return;
    }

    const fs::path roll = *scratch / "roll";
    ASSERT_TRUE(writeFileAtomically(roll / "probe", "x")) << "the roll's folder can still be written";
    const std::string notice = L10n::tr("status.rollKeptAside", std::string("roll"));
    {
        // Said at once, before any edit; a save does not say it again, and it is
        // what the line returns to, never "Ready".
        auto vm = open(*scratch, roll);
        EXPECT_EQ(vm->statusMessage(), notice);
        edit(*vm, 1.25);
        vm->setRating(4);
        vm->selectPhoto(idOfTitle(*vm, "b.tif"));
        EXPECT_EQ(vm->statusMessage(), notice);
        vm->selectPhoto(idOfTitle(*vm, "a.tif"));
        vm->saveSnapshot("Warm");
        // Synchronised onto b and c: both kept aside, none failed.
        vm->syncRecipeToRoll();
        const std::string synced = L10n::tr("status.syncSuccess", std::string("a.tif"), 2);
        EXPECT_TRUE(waitFor([&] { return vm->statusMessage() == synced; }));
        vm->selectPhoto(idOfTitle(*vm, "b.tif"));
        vm->saveAllOnQuit();
        EXPECT_FALSE(vm->hasUnsavedEdits());
        EXPECT_EQ(told(notice), 1);  // only when b was selected
    }
    EXPECT_FALSE(fs::exists(roll / ".vantrel"));

    statuses.clear();
    auto reopened = open(*scratch, roll);
    expectEditsOfA(*reopened, 1.25, 4);
    EXPECT_EQ(reopened->inMemoryRecipes().at(idOfTitle(*reopened, "c.tif")).exposure, 1.25);
    reopened->selectPhoto(idOfTitle(*reopened, "b.tif"));
    EXPECT_EQ(reopened->statusMessage(), notice);  // told again for the new opening
    edit(*reopened, 2.0);
    ASSERT_TRUE(idle(*reopened));
    EXPECT_EQ(reopened->statusMessage(), notice);
}

TEST_F(ReadOnlyRollTest, WhenNothingCanBeWrittenEditsStayInMemory) {
    const std::optional<fs::path> scratch = childScratch();
    if (!scratch) {
        makeRoll("roll", {"a.tif", "b.tif", "c.tif"});
        makeRoll("other", {"d.tif"});
        ASSERT_EQ(runUnwritableChild(dir.path().toStdString(), Unwritable::everywhere), 0);
        return;
    }
    const fs::path roll = *scratch / "roll";
    ASSERT_EQ(writeFileAtomically(roll / "probe", "x"), std::make_error_code(std::errc::file_too_large));
    auto vm = open(*scratch, roll);
    // The limit on file sizes stands in for the full disk here: its own cause is named.
    const std::string failed = L10n::text("status.saveFailedBecause", L10n::text("cause.fileTooLarge")).str();
    edit(*vm, 1.25);  // told at the first save
    ASSERT_TRUE(waitFor([&] { return vm->statusMessage() == failed; }));
    vm->setRating(4);
    vm->saveSnapshot("Warm");
    vm->syncRecipeToRoll();
    EXPECT_TRUE(waitFor(
        [&] { return vm->statusMessage() == L10n::tr("status.syncPartial", std::string("a.tif"), 0, 2, 2); }));
    EXPECT_EQ(told(failed), 1);

    // Another frame, another roll, and back: nothing of it is lost.
    vm->selectPhoto(idOfTitle(*vm, "b.tif"));
    expectEditsOfA(*vm, 1.25, 4);
    vm->loadFolder(*scratch / "other");
    ASSERT_TRUE(settle(*vm));
    vm->loadFolder(roll);
    ASSERT_TRUE(settle(*vm));
    expectEditsOfA(*vm, 1.25, 4);
    EXPECT_EQ(vm->inMemoryRecipes().at(idOfTitle(*vm, "c.tif")).exposure, 1.25);

    vm->saveAllOnQuit();
    EXPECT_TRUE(vm->hasUnsavedEdits());
}

TEST_F(ReadOnlyRollTest, AFullDiskIsNamedAndWhatWasKeptAsideComesHome) {
    const fs::path root = dir.path().toStdString();
    const fs::path roll = makeRoll("roll", {"a.tif", "b.tif"});
    // The disk of the roll is full; the data folder is elsewhere.
    const auto fullDisk = [roll](const fs::path& file, std::string_view bytes) {
        if (file.string().starts_with(roll.string())) return std::make_error_code(std::errc::no_space_on_device);
        return writeFileAtomically(file, bytes);
    };
    {
        auto vm = open(root, roll, fullDisk);
        edit(*vm, 1.25);
        const std::string notice = L10n::text("status.rollKeptAsideBecause", std::string("roll"),
                                              L10n::text("cause.noSpace")).str();
        EXPECT_TRUE(waitFor([&] { return vm->statusMessage() == notice; }));
        vm->setRating(4);
        vm->saveSnapshot("Warm");
        vm->selectPhoto(idOfTitle(*vm, "b.tif"));
        edit(*vm, 0.25);
        vm->saveAllOnQuit();
    }
    const fs::path keptFolder = *sessionStore->keptAsideFolder(roll);
    fs::last_write_time(keptFolder / "frames" / "b.tif" / "recipe.json",
                        fs::file_time_type::clock::now() - std::chrono::minutes(1));

    // Meanwhile, beside the scans (the roll copied to a machine with room): a newer
    // recipe of b, an older one of a, another snapshot of a, a rating of b.
    SessionStore::Options besideOnly;
    besideOnly.keptRollsDirectory = [root] { return root / "nothing kept"; };
    {
        SessionStore elsewhere(besideOnly);
        elsewhere.saveRecipe(EditParameters{.exposure = 0.75}, roll / "b.tif");
        elsewhere.saveRecipe(EditParameters{.exposure = 0.5}, roll / "a.tif");
        elsewhere.saveSnapshots({SnapshotItem{Uuid::random(), "Other", {}, Date::now()}}, roll / "a.tif");
        RollCullingDatabase rated;
        rated.setRating(3, Uuid::random(), "b.tif");
        elsewhere.saveCullingDatabase(rated, roll);
    }
    fs::last_write_time(SessionStore::recipeURL(roll / "a.tif"),
                        fs::file_time_type::clock::now() - std::chrono::minutes(2));

    // Opened with room again: everything kept aside is back beside the scans, merged, the newer kept.
    auto vm = open(root, roll);
    SessionStore beside(besideOnly);
    EXPECT_EQ(beside.loadRecipe(roll / "a.tif")->exposure, 1.25);
    EXPECT_EQ(beside.loadRecipe(roll / "b.tif")->exposure, 0.75);
    EXPECT_EQ(beside.loadSnapshots(roll / "a.tif").size(), 2u);
    const RollCullingDatabase culling = *beside.loadCullingDatabase(roll);
    ASSERT_EQ(culling.records.size(), 2u);
    for (const auto& [id, record] : culling.records) EXPECT_EQ(record.rating, record.filename == "a.tif" ? 4 : 3);
    // The older recipe stays beside the newer one, whichever place held it.
    for (const auto& [scan, older] : {std::pair{"b.tif", 0.25}, std::pair{"a.tif", 0.5}}) {
        const std::vector<fs::path> conflicts = conflictCopies(SessionStore::recipeURL(roll / scan).parent_path());
        ASSERT_EQ(conflicts.size(), 1u) << scan;
        EXPECT_EQ(nlohmann::json::parse(std::ifstream(conflicts[0]))["exposure"], older) << scan;
    }
    EXPECT_FALSE(sessionStore->keptAsideFolder(roll));
    EXPECT_FALSE(fs::exists(keptFolder));
}

// Quit on a full disk and started again while it is still full: the opening
// says where the roll's edits are; the first save that lands beside the scans
// brings every kept file home in that session, and says so.
TEST_F(ReadOnlyRollTest, AFullDiskAcrossARestartIsToldAtOpeningAndTheKeptFilesComeHomeWithTheFirstSave) {
    const fs::path root = dir.path().toStdString();
    const fs::path roll = makeRoll("roll", {"a.tif", "b.tif"});
    auto full = std::make_shared<std::atomic<bool>>(true);
    const auto disk = [roll, full](const fs::path& file, std::string_view bytes) {
        if (*full && file.string().starts_with(roll.string())) return std::make_error_code(std::errc::no_space_on_device);
        return writeFileAtomically(file, bytes);
    };
    const std::string notice =
        L10n::text("status.rollKeptAsideBecause", std::string("roll"), L10n::text("cause.noSpace")).str();
    {
        auto vm = open(root, roll, disk);
        edit(*vm, 1.25);
        vm->saveSnapshot("Warm");
        vm->selectPhoto(idOfTitle(*vm, "b.tif"));
        vm->saveAllOnQuit();
        EXPECT_EQ(vm->statusMessage(), notice);
    }
    statuses.clear();
    auto vm = open(root, roll, disk);
    EXPECT_EQ(vm->statusMessage(), notice);
    EXPECT_TRUE(vm->status().notice());
    EXPECT_EQ(vm->inMemoryRecipes().at(idOfTitle(*vm, "a.tif")).exposure, 1.25);
    ASSERT_TRUE(sessionStore->keptAsideFolder(roll));

    // Room again: b's rating lands beside the scans, and a's recipe and snapshot follow it there.
    *full = false;
    vm->setRating(3);
    for (int round = 0; round < 2; ++round) {
        sessionStore->flush();
        ASSERT_TRUE(idle(*vm));
    }
    EXPECT_EQ(told(L10n::text("status.keptEditsHome", std::string("roll"), 1, LocalText{}, LocalText{}).str()), 1);
    EXPECT_FALSE(vm->status().notice());
    SessionStore::Options besideOnly;
    besideOnly.keptRollsDirectory = [root] { return root / "nothing kept"; };
    SessionStore beside(besideOnly);
    EXPECT_EQ(beside.loadRecipe(roll / "a.tif")->exposure, 1.25);
    EXPECT_EQ(beside.loadSnapshots(roll / "a.tif").size(), 1u);
    EXPECT_FALSE(sessionStore->keptAsideFolder(roll));
}

// Room on the disk again: the notice goes, this program's own older versions
// are replaced without a copy, and only another program's version is kept as a
// conflict copy. The homecoming is told as one message that stands: how many
// frames came home, which show another program's changes, and the copy kept.
TEST_F(ReadOnlyRollTest, SavesLandingHomeAgainAreToldAndOnlyAnotherProgramsVersionIsKeptBeside) {
    const fs::path root = dir.path().toStdString();
    const fs::path roll = makeRoll("roll", {"a.tif", "b.tif", "c.tif"});
    auto full = std::make_shared<std::atomic<bool>>(false);
    auto vm = open(root, roll, [roll, full](const fs::path& file, std::string_view bytes) {
        if (*full && file.string().starts_with(roll.string())) return std::make_error_code(std::errc::no_space_on_device);
        return writeFileAtomically(file, bytes);
    });
    const auto select = [&](const char* title) { vm->selectPhoto(idOfTitle(*vm, title)); };
    // Every save on disk and told, and what that told brought about too.
    const auto settleSaves = [&] {
        for (int round = 0; round < 2; ++round) {
            sessionStore->flush();
            if (!idle(*vm)) return false;
        }
        return true;
    };
    edit(*vm, 0.5);
    select("b.tif");
    edit(*vm, 0.25);
    ASSERT_TRUE(settleSaves());

    *full = true;
    const std::string notice =
        L10n::text("status.rollKeptAsideBecause", std::string("roll"), L10n::text("cause.noSpace")).str();
    select("a.tif");
    edit(*vm, 1.25);
    ASSERT_TRUE(waitFor([&] { return vm->statusMessage() == notice; }));
    // The notice rests under the news of a frame: it is back once another frame shows.
    vm->setRating(3);
    EXPECT_NE(vm->statusMessage(), notice);
    select("b.tif");
    EXPECT_EQ(vm->statusMessage(), notice);
    edit(*vm, 0.75);
    ASSERT_TRUE(settleSaves());
    const fs::path kept = *sessionStore->keptAsideFolder(roll);
    fs::last_write_time(kept / "frames" / "b.tif" / "recipe.json",
                        fs::file_time_type::clock::now() - std::chrono::minutes(1));
    // Meanwhile another program writes b's exposure and a's tint beside the scans.
    SessionStore::Options besideOnly;
    besideOnly.keptRollsDirectory = [root] { return root / "nothing kept"; };
    {
        SessionStore other(besideOnly);
        ASSERT_EQ(other.loadRecipe(roll / "b.tif")->exposure, 0.25);
        other.saveRecipe(EditParameters{.exposure = 2}, roll / "b.tif");
        other.saveRecipe(EditParameters{.exposure = 0.5, .tint = 20}, roll / "a.tif");
    }

    *full = false;
    select("c.tif");
    edit(*vm, 0.1);
    ASSERT_TRUE(settleSaves());
    EXPECT_EQ(told(notice), 2);
    EXPECT_FALSE(vm->status().notice());
    const auto conflicts = [&](const char* scan) {
        return conflictCopies(SessionStore::recipeURL(roll / scan).parent_path());
    };
    EXPECT_TRUE(conflicts("a.tif").empty());
    const std::vector<fs::path> copies = conflicts("b.tif");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(std::ifstream(copies[0]))["exposure"], 0.75);
    const std::string home =
        L10n::text("status.keptEditsHome", std::string("roll"), 2,
                   L10n::text("status.homeTakenIn", L10n::tr("status.quotedName", std::string("a.tif")) + ", " +
                                                        L10n::tr("status.quotedName", std::string("b.tif"))),
                   L10n::text("status.homeCopies",
                              L10n::tr("status.copyOfFrame", copies[0].filename().string(), std::string("b.tif"))))
            .str();
    EXPECT_EQ(vm->statusMessage(), home);
    EXPECT_EQ(told(home), 1);
    EXPECT_EQ(told(L10n::tr("status.rollWrittenAgain", std::string("roll"))), 0);
    EXPECT_EQ(told(L10n::tr("status.changesTakenIn", std::string("b.tif"))), 0);
    EXPECT_NE(vm->status().detail().str().find(copies[0].string()), std::string::npos);
    // It stands after the homecoming, until the next action.
    ASSERT_TRUE(settleSaves());
    EXPECT_EQ(vm->statusMessage(), home);
    SessionStore beside(besideOnly);
    EXPECT_EQ(beside.loadRecipe(roll / "a.tif")->exposure, 1.25);
    EXPECT_EQ(beside.loadRecipe(roll / "a.tif")->tint, 20);
    EXPECT_EQ(vm->inMemoryRecipes().at(idOfTitle(*vm, "a.tif")).tint, 20);
    EXPECT_EQ(beside.loadRecipe(roll / "b.tif")->exposure, 2);
    EXPECT_EQ(vm->inMemoryRecipes().at(idOfTitle(*vm, "b.tif")).exposure, 2);  // what an export of it takes
    EXPECT_FALSE(fs::exists(kept));
    // From now on the line rests at "Ready" again.
    vm->setRating(2);
    select("a.tif");
    EXPECT_EQ(vm->statusMessage(), L10n::tr("status.ready"));
}

// Kept aside on a full disk while another program wrote the same frames beside
// the scans, then room again and a rating lands: what comes home is what the
// frames hold at once, the one on screen and the other (which an export takes),
// whether the other program's newer field stands over this one's or the two
// changed different fields; and it is told.
TEST_F(ReadOnlyRollTest, KeptEditsComingHomeMidSessionAreHeldAsTheirFilesHoldThem) {
    const fs::path root = dir.path().toStdString();
    SessionStore::Options besideOnly;
    besideOnly.keptRollsDirectory = [root] { return root / "nothing kept"; };
    for (const bool sameField : {true, false}) {
        SCOPED_TRACE(sameField ? "the same field" : "another field");
        const fs::path roll = makeRoll(sameField ? "same" : "other", {"a.tif", "b.tif"});
        auto full = std::make_shared<std::atomic<bool>>(true);
        statuses.clear();
        auto vm = open(root, roll, [roll, full](const fs::path& file, std::string_view bytes) {
            if (*full && file.string().starts_with(roll.string()))
                return std::make_error_code(std::errc::no_space_on_device);
            return writeFileAtomically(file, bytes);
        });
        const Uuid a = idOfTitle(*vm, "a.tif"), b = idOfTitle(*vm, "b.tif");
        const auto settleSaves = [&] {
            for (int round = 0; round < 3; ++round) {
                sessionStore->flush();
                if (!idle(*vm)) return false;
            }
            return true;
        };
        vm->selectPhoto(b);
        edit(*vm, 0.69);
        vm->selectPhoto(a);
        edit(*vm, -1.08);
        ASSERT_TRUE(settleSaves());
        ASSERT_TRUE(sessionStore->keptAsideFolder(roll));
        const fs::path kept = *sessionStore->keptAsideFolder(roll);
        EditParameters theirs;
        if (sameField) theirs.exposure = -0.9;
        else theirs.contrast = 1.3;
        {
            SessionStore other(besideOnly);
            for (const char* scan : {"a.tif", "b.tif"}) {
                fs::last_write_time(kept / "frames" / scan / "recipe.json",
                                    fs::file_time_type::clock::now() - std::chrono::minutes(1));
                other.saveRecipe(theirs, roll / scan);
            }
        }

        *full = false;
        vm->setRating(3);
        ASSERT_TRUE(settleSaves());
        ASSERT_FALSE(sessionStore->keptAsideFolder(roll));
        SessionStore beside(besideOnly);
        const EditParameters fileOfA = *beside.loadRecipe(roll / "a.tif");
        const EditParameters fileOfB = *beside.loadRecipe(roll / "b.tif");
        EXPECT_EQ(fileOfA.exposure, sameField ? -0.9 : -1.08);
        EXPECT_EQ(fileOfA.contrast, sameField ? 1.0 : 1.3);
        EXPECT_EQ(fileOfB.exposure, sameField ? -0.9 : 0.69);
        EXPECT_TRUE(vm->parameters().sameContent(fileOfA));
        EXPECT_TRUE(vm->inMemoryRecipes().at(a).sameContent(fileOfA));
        EXPECT_TRUE(vm->inMemoryRecipes().at(b).sameContent(fileOfB));
        EXPECT_EQ(told(L10n::tr("status.changesTakenIn", std::string("a.tif"))), 0);  // the homecoming tells it
        EXPECT_NE(vm->statusMessage().find(L10n::tr("status.quotedName", std::string("a.tif"))), std::string::npos);
        EXPECT_EQ(conflictCopies(SessionStore::recipeURL(roll / "a.tif").parent_path()).size(), sameField ? 1u : 0u);
        // Shown again, the frame reads the same.
        vm->selectPhoto(b);
        EXPECT_TRUE(vm->parameters().sameContent(fileOfB));
    }
}

// A roll whose folder goes away while it is open (a card pulled, the folder
// deleted, or renamed): the next edit keeps every earlier field, nothing is
// written where the folder was, no other program is blamed, and once the folder
// is back a later save brings home the recipe, the snapshot and the rating.
TEST_F(ReadOnlyRollTest, ARollWhoseFolderGoesAwayKeepsItsEditsUntilItIsBack) {
    const fs::path root = dir.path().toStdString();
    SessionStore::Options besideOnly;
    besideOnly.keptRollsDirectory = [root] { return root / "nothing kept"; };
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "renamed away" : "removed");
        const fs::path roll = makeRoll(renamed ? "renamed" : "removed", {"a.tif", "b.tif"});
        const fs::path away = root / (roll.filename().string() + " elsewhere");
        statuses.clear();
        auto vm = open(root, roll);
        const auto change = [&](const std::function<void(EditParameters&)>& field) {
            EditParameters recipe = vm->parameters();
            field(recipe);
            vm->setParameters(recipe);
            vm->requestRender(RenderQuality::final);
        };
        const auto settleSaves = [&] {
            for (int round = 0; round < 3; ++round) {
                sessionStore->flush();
                if (!idle(*vm)) return false;
            }
            return true;
        };
        change([](EditParameters& recipe) {
            recipe.exposure = 0.84;
            recipe.contrast = 1.34;
        });
        vm->setRating(2);
        vm->saveSnapshot("Warm");
        ASSERT_TRUE(settleSaves());

        if (renamed) {
            fs::rename(roll, away);
        } else {
            fs::copy(roll, away, fs::copy_options::recursive);
            fs::remove_all(roll);
        }
        change([](EditParameters& recipe) { recipe.shadows = 0.3; });
        vm->setRating(4);
        vm->saveSnapshot("Cool");
        ASSERT_TRUE(settleSaves());
        EXPECT_EQ(vm->parameters().exposure, 0.84);
        EXPECT_EQ(vm->parameters().contrast, 1.34);
        EXPECT_EQ(vm->parameters().shadows, 0.3);
        EXPECT_FALSE(fs::exists(roll));
        EXPECT_EQ(told(L10n::tr("status.changesTakenIn", std::string("a.tif"))), 0);
        ASSERT_TRUE(vm->status().notice());
        EXPECT_EQ(vm->status().notice()->str(), L10n::tr("status.rollUnreachable", roll.filename().string()));
        EXPECT_FALSE(vm->hasUnsavedEdits());

        // Meanwhile another program tints a where the folder is now (a newer file than the one kept).
        {
            SessionStore other(besideOnly);
            EditParameters theirs = *other.loadRecipe(away / "a.tif");
            theirs.tint = 15;
            other.saveRecipe(theirs, away / "a.tif");
        }
        fs::rename(away, roll);
        change([](EditParameters& recipe) { recipe.vibrance = 0.25; });
        ASSERT_TRUE(settleSaves());
        EXPECT_FALSE(vm->status().notice());
        SessionStore beside(besideOnly);
        const EditParameters stored = *beside.loadRecipe(roll / "a.tif");
        EXPECT_EQ(stored.exposure, 0.84);
        EXPECT_EQ(stored.contrast, 1.34);
        EXPECT_EQ(stored.shadows, 0.3);
        EXPECT_EQ(stored.vibrance, 0.25);
        EXPECT_EQ(stored.tint, 15);
        EXPECT_EQ(vm->parameters().tint, 15);
        EXPECT_NE(vm->statusMessage().find(L10n::tr("status.quotedName", std::string("a.tif"))), std::string::npos);
        EXPECT_EQ(beside.loadSnapshots(roll / "a.tif").size(), 2u);
        EXPECT_EQ(beside.loadCullingDatabase(roll)->records.begin()->second.rating, 4);
        EXPECT_TRUE(conflictCopies(roll).empty());
        EXPECT_FALSE(sessionStore->keptAsideFolder(roll));
    }
}

}  // namespace
}  // namespace vantrel::testing
