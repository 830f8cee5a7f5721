// The window's own parts on a view model over fake services: canvas branches,
// top bar, sidebar and recipe list, inspector resets, shortcuts and drops.
#include <QAbstractFileIconProvider>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMimeDatabase>
#include <QTreeView>
#include <QTimer>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <set>

#include "WindowTestSupport.h"
#include "app/CanvasArea.h"
#include "app/AdjustmentsColumn.h"
#include "views/kit/ProSlider.h"
#include "app/RecipeList.h"
#include "app/Shortcuts.h"
#include "app/Sidebar.h"
#include "app/TopBar.h"
#include "app/WindowFileDialogs.h"
#include "views/masks/MaskControlBar.h"
#include "views/retouch/SpotHealingControlBar.h"
#include "views/crop/CropControlBar.h"
#include "views/workflow/SnapshotListView.h"
#include "viewmodel/FileDialogs.h"
#include "services/L10n.h"

namespace vantrel::testing {
namespace {

// Adds to WindowTest what the keyboard tests need: a way to bring the window to the front, and a
// lookup of the sample roll's frame identifiers by position.
class ShellPartsTest : public WindowTest {
protected:
    // QTest key clicks reach the window's shortcuts only while it is the active window, so tests
    // that press keys call this first, and again whenever the platform drops activation.
    void showActive() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The position is cast to std::size_t and not checked against the roll's length; the tests
    // stay within 0 and 1 of the three sample frames counted by "Select All (3)".
    const Uuid& frame(int i) { return DarkroomViewModel::sampleRollPhotoIDs()[std::size_t(i)]; }
};

// branchFor takes the crop, retouch and mask flags in that order. The four calls show a fixed
// priority: crop before retouch before mask before viewing, whatever the lower flags hold.
TEST_F(ShellPartsTest, CropWinsOverRetouchAndRetouchOverMask) {
    using Branch = CanvasArea::Branch;
    EXPECT_EQ(CanvasArea::branchFor(true, true, true), Branch::crop);
    EXPECT_EQ(CanvasArea::branchFor(false, true, true), Branch::retouch);
    EXPECT_EQ(CanvasArea::branchFor(false, false, true), Branch::mask);
    EXPECT_EQ(CanvasArea::branchFor(false, false, false), Branch::viewing);

    // The fixture turns on no tool mode, so the canvas starts in the viewing branch.
    CanvasArea* canvas = window->canvasAreaView();
    EXPECT_EQ(canvas->branch(), Branch::viewing);
    // The flags set directly stay on together; the canvas shows the first.
    vm().setIsMaskMode(true);
    // Each mode change is followed by settle() before the branch is read, so the canvas has had
    // its turn to react to the view model.
    settle();
    EXPECT_EQ(canvas->branch(), Branch::mask);
    // Searching the branch view's children checks that the mask control bar was actually built,
    // not just that the enum changed.
    EXPECT_NE(canvas->branchView()->findChild<MaskControlBar*>(), nullptr);
    vm().setIsRetouchMode(true);
    settle();
    // Turning retouch on does not clear the mask flag, so both are on and the priority alone
    // decides what is shown.
    EXPECT_TRUE(vm().isMaskMode());
    EXPECT_EQ(canvas->branch(), Branch::retouch);
    EXPECT_NE(canvas->branchView()->findChild<SpotHealingControlBar*>(), nullptr);
    vm().setIsCroppingMode(true);
    settle();
    EXPECT_EQ(canvas->branch(), Branch::crop);
    EXPECT_NE(canvas->branchView()->findChild<CropControlBar*>(), nullptr);
    vm().setIsRetouchMode(false);  // beneath the crop tool: nothing changes on screen
    settle();
    EXPECT_EQ(canvas->branch(), Branch::crop);
    vm().setIsCroppingMode(false);  // the mask tool waited beneath
    settle();
    EXPECT_EQ(canvas->branch(), Branch::mask);
    vm().setIsMaskMode(false);
    settle();
    EXPECT_EQ(canvas->branch(), Branch::viewing);

    // No frame: every tool gets 2400 x 1600; the comparison reads BEFORE / AFTER.
    EXPECT_EQ(canvas->referenceLabel(), "BEFORE");
    EXPECT_EQ(canvas->targetLabel(), "AFTER");
    vm().setSelectedPhotoID(std::nullopt);
    EXPECT_EQ(canvas->imageSize(), QSize(2400, 1600));
}

TEST_F(ShellPartsTest, ExportButtonFollowsTheRollAndTheCheckedFrames) {
    TopBar* bar = window->topBar();
    Sidebar* sidebar = window->sidebarView();
    // With a frame selected and nothing checked, the top bar offers a single-photo export and the
    // sidebar's batch and clear buttons stay hidden.
    EXPECT_TRUE(bar->exportButton()->isEnabled());
    EXPECT_EQ(bar->exportButton()->text(), "Export Photo...");
    EXPECT_TRUE(sidebar->batchExportButton()->isHidden());
    EXPECT_TRUE(sidebar->clearSelectionButton()->isHidden());
    EXPECT_TRUE(sidebar->syncButton()->isEnabled());
    EXPECT_EQ(sidebar->selectAllButton()->text(), "Select All (3)");

    // Two checked frames switch the button to batch mode, and the count of 2 appears in the
    // button's text, its tooltip and the sidebar's batch button.
    vm().toggleChecked(frame(0));
    vm().toggleChecked(frame(1));
    settle();
    EXPECT_EQ(bar->exportButton()->text(), "Batch Export (2)...");
    EXPECT_EQ(bar->exportButton()->toolTip(), "Batch Export (2)...");
    EXPECT_FALSE(sidebar->batchExportButton()->isHidden());
    EXPECT_EQ(sidebar->batchExportButton()->text(), "Batch Export (2)...");
    EXPECT_FALSE(sidebar->clearSelectionButton()->isHidden());
    // While a batch export runs the button is disabled and its text shows completed over total,
    // here 1 of 2.
    vm().setIsBatchExporting(true);
    vm().setBatchExportTotalCount(2);
    vm().setBatchExportCompletedCount(1);
    settle();
    EXPECT_FALSE(bar->exportButton()->isEnabled());
    EXPECT_EQ(bar->exportButton()->text(), "Exporting... (1/2)...");
    // Turned off again so the empty-roll checks below start from an idle export state.
    vm().setIsBatchExporting(false);

    // No roll: nothing to export, nothing to select or sync.
    vm().setCheckedPhotoIDs({});
    vm().setSelectedPhotoID(std::nullopt);
    vm().setPhotos({});
    settle();
    EXPECT_FALSE(bar->exportButton()->isEnabled());
    // With nothing checked, the tooltip falls back to the single-photo text even though the button
    // is disabled.
    EXPECT_EQ(bar->exportButton()->toolTip(), "Export Photo...");
    EXPECT_FALSE(sidebar->syncButton()->isEnabled());
    EXPECT_FALSE(sidebar->selectAllButton()->isEnabled());
    EXPECT_FALSE(sidebar->invertButton()->isEnabled());
    EXPECT_EQ(sidebar->selectAllButton()->text(), "Select All (0)");
    // No roll means the sidebar builds no metadata matrix at all, so the pointer is null.
    EXPECT_EQ(sidebar->metadataMatrix(), nullptr);
}

TEST_F(ShellPartsTest, ModeButtonsShowTheirStates) {
    TopBar* bar = window->topBar();
    // The zoom button counts as active only past a tolerance above 1: 1.05 still reads "100%
    // View", while 1.06 switches the text to the view model's zoom label.
    vm().setZoomScale(1.05);
    settle();
    EXPECT_FALSE(TopBar::isActive(bar->zoomButton()));
    EXPECT_EQ(bar->zoomButton()->text(), "100% View");
    vm().setZoomScale(1.06);
    settle();
    EXPECT_TRUE(TopBar::isActive(bar->zoomButton()));
    EXPECT_EQ(bar->zoomButton()->text().toStdString(), vm().zoomLabel());

    bar->cropButton()->click();  // through toggleCropMode()
    settle();
    EXPECT_TRUE(vm().isCroppingMode());
    EXPECT_TRUE(TopBar::isActive(bar->cropButton()));
    // While cropping, the crop button reads "Done", and the retouch button stays inactive with its
    // plain tooltip.
    EXPECT_EQ(bar->cropButton()->text(), "Done");
    EXPECT_FALSE(TopBar::isActive(bar->retouchButton()));
    EXPECT_EQ(bar->retouchButton()->toolTip(), "Spot Healing");

    // The starting value comes from the fixture, so the click is checked as a flip of that value
    // rather than against a fixed one.
    const bool info = vm().isInfoMatrixVisible();
    bar->infoButton()->click();
    EXPECT_NE(vm().isInfoMatrixVisible(), info);
}

// A frame's news ends with it: moving on by key, the status line no longer
// speaks of the frame left. What concerns the roll (a copied recipe) stays.
TEST_F(ShellPartsTest, AFramesMessagesEndWhenAnotherFrameIsSelected) {
    showActive();
    // Settles before reading, so the label reflects the last key press and not a message still
    // queued.
    const auto statusLine = [&] {
        settle();
        return window->findChild<QLabel*>("statusLine")->text();
    };
    // A snapshot must exist for the snapshots tab to list a row with a compare button.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(vm().snapshots().size(), 1u);
    Sidebar* sidebar = window->sidebarView();
    sidebar->setTab(Sidebar::Tab::snapshots);
    settle();
    showActive();  // the offscreen platform lets the window go inactive when the tab's list is built
    QTest::mouseClick(sidebar->snapshotList()->rows().at(0)->compareButton(), Qt::LeftButton);
    EXPECT_TRUE(statusLine().startsWith("A/B compare active"));
    // The right bracket moves the selection on from frame(0) to frame(1); the compare message
    // belonged to frame(0) and is replaced by "Ready".
    QTest::keyClick(window.get(), Qt::Key_BracketRight);
    ASSERT_EQ(vm().selectedPhotoID(), frame(1));
    EXPECT_EQ(statusLine(), "Ready");

    // The digit key rates the selected frame, and the status line reports the rating it set.
    QTest::keyClick(window.get(), Qt::Key_3);
    EXPECT_TRUE(statusLine().contains(QStringLiteral("3")));
    QTest::keyClick(window.get(), Qt::Key_BracketLeft);
    EXPECT_EQ(statusLine(), "Ready");

    // Copying the recipe is news about the roll, so the same text must survive the move to the
    // next frame.
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = statusLine();
    QTest::keyClick(window.get(), Qt::Key_BracketRight);
    EXPECT_EQ(statusLine(), copied);
}

TEST_F(ShellPartsTest, LabelKeysToggleAndTextFieldsKeepTheirDigits) {
    showActive();
    // The 6 key toggles red: a first press sets it, a second press on a red frame clears it.
    QTest::keyClick(window.get(), Qt::Key_6);
    EXPECT_EQ(vm().selectedCullingRecord().colorLabel, ColorLabel::red);
    QTest::keyClick(window.get(), Qt::Key_6);
    EXPECT_EQ(vm().selectedCullingRecord().colorLabel, ColorLabel::none);
    // Pressing 9 in between makes the following 6 set red again, so 6 clears the label only when
    // red is already set.
    QTest::keyClick(window.get(), Qt::Key_9);
    QTest::keyClick(window.get(), Qt::Key_6);
    EXPECT_EQ(vm().selectedCullingRecord().colorLabel, ColorLabel::red);
    QTest::keyClick(window.get(), Qt::Key_3);
    EXPECT_EQ(vm().selectedCullingRecord().rating, 3);
    // P picks the frame and U puts it back to unflagged.
    QTest::keyClick(window.get(), Qt::Key_P);
    EXPECT_EQ(vm().selectedCullingRecord().pickStatus, PickStatus::picked);
    QTest::keyClick(window.get(), Qt::Key_U);
    EXPECT_EQ(vm().selectedCullingRecord().pickStatus, PickStatus::unflagged);

    // Ctrl+Shift+S saves a numbered snapshot without a dialog.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(vm().snapshots().size(), 1u);
    EXPECT_EQ(vm().snapshots()[0].name, "Snapshot 1");
    // nextSnapshotName counts from the snapshots already saved: one exists, so the next proposal
    // is number 2.
    EXPECT_EQ(nextSnapshotName(vm()), "Snapshot 2");

    Sidebar* sidebar = window->sidebarView();
    sidebar->setTab(Sidebar::Tab::snapshots);
    // The list's save button opens an inline name field instead of saving at once; it must exist
    // before typing.
    QTest::mouseClick(sidebar->snapshotList()->saveButton(), Qt::LeftButton);
    QLineEdit* name = sidebar->snapshotList()->createNameField();
    ASSERT_NE(name, nullptr);
    name->clear();
    // The typed digits and letter stay in the field, and the rating, label and pick checked below
    // keep their earlier values, so shortcuts do not fire while the field has focus.
    QTest::keyClicks(name, "5 9x");
    EXPECT_EQ(name->text(), "5 9x");
    EXPECT_EQ(vm().selectedCullingRecord().rating, 3);
    EXPECT_EQ(vm().selectedCullingRecord().colorLabel, ColorLabel::red);
    EXPECT_EQ(vm().selectedCullingRecord().pickStatus, PickStatus::unflagged);
    // Return saves a second snapshot under exactly the typed text.
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(vm().snapshots().size(), 2u);
    EXPECT_EQ(vm().snapshots()[1].name, "5 9x");

    // c goes through toggleCropMode() like the button.
    window->setFocus();
    QTest::keyClick(window.get(), Qt::Key_C);
    EXPECT_TRUE(vm().isCroppingMode());
    QTest::keyClick(window.get(), Qt::Key_C);
    EXPECT_FALSE(vm().isCroppingMode());
}

TEST_F(ShellPartsTest, DroppedRecipeFilesAreImportedOthersIgnored) {
    // Two recipes are saved, written to disk and then deleted, so only an import from the drop can
    // bring them back.
    vm().saveCustomPreset("First", "", false);
    vm().saveCustomPreset("Second", "", false);
    ASSERT_EQ(vm().customPresets().size(), 2u);
    const FilmPreset first = vm().customPresets()[0], second = vm().customPresets()[1];
    const std::filesystem::path folder = dir.filePath("drop").toStdString();
    std::filesystem::create_directories(folder);
    // The three files differ only in name: an upper-case recipe extension, a .json file and a .txt
    // copy with the same content as the first. droppedRecipeFiles keeps two of the three, so files
    // are chosen by name, not by content.
    vm().exportRecipe(first.id, folder / "X.VANTRELRECIPE");
    vm().exportRecipe(second.id, folder / "b.json");
    ASSERT_TRUE(std::filesystem::exists(folder / "X.VANTRELRECIPE"));
    std::filesystem::copy_file(folder / "X.VANTRELRECIPE", folder / "c.txt");
    vm().deleteCustomPreset(first);
    vm().deleteCustomPreset(second);
    ASSERT_TRUE(vm().customPresets().empty());

    QList<QUrl> urls;
    for (const char* name : {"X.VANTRELRECIPE", "c.txt", "b.json"})
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString((folder / name).string())));
    EXPECT_EQ(droppedRecipeFiles(urls).size(), 2u);
    QMimeData data;
    data.setUrls(urls);
    // The drop goes to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->sidebar(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->sidebar(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Imports run after the drop returns, so the test waits up to 2000 ms for both recipes to
    // appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm().customPresets().size() == 2; }, 2000));
    QCoreApplication::sendPostedEvents();  // every import the drop queued has had its turn
    // Still two once every posted event has run: the .txt file added no third recipe.
    EXPECT_EQ(vm().customPresets().size(), 2u);
}

