/*
 * Builds the settings panel and switches pages by hiding and showing widgets that all exist from
 * construction on. A tap reaches mainTabDidTap or systemTabDidTap, which marks the button
 * selected, sets the hidden flags and refreshes the page it opens where needed. No field records
 * the open tabs: update and the destructor read them back from those flags. The constructor
 * restores the stored tabs through the same two handlers, so every tab and page must be in place
 * before it calls them.
 */
#include "content/views/AppConfigView.h"

#include <QPainter>

#include "app/controls/knobs/CustomButton.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/BundleImage.h"
#include "content/views/AppConfigFileView.h"
#include "content/views/AppConfigSystemGeneralView.h"
#include "content/views/AppConfigSystemMetronomeView.h"
#include "content/views/AppConfigSystemMidiView.h"
#include "content/views/AppConfigSystemOtherView.h"
#include "model/AppUtility.h"
#include "model/ViewStates.h"

namespace nw::content::views {

namespace {

// Points of one device class; the sub-tabs and the system page lie inside
// the system base view. The art is drawn at its size in points, so a
// picture's own size is its laid-out size on every class.
struct ContainerLayout {
    // These three are in panel coordinates, while the members below count from the system base. On
    // the tablet the page at (8, 56) in a base at (0, 50) lies at (8, 106) on the panel.
    QPointF fileTab, systemTab, base;
    // One x for each sub-tab, in the order of the constructor's subTabs table: general, MIDI,
    // metronome, other.
    double subTabX[4];
    double subTabY;
    QRectF page;
};

const ContainerLayout& containerLayout() {
    static const ContainerLayout kTablet{{0, 0}, {329, 0}, {0, 50}, {0, 250, 492, 734}, -2, {8, 56, 970, 556}};
    static const ContainerLayout kPhone{{0, 0}, {184, 0}, {0, 30}, {0, 139, 275, 411}, -0.5, {4, 29, 542, 202}};
    static const ContainerLayout kShortPhone{{0, 0}, {155, 0}, {0, 30}, {0, 117, 231, 345}, 0, {4, 29, 454, 202}};
    switch (model::deviceClass()) {
        case model::DeviceClass::Phone: return kPhone;
        case model::DeviceClass::ShortPhone: return kShortPhone;
        case model::DeviceClass::Tablet: break;
    }
    // The tablet case breaks to here, and so does a value no case names.
    return kTablet;
}

// The language is asked for while the panel is being built, so the spoken names stay as they are
// until the panel is made again.
QString spoken(const char* english, const char* japanese) {
    return QString::fromUtf8(model::isJapaneseLanguage() ? japanese : english);
}

// ViewStates' appConfigSelectedMainTab: 0 the File tab, 1 (its default) the
// System tab. appConfigSelectedSystemTab: 0 general, 1 MIDI port,
// 2 metronome, 3 other.
constexpr std::int64_t kStoredFileTab = 0;
constexpr std::int64_t kStoredSystemTab = 1;

// A base view: its picture, and beneath the sub-tabs (whose selected image is
// clear) their lit faces with the tab's name.
class BaseView : public QWidget {
public:
    // The widget takes its size from the picture, and children are clipped to it. A null image
    // would give a size of 0 by 0 and leave nothing inside visible.
    BaseView(QWidget* parent, QPointF at, const char* image) : QWidget(parent), image_(app::BundleImage::named(image)) {
        setGeometry(QRectF(at, QSizeF(image_.size())).toRect());
    }
    // The box is in this view's coordinates and the name must be Latin-1. No repaint is requested,
    // so faces are to be added before the view is first painted, as the constructor of the panel
    // does.
    void addLitFace(const QRect& box, const char* name) { faces_.push_back({box, QString::fromLatin1(name)}); }

protected:
    // Draws the lit face of every sub-tab, not just the selected one. Child widgets paint above
    // their parent, so the picture of an unselected tab covers its face, and the clear image of
    // the selected one lets it show. No selection state is needed here.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(QPoint(0, 0), image_);
        // The file base has no faces and is done after its picture.
        if (faces_.empty()) return;
        p.setRenderHint(QPainter::Antialiasing);
        QFont bold = font();
        bold.setBold(true);
        bold.setPixelSize(model::isPhone() ? 10 : 18);
        p.setFont(bold);
        for (const auto& face : faces_) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x2a, 0x7d, 0xe0));
            // Trims one pixel from the left, top and right but none from the bottom: a box of 100
            // by 40 is filled as 98 by 39.
            p.drawRect(face.box.adjusted(1, 1, -1, 0));
            p.setPen(Qt::white);
            p.drawText(face.box, Qt::AlignCenter, face.name);
        }
    }

