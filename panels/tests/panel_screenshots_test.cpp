// Screenshots of the panels as the main screen places them, over a project
// with values of its own, into the build's screenshots folder; each must
// have its place's size and more than one colour.
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/EffectModel.h"
#include "model/ModelManager.h"
#include "model/SectionModel.h"
#include "model/TrackModel.h"
#include "panels/EffectConnectView.h"
#include "panels/MixerView.h"
#include "panels/PartEditView.h"
#include "panels/RecView.h"
#include "panels/SectionEditChordView.h"
#include "support/PanelTestSupport.h"

namespace nw::panels {
namespace {

// Renders panels filled with project values to PNG files and applies coarse checks to each
// picture: exact size, enough different colours and a successful write. Each test prepares the
// model, places and updates a panel, then hands it to save(), so whatever a picture should show
// has to be set before that call. The pictures are not compared with references.
std::size_t colourCount(const QImage& image) {
    std::set<QRgb> colours;
    // Every third pixel in both directions is enough to tell a drawn panel from a flat one: 730 x
    // 580 needs 244 x 194 = 47336 lookups instead of 423400.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    return colours.size();
}

void save(QWidget& w, const std::string& name, QSize size) {
    const QImage shot = w.grab().toImage();
    // A grabbed image is measured in device pixels, so this equals the widget's size only at a
    // pixel ratio of 1.
    EXPECT_EQ(shot.size(), size) << name;
    // At least nine colours among the sampled pixels. All three checks are EXPECTs, so a picture
    // that fails here is still written and can be looked at.
    EXPECT_GT(colourCount(shot), 8u) << name << " is nearly flat";
    EXPECT_TRUE(shot.save(QString::fromStdString(app::testing::screenshotPath(name).string()))) << name;
}

class PanelScreenshotsTest : public testing::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        testing::giveProjectValues();
    }
};

TEST_F(PanelScreenshotsTest, PartEditMixerRecordingAndSectionPanels) {
    auto& models = model::ModelManager::sharedManager();
    PartEditView part(false);
    part.setGeometry(282, 62, 730, 580);
    // The panel gets its part before update(), which then has values to show.
    part.setTrackModel(models.trackModelAtIndex(2));
    part.update();
    save(part, "panels-partedit.png", {730, 580});

    MixerView mixer;
    mixer.setGeometry(293, 66, 712, 576);
    mixer.update();
    save(mixer, "panels-mixer.png", {712, 576});

    RecView rec;
    rec.update();
    rec.updateModulationWithValue(90);
    // Low seven bits first: 0x60 x 128 + 0 = 12288, which is 4096 above the centre of 8192, half
    // of the way up.
    rec.updatePitchBendWithLsbMsb(0, 0x60);
    rec.updateWithRecState(3);
    // No geometry is set for this panel, so the expected size also checks that it takes the
    // tablet's full screen itself.
    save(rec, "panels-rec.png", {1024, 768});

    models.appModel().setCrSection(0);
    SectionEditChordView section;
    section.setGeometry(282, 62, 730, 695);
    section.embedChordFlowView();
    section.update();
    save(section, "panels-sectionchord.png", {730, 695});

    EffectConnectView effects;
    effects.setGeometry(282, 62, 730, 695);
    effects.update();
    save(effects, "panels-effects.png", {730, 695});
}

TEST_F(PanelScreenshotsTest, TheMixerAtItsPlaceOnTabletAndPhone) {
    struct Shot {
        model::DeviceClass device;
        QRect place;
        const char* file;
    };
    const Shot shots[] = {{model::DeviceClass::Tablet, {293, 66, 712, 576}, "mixer-tablet.png"},
                          {model::DeviceClass::Phone, {163, 44, 400, 196}, "mixer-phone.png"}};
    for (const Shot& shot : shots) {
        // The class has to be in force before the mixer is built for this place.
        model::setDeviceClass(shot.device);
        MixerView mixer;
        mixer.setGeometry(shot.place);
        mixer.update();
        mixer.show();
        save(mixer, shot.file, shot.place.size());
    }
    // The loop ends on Phone, and the test above relies on tablet sizes without setting a class.
    model::setDeviceClass(model::DeviceClass::Tablet);
}

}  // namespace
}  // namespace nw::panels