class CancellingDialogs final : public FileDialogs {
public:
    std::optional<std::filesystem::path> chooseFolder(const std::string&, const std::filesystem::path&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> chooseSaveLocation(const std::string& title, const std::filesystem::path&,
                                                            const std::string& proposed) override {
        titles.push_back(title);
        names.push_back(proposed);
        return answer;
    }
    std::optional<std::filesystem::path> answer;
    std::vector<std::string> titles, names;
};

TEST_F(ShellPartsTest, RecipeListShowsTheActiveRecipeAndExportsFiles) {
    auto dialogs = std::make_shared<CancellingDialogs>();
    vm().setActivePresetID("neutral");
    // Built on its own, outside the window, from the view model, the recording dialogs and the
    // view model's panel folders.
    RecipeList list(vm(), dialogs, vm().panelFolders());
    // No custom recipe exists yet, so the list shows its placeholder label.
    EXPECT_NE(list.findChild<QLabel*>("noCustomRecipes"), nullptr);
    QWidget* neutral = list.findChild<QWidget*>("classic_neutral");
    ASSERT_NE(neutral, nullptr);
    EXPECT_TRUE(neutral->property("active").toBool());
    EXPECT_NE(neutral->findChild<QLabel*>("activeMark"), nullptr);

    vm().saveCustomPreset("Night/Day", "", false);
    const FilmPreset preset = vm().customPresets().at(0);
    // The active recipe is cleared so that the click below is what makes the new recipe active.
    vm().setActivePresetID(std::nullopt);
    list.refresh();
    QWidget* clicked = list.findChild<QWidget*>(QString::fromStdString("custom_" + preset.id));
    ASSERT_NE(clicked, nullptr);
    QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(20, 10));  // applies the recipe
    EXPECT_EQ(vm().activePresetID(), preset.id);
    list.refresh();
    // After a refresh with one custom recipe, the placeholder is gone and the clicked row is the
    // only active one.
    EXPECT_EQ(list.findChild<QLabel*>("noCustomRecipes"), nullptr);
    QWidget* row = list.findChild<QWidget*>(QString::fromStdString("custom_" + preset.id));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->property("active").toBool());
    EXPECT_FALSE(list.findChild<QWidget*>("classic_neutral")->property("active").toBool());

    // The menu: apply, export, reveal, a divider, delete.
    QMenu* menu = list.contextMenuFor(preset, &list);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[1]->text(), "Export Recipe File (.vantrelrecipe)...");

    // Cancelling writes nothing; a "/" in the name cannot leave the folder.
    const std::string status = vm().statusMessage();
    // answer is still empty, so the dialog cancels: one name is recorded, and the status line is
    // left unchanged.
    actions[1]->trigger();
    ASSERT_EQ(dialogs->names.size(), 1u);
    // The "/" in "Night/Day" becomes "-" in the proposed file name, and the lower-case recipe
    // extension is appended.
    EXPECT_EQ(dialogs->names[0], "Night-Day.vantrelrecipe");
    EXPECT_EQ(dialogs->titles[0], "Export Film Recipe");
    EXPECT_EQ(vm().statusMessage(), status);
    dialogs->answer = std::filesystem::path(dir.filePath("out.vantrelrecipe").toStdString());
    // Called directly now that answer holds a path, so the file is written there.
    list.exportRecipeFile(preset);
    EXPECT_TRUE(std::filesystem::exists(*dialogs->answer));

    // The recipe's file changed on disk (the same name): once the list is read
    // again, its row applies the settings stored now.
    FilmPreset stored = vm().customPresets().at(0);
    stored.parameters.exposure = 1.25;
    CustomPresetStore outside({[this] { return std::filesystem::path(dir.filePath("presets").toStdString()); }, {}});
    outside.exportPreset(stored, *stored.file);
    outside.exportPreset(stored, *dialogs->answer);
    vm().importRecipe(*dialogs->answer);  // the same recipe: nothing changes, the list is read again
    ASSERT_EQ(vm().customPresets().size(), 1u);
    list.refresh();
    QTest::mouseClick(list.findChild<QWidget*>(QString::fromStdString("custom_" + preset.id)), Qt::LeftButton, {},
                      QPoint(20, 10));
    // The click applies the settings re-read from disk, so the exposure is now 1.25.
    EXPECT_EQ(vm().parameters().exposure, 1.25);

    // Copied in the folder: two rows of one identifier, each deleting its own file.
    std::filesystem::copy_file(*stored.file, stored.file->parent_path() / "copy.json");
    vm().importRecipe(*dialogs->answer);
    ASSERT_EQ(vm().customPresets().size(), 2u);
    list.refresh();
    const QList<QWidget*> rows = list.findChildren<QWidget*>(QString::fromStdString("custom_" + preset.id));
    ASSERT_EQ(rows.size(), 2);
    rows[1]->findChild<QPushButton*>("delete")->click();  // the copy's row, listed after the original
    EXPECT_FALSE(std::filesystem::exists(stored.file->parent_path() / "copy.json"));
    // Deleting the copy's row removes only copy.json; the original file stays.
    EXPECT_TRUE(std::filesystem::exists(*stored.file));
    EXPECT_EQ(vm().statusMessage(), "Deleted recipe");

    // A row whose file is already gone goes, and the status line says so.
    std::filesystem::remove(*stored.file);
    // The delete action from the menu built earlier still targets the same recipe; with its file
    // already removed, the row goes anyway and the status message names it.
    actions[4]->trigger();
    EXPECT_TRUE(vm().customPresets().empty());
    EXPECT_EQ(vm().statusMessage(), "Recipe 「Night/Day」 was already gone from the recipes folder");
}