private:
    struct Face {
        QRect box;
        QString name;
    };
    QImage image_;
    std::vector<Face> faces_;
};

}  // namespace

AppConfigView::AppConfigView(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
    const ContainerLayout& l = containerLayout();

    const struct {
        int tag;
        QPointF at;
        const char *off, *on;
        const char* spoken[2];
    } mainTabs[2] = {
        {kFileTabTag, l.fileTab, "nw_tabbtn_setting_file_off.png", "nw_tabbtn_setting_file_on.png",
         {"File Tab", "ファイル タブ"}},
        {kSystemTabTag, l.systemTab, "nw_tabbtn_setting_system_off.png", "nw_tabbtn_setting_system_on.png",
         {"System Tab", "システム タブ"}},
    };
    for (int i = 0; i < 2; ++i) {
        auto* tab = new app::CustomButton(this);
        tab->setNormalImage(app::BundleImage::named(mainTabs[i].off), app::BundleImage::named(mainTabs[i].on));
        app::setViewTag(tab, mainTabs[i].tag);
        tab->setAccessibleName(spoken(mainTabs[i].spoken[0], mainTabs[i].spoken[1]));
        tab->move(mainTabs[i].at.toPoint());
        tab->resize(tab->sizeHint());
        tab->setAction([this](app::CustomButton& sender) { mainTabDidTap(sender); });
        mainTabs_[i] = tab;
    }

    auto* fileBase = new BaseView(this, l.base, "nw_bg_setting_base.png");
    fileBase_ = fileBase;
    file_ = new AppConfigFileView(QPoint(0, 0), fileBase_);

    // The typed local is kept for addLitFace below, since the member is a plain QWidget pointer.
    auto* systemBase = new BaseView(this, l.base, "nw_bg_setting_system.png");
    systemBase_ = systemBase;
    const QImage clear = app::BundleImage::unprefixed("common_nw_btn_clear.png");
    const struct {
        int tag;
        const char* image;
        const char* name;
        const char* spoken[2];
    } subTabs[4] = {
        {kGeneralTabTag, "nw_bg_setting_system_general_off.png", "GENERAL", {"General Tab", "ジェネラル タブ"}},
        {kMidiTabTag, "nw_bg_setting_system_midi_off.png", "MIDI PORT", {"Midi Port Tab", "MIDI ポート タブ"}},
        {kMetronomeTabTag, "nw_bg_setting_system_metronome_off.png", "METRONOME",
         {"Metronome Tab", "メトロノーム タブ"}},
        {kOtherTabTag, "nw_bg_setting_system_other_off.png", "OTHER", {"Other Tab", "アザー タブ"}},
    };
    for (int i = 0; i < 4; ++i) {
        auto* tab = new app::CustomButton(systemBase_);
        // Selected (and selected while held) the tab is clear: the base's
        // lit face beneath shows through.
        tab->setNormalImage(app::BundleImage::named(subTabs[i].image), clear);
        app::setViewTag(tab, subTabs[i].tag);
        tab->setAccessibleName(spoken(subTabs[i].spoken[0], subTabs[i].spoken[1]));
        tab->move(QPointF(l.subTabX[i], l.subTabY).toPoint());
        tab->resize(tab->sizeHint());
        // Must follow move and resize, because the face copies the tab's geometry at this moment.
        // Tab and face share the base's coordinates, so no conversion is needed.
        systemBase->addLitFace(tab->geometry(), subTabs[i].name);
        // The pressed signal carries no sender, so the lambda captures the tab. Passing this as
        // the context ends the connection when the panel goes.
        QObject::connect(tab, &QAbstractButton::pressed, this, [this, tab] { systemTabDidTap(*tab); });
        subTabs_[i] = tab;
    }
    const QRect page = l.page.toRect();
    // All four pages get the same rectangle, since just one of them is shown at a time.
    general_ = new AppConfigSystemGeneralView(page, systemBase_);
    midi_ = new AppConfigSystemMidiView(page, systemBase_);
    metronome_ = new AppConfigSystemMetronomeView(page, systemBase_);
    other_ = new AppConfigSystemOtherView(page, systemBase_);

    // Restore: the main tab first, then the sub-tab (whose page gets update).
    const model::ViewStates& states = model::ViewStates::sharedInstance();
    // A stored value other than 0 opens the System tab. The lookup cannot give nullptr here,
    // because both tags were assigned above.
    mainTabDidTap(*tabButton(states.appConfigSelectedMainTab() == kStoredFileTab ? kFileTabTag : kSystemTabTag));
    const int subTab = [&] {
        switch (states.appConfigSelectedSystemTab()) {
            case 0: return kGeneralTabTag;
            case 1: return kMidiTabTag;
            case 2: return kMetronomeTabTag;
            // Takes 3, the value the destructor writes for this page, and also anything out of
            // range.
            default: return kOtherTabTag;
        }
    }();
    // Runs even when the File tab was restored, so the chosen system page is already set and
    // refreshed beneath its hidden base.
    systemTabDidTap(*tabButton(subTab));
}

