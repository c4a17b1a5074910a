// Every panel at its main-screen place's size on each device class: each
// control lies wholly inside the panel (a scrolling panel's content), no two controls overlap, every part
// of a control lies inside it, and every text fits its frame at a legible
// size. The phone's part panel, mixer and recording panel go to the
// screenshots folder.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <functional>
#include <memory>
#include <string>

#include "app/controls/gestures/ScrollView.h"
#include "app/controls/knobs/CustomButton.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/EffectModel.h"
#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "model/SectionModel.h"
#include "model/TrackModel.h"
#include "panels/EffectConnectView.h"
#include "panels/EffectVarChoRevView.h"
#include "panels/MixerView.h"
#include "panels/PartEditView.h"
#include "panels/PhraseEditChordView.h"
#include "panels/PhraseEditOtherView.h"
#include "panels/PhraseEditRemixView.h"
#include "panels/RecView.h"
#include "panels/SectionEditChordView.h"
#include "panels/SectionEditOtherView.h"
#include "support/PanelTestSupport.h"

namespace nw::panels {
namespace {

using model::DeviceClass;

// Below this a caption is no longer read at a glance.
constexpr int kSmallestTextPixels = 7;

std::string rectText(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

std::string nameOf(const QWidget* w) {
    std::string name = w->metaObject()->className();
    if (auto* label = qobject_cast<const QLabel*>(w)) name += " '" + label->text().toStdString() + "'";
    if (auto* button = dynamic_cast<const app::CustomButton*>(w)) name += " '" + button->text().toStdString() + "'";
    return name + " at " + rectText(w->geometry());
}

std::vector<QWidget*> shownChildren(const QWidget& parent) {
    std::vector<QWidget*> children;
    for (QObject* o : parent.children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // A frame drawn over the controls (the playing measure's) takes no
        // touches and is no control.
        if (w == nullptr || w->isHidden() || w->testAttribute(Qt::WA_TransparentForMouseEvents)) continue;
        children.push_back(w);
    }
    return children;
}

void expectTextFits(const QWidget& w, const QFont& font, const QString& text, const std::string& where) {
    if (text.isEmpty()) return;
    EXPECT_GE(QFontInfo(font).pixelSize(), kSmallestTextPixels) << where << ": " << nameOf(&w);
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(text), w.width()) << where << ": " << nameOf(&w);
}

// A label as it is drawn: a panel's text line in the font and text it draws.
void expectLabelFits(const QLabel& label, const std::string& where) {
    if (auto* text = dynamic_cast<const PanelText*>(&label)) {
        expectTextFits(label, text->drawnFont(), text->drawnText(), where);
        // Cut short only when even the smallest face is too wide.
        if (text->drawnText() != label.text()) {
            EXPECT_EQ(QFontInfo(text->drawnFont()).pixelSize(), std::min(8, QFontInfo(label.font()).pixelSize()))
                << where << ": " << nameOf(&label);
        }
    } else {
        expectTextFits(label, label.font(), label.text(), where);
    }
}

// Each part of a control (its caption, fader, value text, LCD face...) lies
// inside it, and each text fits.
void expectPartsInside(const QWidget& control, const std::string& where) {
    for (QWidget* part : shownChildren(control)) {
        EXPECT_TRUE(control.rect().contains(part->geometry()))
            << where << ": " << nameOf(part) << " outside " << nameOf(&control);
        if (auto* label = qobject_cast<QLabel*>(part)) expectLabelFits(*label, where);
        expectPartsInside(*part, where);
    }
}

void expectLaidOutInside(const QWidget& panel, const std::string& where);

// The controls of `parent` lie inside `bounds` (its own coordinates).
void expectControlsInside(const QWidget& parent, const QRect& bounds, const std::string& where) {
    const std::vector<QWidget*> controls = shownChildren(parent);
    ASSERT_FALSE(controls.empty()) << where;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QWidget* c = controls[i];
        EXPECT_TRUE(bounds.contains(c->geometry())) << where << ": " << nameOf(c) << " leaves the panel "
                                                    << rectText(bounds);
        EXPECT_FALSE(c->geometry().isEmpty()) << where << ": " << nameOf(c);
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(c->geometry().intersects(controls[j]->geometry()))
                << where << ": " << nameOf(c) << " overlaps " << nameOf(controls[j]);
        if (auto* label = qobject_cast<const QLabel*>(c)) expectLabelFits(*label, where);
        if (auto* button = dynamic_cast<const app::CustomButton*>(c))
            expectTextFits(*button, button->font(), button->text(), where);
        // A panel inside a panel (the recording panel's part panel) is laid
        // out by the same rule.
        if (dynamic_cast<const PanelBase*>(c) != nullptr)
            expectLaidOutInside(*c, where + " > " + c->metaObject()->className());
        else
            expectPartsInside(*c, where);
    }
}

// A scrolling panel's controls lie in its content, which is no wider than
// the panel: it scrolls up and down only.
void expectLaidOutInside(const QWidget& panel, const std::string& where) {
    if (auto* scroll = dynamic_cast<const app::ScrollView*>(&panel)) {
        EXPECT_LE(scroll->contentSize().width(), panel.width()) << where;
        expectControlsInside(*scroll->contentView(), QRect(QPoint(0, 0), scroll->contentSize().toSize()), where);
        return;
    }
    expectControlsInside(panel, panel.rect(), where);
}

class PanelFramesTest : public testing::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        testing::giveProjectValues();
        auto& models = model::ModelManager::sharedManager();
        // Texts longer than the drawing meant.
        models.trackModelAtIndex(1)->setTrackName(std::string("BRIGHT PIANO"));
        models.sectionModelAtIndex(0)->setSectionName(std::string("CHORUS 2"));
        models.appModel().setCrSection(0);
    }
};