TEST_F(ShellPartsTest, SectionResetsFollowTheirChangeTests) {
    AdjustmentsColumn* inspector = window->inspectorView();
    // With the fixture's starting parameters, no section shows a reset.
    EXPECT_TRUE(inspector->visibleResets().empty());
    // One slider for each of the recipe's rows that sits in a section, and the straightening.
    const auto inSection = std::ranges::count_if(ParameterTable<EditParameters>::rows,
                                                 [](const auto& row) { return row.group != ParameterGroup::none; });
    EXPECT_EQ(inspector->sliders().size(), std::size_t(inSection) + 1);

    EditParameters p = vm().parameters();
    // These values still count as unchanged: no reset appears for them. Moving temperature by one
    // more, to 6501.5, makes only the colour section's reset appear.
    p.temperature = 6500.5;
    p.sharpening = -0.5;
    p.noiseReduction = -0.1;
    vm().setParameters(p);
    settle();
    EXPECT_TRUE(inspector->visibleResets().empty());
    p.temperature = 6501.5;
    vm().setParameters(p);
    settle();
    ASSERT_EQ(inspector->visibleResets().size(), 1u);
    // The names are C strings, so they are compared by content with STREQ.
    EXPECT_STREQ(inspector->visibleResets()[0], "inspector.color");

    // The tone reset leaves brightness alone and saves at once.
    p.exposure = 1;
    p.brightness = 0.3;
    // Exposure, brightness and a quarter turn of the crop, with the colour change kept, give three
    // visible resets.
    p.crop.quarterTurns = 1;
    vm().setParameters(p);
    settle();
    EXPECT_EQ(inspector->visibleResets().size(), 3u);  // geometry, tone, colour
    // The write count is taken just before the click, so the reset's own save shows up as a later,
    // higher count.
    const int writes = store->writesFor(firstFrameKey());
    inspector->findChild<QPushButton*>("reset.inspector.tone")->click();
    EXPECT_EQ(vm().parameters().exposure, 0);
    EXPECT_EQ(vm().parameters().brightness, 0.3);
    EXPECT_GT(store->writesFor(firstFrameKey()), writes);
    inspector->findChild<QPushButton*>("reset.inspector.geometry")->click();
    // The geometry reset restores the whole crop, quarter turns included, to its default.
    EXPECT_EQ(vm().parameters().crop, CropParameters::defaultValue());
}