// The children still exist here; QWidget deletes them after this body. isHidden is asked rather
// than isVisible because it reports the page's own flag, whereas isVisible is also false when a
// parent is hidden. With File open over the metronome page, 0 and 2 are stored.
AppConfigView::~AppConfigView() {
    model::ViewStates& states = model::ViewStates::sharedInstance();
    states.setAppConfigSelectedMainTab(file_->isHidden() ? kStoredSystemTab : kStoredFileTab);
    // Stands when the three pages tested below are all hidden, which leaves the other page.
    std::int64_t subTab = 3;
    if (!general_->isHidden()) {
        subTab = 0;
    } else if (!midi_->isHidden()) {
        subTab = 1;
    } else if (!metronome_->isHidden()) {
        subTab = 2;
    }
    states.setAppConfigSelectedSystemTab(subTab);
}

app::CustomButton* AppConfigView::tabButton(int tag) const {
    for (app::CustomButton* tab : mainTabs_)
        if (app::viewTag(tab) == tag) return tab;
    for (app::CustomButton* tab : subTabs_)
        if (app::viewTag(tab) == tag) return tab;
    return nullptr;
}

// Callers must check for nullptr unless they pass one of the four sub-tab tags, as systemTabDidTap
// does.
QWidget* AppConfigView::systemPageOf(int subTabTag) const {
    switch (subTabTag) {
        case kGeneralTabTag: return general_;
        case kMidiTabTag: return midi_;
        case kMetronomeTabTag: return metronome_;
        case kOtherTabTag: return other_;
        default: return nullptr;
    }
}

// The bases are tested before the system pages, because a page keeps its own flag while its base
// is hidden. With File open over the MIDI page, midi_->isHidden() is still false and would
// otherwise draw the update.
void AppConfigView::update() {
    if (!file_->isHidden()) {
        file_->update();
        return;
    }
    if (systemBase_->isHidden()) return;
    if (!general_->isHidden()) {
        general_->update();
    } else if (!midi_->isHidden()) {
        midi_->update();
    } else if (!metronome_->isHidden()) {
        metronome_->update();
    } else if (!other_->isHidden()) {
        other_->update();
    }
}

void AppConfigView::mainTabDidTap(app::CustomButton& sender) {
    for (app::CustomButton* tab : mainTabs_) tab->setSelected(tab == &sender);
    const bool system = app::viewTag(&sender) == kSystemTabTag;
    const bool file = app::viewTag(&sender) == kFileTabTag;
    systemBase_->setHidden(!system);
    fileBase_->setHidden(system);
    // The base already hides the page, but the page's own flag must be set too: update and the
    // destructor read it to tell which main tab is open.
    file_->setHidden(!file);
    // The System tab sends no update: the main screen's observers keep the
    // system pages current.
    if (file) file_->update();
}

// Touches neither base, so it can prepare a system page while the File tab is in front.
void AppConfigView::systemTabDidTap(app::CustomButton& sender) {
    for (app::CustomButton* tab : subTabs_) tab->setSelected(tab == &sender);
    const int tag = app::viewTag(&sender);
    // Every tag in the list has a page, so the result can be dereferenced; the page matching the
    // tapped tag is the one left shown.
    for (int t : {kGeneralTabTag, kMidiTabTag, kMetronomeTabTag, kOtherTabTag}) systemPageOf(t)->setHidden(t != tag);
    switch (tag) {
        case kGeneralTabTag: general_->update(); break;
        case kMidiTabTag: midi_->update(); break;
        case kMetronomeTabTag: metronome_->update(); break;
        case kOtherTabTag: other_->update(); break;
        default: break;
    }
}

}  // namespace nw::content::views
