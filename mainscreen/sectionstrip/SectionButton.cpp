/*
 * Builds one section cell out of painted subviews and keeps their look in step with what it is
 * told. The view tag set in the constructor is the cell's only record of its section, and the
 * model lookups go through it. State, selection, name, letter and measures are pushed in by
 * separate calls; nothing here watches the model, so a caller has to call again after a change.
 * The chain icon is the exception in that it is worked out from the stored state, the model and
 * the hub whenever the state is set or an update is asked for.
 */
#include "mainscreen/sectionstrip/SectionButton.h"

#include <QPainter>

#include "app/controls/views/ViewTags.h"
#include "app/shell/BundleImage.h"
#include "mainscreen/cells/CellLabels.h"
#include "mainscreen/cells/CellStates.h"
#include "mainscreen/cells/CellTags.h"
#include "mainscreen/sectionstrip/SectionButtonParts.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/SectionModel.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::mainscreen {

namespace {

// One size pair: tablet, phone.
int bySize(int tablet, int phone) { return model::isPhone() ? phone : tablet; }

QFont systemFont(double size, bool bold) {
    QFont f;
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

// An image's size in points: the bundle's phone images are drawn at half
// the tablet's size already.
QRect imageFrame(int x, int y, const QImage& image) { return QRect(x, y, image.width(), image.height()); }

}  // namespace

// The subviews are created from back to front, since Qt stacks later siblings above earlier ones:
// the background has to come first and the selection frame last, or they would cover the wrong
// things.
SectionButton::SectionButton(const QRect& frame, std::int32_t tag, bool forACAView, QWidget* parent)
    : TouchEventDetectableView(frame, parent), parts_(new Parts), forACA_(forACAView) {
    app::setViewTag(this, tag);
    Parts& p = *parts_;
    p.normalImage = app::BundleImage::named("nw_section_off.png");
    p.playingImage = app::BundleImage::named("nw_section_on.png");
    p.stoppedImage = app::BundleImage::named("nw_section_on_stop.png");
    const int w = frame.width();

    // The background fills the cell: on a tablet the cell is the image's
    // size, on the phones the cell's own size is kept.
    p.background = new sectionstrip::CellImageView(QRect(0, 0, w, frame.height()), kBackgroundTag, this);
    p.background->setImage(p.normalImage);

    // The letter is centred across the cell: in a cell 100 wide on a tablet it starts at (100 -
    // 40) / 2 = 30.
    const int letterWidth = bySize(40, 20);
    p.letterLabel = new sectionstrip::CellLabel(
        QRect((w - letterWidth) / 2, bySize(81, 54), letterWidth, bySize(10, 8)), kLetterLabelTag,
        {systemFont(bySize(12, 8), true), Qt::black, Qt::AlignCenter, 1, false}, this);
    // This letter comes from the tag alone and stands until updateSectionIDLabelWithInfo brings
    // the display order.
    p.letterLabel->setText(QString::fromStdString(cells::initialSectionLetter(tag)));

    p.nameLabel = new sectionstrip::CellLabel(QRect(bySize(8, 4), bySize(6, 3), bySize(84, 67), bySize(36, 26)),
                                              kNameLabelTag,
                                              {systemFont(bySize(12, 10), false), Qt::white,
                                               Qt::AlignLeft | Qt::AlignVCenter, 2, false},
                                              this);
    // The one label here that shrinks, because its text grows from a bare count to a pair of
    // numbers while the section plays.
    p.measureInfoLabel = new sectionstrip::CellLabel(
        QRect(bySize(10, 5), bySize(50, 34), bySize(54, 46), bySize(25, 18)), 0,
        {systemFont(bySize(14, 12), true), Qt::black, Qt::AlignLeft | Qt::AlignVCenter, 1, true}, this);

    const QImage ready = app::BundleImage::named("nw_icon_PHRASE_VIEW_ready.png");
    p.readyIcon = new sectionstrip::CellImageView(imageFrame(bySize(32, 26), bySize(54, 36), ready), 0, this);
    p.readyIcon->setImage(ready);
    // An explicitly hidden child stays hidden when its parent is shown, so the icon waits for
    // setState.
    p.readyIcon->hide();
    const QImage chain = app::BundleImage::named("nw_icon_section_chain.png");
    p.chainPlayIcon = new sectionstrip::CellImageView(imageFrame(bySize(70, 55), bySize(79, 53), chain), 0, this);
    p.chainPlayIcon->setImage(chain);
    p.chainPlayIcon->hide();

    p.selectedFrame = new sectionstrip::CellImageView(QRect(0, 0, w, frame.height()), kSelectedFrameTag, this);
    p.selectedFrame->setImage(app::BundleImage::named("nw_section_selected.png"));
    p.selectedFrame->hide();

    // Gives the cell its accessible name for a nameless section from the start.
    setSectionName(std::nullopt);
}

// Frees only the record of parts; the subviews are Qt children of the cell.
SectionButton::~SectionButton() { delete parts_; }

// Reads the tag afresh on each call: 203 gives section 3, and a tag that belongs to no section
// gives -1.
std::int64_t SectionButton::sectionIndex() const {
    return cells::sectionOfSectionButtonTag(app::viewTag(this)).value_or(-1);
}

// The state is stored before updateChainIcon runs, because that method reads state_ and not an
// argument.
void SectionButton::setState(std::int32_t state) {
    state_ = state;
    const cells::SectionCellLook look = cells::sectionCellLook(state);
    switch (look.image) {
        case cells::CellImage::On: parts_->background->setImage(parts_->playingImage); break;
        case cells::CellImage::OnStop: parts_->background->setImage(parts_->stoppedImage); break;
        default: parts_->background->setImage(parts_->normalImage); break;
    }
    parts_->readyIcon->setVisible(look.readyShown);
    updateChainIcon();
}

// Asks isHidden and not isVisible, since isVisible is also false for a child whose cell is not on
// screen yet. The two icon getters below do the same.
bool SectionButton::isSelected() const { return !parts_->selectedFrame->isHidden(); }

// Changes the look and the accessible description only; the model's current section is left alone.
void SectionButton::setSelected(bool selected) {
    parts_->selectedFrame->setVisible(selected);
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
}

QString SectionButton::sectionLetter() const { return parts_->letterLabel->text(); }

// No name and an empty name are treated alike. "Verse" is announced as "Verse Section", an empty
// one as "Nameless Section".
void SectionButton::setSectionName(const std::optional<std::string>& name) {
    const QString text = name ? QString::fromStdString(*name) : QString();
    parts_->nameLabel->setText(text);
    const bool japanese = model::isJapaneseLanguage();
    if (!text.isEmpty())
        setAccessibleName(text + (japanese ? QStringLiteral(" セクション") : QStringLiteral(" Section")));
    else
        setAccessibleName(japanese ? QStringLiteral("無名セクション") : QStringLiteral("Nameless Section"));
}

QString SectionButton::sectionName() const { return parts_->nameLabel->text(); }

void SectionButton::updateMeasureInfoLabelWithCurrentMeasure(std::int64_t currentMeasure) {
    model::ModelManager& mm = model::ModelManager::sharedManager();
    const model::SectionModel* section = mm.sectionModelAtIndex(static_cast<std::int32_t>(sectionIndex()));
    // For a section the model does not have, the label keeps its old text.
    if (!section) return;
    // The measure length follows the song's common time signature, so the count can change while
    // the section's own length stays the same. With 4 measures, a current measure of 0 shows "04"
    // and one of 2 shows "02 / 04".
    const double measureLength =
        model::ModelManager::measureLengthOfTimeSignatureIndex(mm.commonModel().commonTimeSig());
    const std::int64_t measures = cells::measureCount(section->sectionLength(), measureLength);
    parts_->measureInfoLabel->setText(QString::fromStdString(cells::sectionMeasureLabel(currentMeasure, measures)));
}

QString SectionButton::measureLabelText() const { return parts_->measureInfoLabel->text(); }

// Starts from hidden, so leaving state 3 or switching chain play off takes the icon away at the
// next call.
void SectionButton::updateChainIcon() {
    bool shown = false;
    // The hub is asked only while the section plays in chain play.
    if (state_ == 3 && model::ModelManager::sharedManager().commonModel().chainPlay()) {
        const std::int64_t next =
            sequencer::SequenceManager::sharedManager().nextChainSection(static_cast<int>(sectionIndex()));
        shown = cells::sectionChainIconShown(state_, true, next);
    }
    parts_->chainPlayIcon->setVisible(shown);
}

// Only the letter moves with the display order. The tag stays, so the cell goes on editing the
// same section after a reorder.
void SectionButton::updateSectionIDLabelWithInfo(const std::vector<std::int64_t>& sectionPositions) {
    if (auto letter = cells::sectionLetterFromPositions(sectionPositions, sectionIndex()))
        parts_->letterLabel->setText(QString::fromStdString(*letter));
}

bool SectionButton::readyIconShown() const { return !parts_->readyIcon->isHidden(); }
bool SectionButton::chainIconShown() const { return !parts_->chainPlayIcon->isHidden(); }

void SectionButton::paintEvent(QPaintEvent*) {
    // Without its image (a bundle without art) the cell still shows its place.
    if (!parts_->background->image().isNull()) return;
    // Painted beneath the child views, with a margin of one pixel left free on each side.
    QPainter p(this);
    p.fillRect(rect().adjusted(1, 1, -1, -1), QColor(0x5a, 0x60, 0x6c));
}

}  // namespace nw::mainscreen