TEST_F(ShellPartsTest, InspectorSlidersAndResetsFollowTheParameterTable) {
    AdjustmentsColumn* inspector = window->inspectorView();
    std::set<ParameterGroup> groups;
    std::size_t shown = 1;  // the straightening, in the geometry section
    for (const auto& row : ParameterTable<EditParameters>::rows) {
        SCOPED_TRACE(row.label);
        // Rows without a section get no slider, so they are skipped and not counted.
        if (row.group == ParameterGroup::none) continue;
        groups.insert(row.group);
        ++shown;
        // Each slider is found by an object name equal to its row's label.
        auto* slider = inspector->findChild<ProSlider*>(QString::fromUtf8(row.label));
        ASSERT_NE(slider, nullptr);
        // The slider spans the row's range and resets to its neutral value.
        EditParameters p = vm().parameters();
        // Setting the value to the row's upper limit through the member pointer should fill the
        // slider (fraction 1); the lower limit should empty it (fraction 0).
        p.*row.member = row.upper;
        vm().setParameters(p);
        settle();
        EXPECT_DOUBLE_EQ(slider->fraction(), 1.0);
        p.*row.member = row.lower;
        vm().setParameters(p);
        settle();
        EXPECT_DOUBLE_EQ(slider->fraction(), 0.0);
        EXPECT_TRUE(slider->formattedValue(row.neutral).endsWith(QString::fromUtf8(row.unit)));
        // resetToDefault writes the row's neutral value back through the view model.
        slider->resetToDefault();
        EXPECT_EQ(vm().parameters().*row.member, row.neutral);
    }
    // The table's rows fall into four sections, which matches the four resets tested below.
    EXPECT_EQ(groups.size(), 4u);
    // The slider total equals the rows with a section plus the straightening counted at the start.
    EXPECT_EQ(inspector->sliders().size(), shown);

    // Each section's reset puts exactly its own rows back to neutral.
    const std::pair<ParameterGroup, const char*> sections[] = {{ParameterGroup::tone, "reset.inspector.tone"},
                                                               {ParameterGroup::color, "reset.inspector.color"},
                                                               {ParameterGroup::detail, "reset.inspector.detail"},
                                                               {ParameterGroup::vignette, "reset.inspector.vignette"}};
    for (const auto& [group, resetName] : sections) {
        // Every pass starts by moving all rows off neutral again, because the previous pass's
        // reset has just put one section back.
        EditParameters p = vm().parameters();
        for (const auto& row : ParameterTable<EditParameters>::rows)
            p.*row.member = row.lower + 0.25 * (row.upper - row.lower);
        vm().setParameters(p);
        settle();
        // With all rows off neutral, every section shows its reset: one per section found above.
        EXPECT_EQ(inspector->visibleResets().size(), groups.size());
        auto* reset = inspector->findChild<QPushButton*>(QString::fromUtf8(resetName));
        ASSERT_NE(reset, nullptr);
        reset->click();
        for (const auto& row : ParameterTable<EditParameters>::rows) {
            SCOPED_TRACE(row.label);
            // Rows of the reset section are back at neutral; every other row, ungrouped ones
            // included, keeps its quarter-range value.
            if (row.group == group)
                EXPECT_EQ(vm().parameters().*row.member, row.neutral);
            else
                EXPECT_EQ(vm().parameters().*row.member, p.*row.member);
        }
    }
}