struct PanelCase {
    const char* name;
    QSize size[3];  // tablet, phone, short phone
    std::function<std::unique_ptr<QWidget>()> make;
    bool shot;  // a screenshot on the phone
};

template <typename Panel>
std::unique_ptr<QWidget> updated(std::unique_ptr<Panel> panel) {
    panel->update();
    return panel;
}

TEST_F(PanelFramesTest, EveryControlLiesInsideItsPanelAndApartAtEveryPlace) {
    auto& models = model::ModelManager::sharedManager();
    const QSize editing[3] = {{730, 695}, {402, 268}, {340, 268}};
    const std::vector<PanelCase> panels{
        {"phraseremix", {editing[0], editing[1], editing[2]},
         [] { return updated(std::make_unique<PhraseEditRemixView>()); }, false},
        {"phrasechord", {editing[0], editing[1], editing[2]},
         [] { return updated(std::make_unique<PhraseEditChordView>()); }, false},
        {"phraseother", {editing[0], editing[1], editing[2]},
         [] { return updated(std::make_unique<PhraseEditOtherView>()); }, false},
        {"partedit", {{730, 580}, {402, 196}, {340, 196}},
         [&models] {
             auto part = std::make_unique<PartEditView>(false);
             part->setTrackModel(models.trackModelAtIndex(2));
             return updated(std::move(part));
         },
         true},
        {"sectionchord", {editing[0], editing[1], editing[2]},
         [] {
             auto section = std::make_unique<SectionEditChordView>();
             section->embedChordFlowView();
             return updated(std::move(section));
         },
         false},
        {"sectionother", {editing[0], editing[1], editing[2]},
         [] {
             auto other = std::make_unique<SectionEditOtherView>();
             SectionEditChordView holder;
             other->setChordFlowView(holder.chordFlowView());
             other->embedChordFlowView();
             return updated(std::move(other));
         },
         false},
        {"mixer", {{712, 576}, {400, 196}, {338, 196}}, [] { return updated(std::make_unique<MixerView>()); }, true},
        {"effects", {{730, 695}, {402, 272}, {340, 272}},
         [] { return updated(std::make_unique<EffectConnectView>()); }, false},
        {"effectblock", {editing[0], editing[1], editing[2]},
         [] { return updated(std::make_unique<EffectVarChoRevView>()); }, false},
        // The recording panel takes the screen's size itself.
        {"rec", {{1024, 768}, {568, 320}, {480, 320}},
         [] {
             auto rec = std::make_unique<RecView>();
             rec->updateWithRecState(3);
             return updated(std::move(rec));
         },
         true},
    };
    const DeviceClass devices[3] = {DeviceClass::Tablet, DeviceClass::Phone, DeviceClass::ShortPhone};
    const char* deviceNames[3] = {"tablet", "phone", "shortphone"};
    for (const PanelCase& c : panels) {
        for (int d = 0; d < 3; ++d) {
            const std::string where = std::string(c.name) + " on " + deviceNames[d];
            SCOPED_TRACE(where);
            model::setDeviceClass(devices[d]);
            std::unique_ptr<QWidget> panel = c.make();
            if (std::string(c.name) != "rec") panel->setGeometry(QRect(QPoint(10, 20), c.size[d]));
            // Shown, as at its place: the new size reaches the panel then.
            panel->show();
            ASSERT_EQ(panel->size(), c.size[d]);
            // Drawn once, so that each text has taken the font it is drawn in.
            const QImage shot = panel->grab().toImage();
            expectLaidOutInside(*panel, where);
            if (c.shot && devices[d] == DeviceClass::Phone) {
                const std::string file = std::string("panels-") + c.name + "-phone.png";
                EXPECT_TRUE(shot.save(QString::fromStdString(app::testing::screenshotPath(file).string()))) << file;
            }
        }
    }
}

}  // namespace
}  // namespace nw::panels