TEST_F(ShellPartsTest, SliderDragMakesOnlyNonFinalRequests) {
    // Shown so the track has a real size that the press and move positions can be computed from.
    window->show();
    ProSlider* exposure = window->findChild<ProSlider*>("inspector.exposure");
    ASSERT_NE(exposure, nullptr);
    QWidget* track = exposure->track();
    const int writes = store->writesFor(firstFrameKey());
    // The press lands at the middle of the track, then moves to 60, 70 and 80 percent of its width
    // while the left button is held.
    const int y = track->height() / 2;
    QTest::mousePress(track, Qt::LeftButton, {}, QPoint(track->width() / 2, y));
    for (int x : {track->width() * 6 / 10, track->width() * 7 / 10, track->width() * 8 / 10}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), track->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(track, &move);
        // Each move during the drag leaves the view model not interacting.
        EXPECT_FALSE(vm().isInteracting());
    }
    QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(track->width() * 8 / 10, y));
    // Releasing at 80 percent of the track moves exposure above 0.5.
    EXPECT_GT(vm().parameters().exposure, 0.5);
    EXPECT_FALSE(vm().isInteracting());
    // Non-final: the save waits for its debounce instead of happening now.
    EXPECT_TRUE(vm().hasPendingSave());
    // The write count is unchanged: the drag's save is still pending.
    EXPECT_EQ(store->writesFor(firstFrameKey()), writes);
}

TEST_F(ShellPartsTest, FolderButtonAndLanguageMenuTexts) {
    auto* reveal = window->sidebarView()->findChild<QPushButton*>("revealRecipes");
    ASSERT_NE(reveal, nullptr);
    // The tooltip is the translated text for the localisation key the button uses.
    EXPECT_EQ(reveal->toolTip().toStdString(), L10n::tr("preset.revealInFinder"));
    QToolButton* language = window->topBar()->languageButton();
    const QList<QAction*> items = language->menu()->actions();
    ASSERT_EQ(items.size(), 9);  // follow, divider, seven languages
    int checked = 0;
    // Exactly one language item carries the currentChoice property, marking the current setting.
    for (QAction* item : items) checked += item->property("currentChoice").toBool() ? 1 : 0;
    EXPECT_EQ(checked, 1);
}

// The window's own save panel opens in the folder it is given and names the files there by
// their names alone: it reads no file's content, which on a file system that hangs would
// hold the window.
TEST_F(ShellPartsTest, TheSavePanelOpensWhereItIsToldAndReadsNoFile) {
    const QString folder = dir.filePath("prints");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A PNG by its content, by its name nothing.
    QFile sniffed(folder + "/picture");
    ASSERT_TRUE(sniffed.open(QIODevice::WriteOnly));
    sniffed.write(QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
    sniffed.close();
    WindowFileDialogs dialogs(window.get());
    QString openedIn, kind;
    // Runs once the save panel has shown and is processing events; it records where the panel
    // opened and how its icon provider names the file, then rejects the panel so
    // chooseSaveLocation returns nothing.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<QFileDialog*>(top); panel && panel->isVisible()) {
                openedIn = panel->directory().absolutePath();
                // The kind stays empty if the panel has no icon provider, which the check below
                // catches.
                if (panel->iconProvider()) kind = panel->iconProvider()->type(QFileInfo(folder + "/picture"));
                panel->reject();
            }
    });
    EXPECT_EQ(dialogs.chooseSaveLocation("Export", folder.toStdString(), "a_Developed.jpg"), std::nullopt);
    EXPECT_EQ(openedIn, QDir(folder).absolutePath());
    EXPECT_FALSE(kind.isEmpty());
    EXPECT_NE(kind, QAbstractFileIconProvider().type(QFileInfo(folder + "/picture")));  // which reads it
}

// German chosen from the language menu: a file panel opened afterwards writes its dates, sizes
// and kinds of files in German, as it does its labels, and its size column holds its sizes.
TEST_F(ShellPartsTest, AFilePanelWritesDatesSizesAndKindsInTheChosenLanguage) {
    const QString folder = dir.filePath("prints");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile scan(folder + "/scan.jpg");
    ASSERT_TRUE(scan.open(QIODevice::ReadWrite));
    // 1536 × 1024 + 300 = 1,573,164 bytes, or 1.5003 MiB, which is shown with two decimals and a
    // German decimal comma as "1,50 MiB".
    scan.write(QByteArray(1536 * 1024 + 300, 'x'));
    const QDateTime taken(QDate(2026, 12, 12), QTime(14, 2));
    // A fixed modification time makes the date column's text predictable.
    ASSERT_TRUE(scan.setFileTime(taken, QFileDevice::FileModificationTime));
    scan.close();
    const QList<QAction*> items = window->topBar()->languageButton()->menu()->actions();
    const auto german = std::find_if(items.begin(), items.end(), [](QAction* item) { return item->text() == "Deutsch"; });
    ASSERT_NE(german, items.end());
    (*german)->trigger();

    WindowFileDialogs dialogs(window.get());
    QString date, size, kind;
    int sizeRoom = 0, sizeNeeds = 0;
    // Repeats every 20 ms because Qt's file model reads the folder in the background; a single
    // early look might find no rows yet.
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* panel = qobject_cast<QFileDialog*>(top);
            auto* list = panel ? panel->findChild<QTreeView*>("treeView") : nullptr;
            if (!list || !panel->isVisible()) continue;
            // Listed once Qt's file model has read the folder.
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row) {
                if (list->model()->index(row, 0, root).data().toString() != "scan.jpg") continue;
                // Columns in the panel's list view: 1 holds the size, 2 the kind, and 3 the
                // modification date.
                date = list->model()->index(row, 3, root).data().toString();
                size = list->model()->index(row, 1, root).data().toString();
                kind = list->model()->index(row, 2, root).data().toString();
                // The size column's width is compared with the width of its text, to check the
                // size fits without being cut.
                sizeRoom = list->header()->sectionSize(1);
                sizeNeeds = list->fontMetrics().horizontalAdvance(size);
                saveWindowShot(*panel, "file-panel-de");
                panel->reject();
            }
        }
    });
    answering.start(20);
    EXPECT_EQ(dialogs.chooseSaveLocation("Export", folder.toStdString(), "scan_Developed.jpg"), std::nullopt);
    const QLocale germany(QLocale::German, QLocale::Germany);
    EXPECT_EQ(date, germany.toString(taken, QLocale::ShortFormat));  // 12.12.26 14:02
    EXPECT_EQ(date, "12.12.26 14:02");
    EXPECT_EQ(size, "1,50 MiB");
    EXPECT_LT(sizeNeeds, sizeRoom);
    // The kind shown is the MIME database's description of JPEG, which follows the chosen
    // language.
    EXPECT_EQ(kind, QMimeDatabase().mimeTypeForName("image/jpeg").comment());
    EXPECT_EQ(kind, "JPEG-Bild");
}

}  // namespace
}  // namespace vantrel::testing
