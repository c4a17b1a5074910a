// The category panel widget.
#include "audiolib/views/AudioLibraryCategoryView.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>

#include "app/shell/BundleImage.h"
#include "audiolib/ImageFetch.h"
#include "audiolib/TrackRecordMapper.h"
#include "model/AppUtility.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::audiolib {

// Shared with the avatar fetch: `view` is read and cleared on the main thread.
struct AudioLibraryCategoryView::Shared {
    explicit Shared(net::HttpClientOptions options) : client(options) {}
    net::HttpClient client;
    AudioLibraryCategoryView* view = nullptr;
    std::uint64_t request = 0;
};

namespace {

QColor grey(double g) { return QColor::fromRgbF(static_cast<float>(g), static_cast<float>(g), static_cast<float>(g)); }
const QColor kSelected = QColor::fromRgbF(0, 0.43f, 0.96f);
const QColor kFill = QColor::fromRgbF(0, 0.96f, 0.78f);

categorypanel::DiskSpace homeDiskSpace() {
    const char* home = std::getenv("HOME");
    return categorypanel::readDiskSpace(home && *home ? home : "/");
}

}  // namespace

AudioLibraryCategoryView::AudioLibraryCategoryView(std::function<bool()> isAuthenticated,
                                                   net::HttpClientOptions httpOptions, QWidget* parent)
    : QWidget(parent),
      isAuthenticated_(std::move(isAuthenticated)),
      diskReader_(homeDiskSpace),
      shared_(std::make_shared<Shared>(httpOptions)) {
    shared_->view = this;
    avatarQueue_ = dispatch::makeSerialQueue("nw.audiolib.avatar");
    connect_ = app::BundleImage::named("button_connect.png");
    disconnect_ = app::BundleImage::named("button_disconnect.png");
    setSelectedCategoryIndex(0);
}

AudioLibraryCategoryView::~AudioLibraryCategoryView() { shared_->view = nullptr; }

void AudioLibraryCategoryView::setSelectedCategoryIndex(int index) {
    selected_ = index;
    QWidget::update();
}

void AudioLibraryCategoryView::update() {
    updateAuthenticationButton();
    updateDiskCapacityInfo();
}

void AudioLibraryCategoryView::updateAuthenticationButton() {
    authenticated_ = isAuthenticated_ && isAuthenticated_();
    QWidget::update();
}

void AudioLibraryCategoryView::updateDiskCapacityInfo() {
    const categorypanel::DiskSpace space = diskReader_ ? diskReader_() : categorypanel::DiskSpace{};
    freeText_ = categorypanel::freeSpaceText(space.free);
    fillWidth_ = categorypanel::fillWidth(space, layout_.bar.width() - 2.0);
    QWidget::update();
}

void AudioLibraryCategoryView::setUserName(const std::optional<std::string>& name) {
    userName_ = name;
    QWidget::update();
}

void AudioLibraryCategoryView::setAvatarImageOfURL(const std::optional<std::string>& url) {
    const std::uint64_t request = ++shared_->request;
    if (!url) {
        avatarVisible_ = false;
        avatar_ = QImage();
        QWidget::update();
        return;
    }
    const std::string address = model::isPhone() ? *url : trackrecord::largeArtworkURL(*url);
    std::shared_ptr<Shared> shared = shared_;
    // Worker queue: the fetch; the main queue: the picture.
    avatarQueue_->async([shared, address, request] {
        std::optional<std::string> bytes = fetchImageBytes(shared->client, address);
        dispatch::mainQueue()->async([shared, bytes = std::move(bytes), request] {
            AudioLibraryCategoryView* view = shared->view;
            if (!view || shared->request != request) return;
            QImage img;
            if (bytes) img.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
            view->avatar_ = img;
            view->avatarVisible_ = true;
            view->QWidget::update();
        });
    });
}

void AudioLibraryCategoryView::updateForOrientation(bool landscape) {
    layout_ = categorypanel::layout(width(), height(), !model::isPhone(), landscape, model::isShortPhoneScreen() == false &&
                                                                                       model::isPhone());
    updateDiskCapacityInfo();
}

void AudioLibraryCategoryView::startCategoryButtonHighlightAnimation() {
    const int target = categorypanel::pulseTargetCategory(selected_);
    highlighted_ = target;
    scale_ = 1.1;
    QWidget::update();
    std::shared_ptr<Shared> shared = shared_;
    dispatch::mainQueue()->after(0.2, [shared, target] {
        AudioLibraryCategoryView* view = shared->view;
        if (!view || view->highlighted_ != target) return;
        view->highlighted_ = -1;
        view->scale_ = 1.0;
        view->QWidget::update();
    });
}

void AudioLibraryCategoryView::categoryButtonDidTap(int category) {
    selected_ = category;
    QWidget::update();
    if (delegate_) delegate_->categoryDidChangeInAudioLibraryCategoryView(*this);
}

void AudioLibraryCategoryView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    pressed_ = -1;
    for (int i = 0; i < 5; ++i)
        if (layout_.buttons[i].contains(p)) pressed_ = i;
    if (layout_.signIn.contains(p)) pressed_ = 5;
    QWidget::update();
}

void AudioLibraryCategoryView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const int was = pressed_;
    pressed_ = -1;
    QWidget::update();
    if (was == 5 && layout_.signIn.contains(p)) {
        if (delegate_) delegate_->audioLibraryCategoryViewAuthenticationButtonDidTap(*this);
    } else if (was >= 0 && was < 5 && layout_.buttons[was].contains(p)) {
        categoryButtonDidTap(was);
    }
}

void AudioLibraryCategoryView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), grey(0.2));
    const bool pad = !model::isPhone();
    const int inset = pad ? 20 : 12;
    QFont header = font();
    header.setBold(true);
    header.setPixelSize(std::max(1, layout_.headerFontSize));
    for (auto [r, text] : {std::pair{layout_.localHeader, "Local"}, std::pair{layout_.soundCloudHeader, "SoundCloud"}}) {
        p.fillRect(r, grey(0.56));
        p.setFont(header);
        p.setPen(Qt::white);
        p.drawText(r.adjusted(inset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(text));
    }
    QFont title = font();
    title.setPixelSize(std::max(1, static_cast<int>(layout_.buttonFontSize)));
    for (int i = 0; i < 5; ++i) {
        QRect r = layout_.buttons[i];
        const bool sel = i == selected_;
        const bool hi = pressed_ == i || highlighted_ == i;
        const QColor bg = sel ? kSelected : (hi ? grey(0.4) : grey(0.27));
        p.save();
        if (buttonScale(i) != 1.0) {
            p.translate(r.center());
            p.scale(buttonScale(i), buttonScale(i));
            p.translate(-r.center());
        }
        p.fillRect(r, bg);
        p.setFont(title);
        p.setPen(Qt::white);
        p.drawText(r.adjusted(inset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(categorypanel::buttonTitle(i)));
        if (categorypanel::drawsBottomLine(i)) p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), Qt::black);
        p.restore();
    }
    if (avatarVisible_) {
        p.fillRect(layout_.avatar, Qt::white);
        if (!avatar_.isNull()) p.drawImage(layout_.avatar, avatar_);
    }
    QFont normal = font();
    normal.setPixelSize(14);
    p.setFont(normal);
    p.setPen(Qt::white);
    if (userName_) p.drawText(layout_.name, Qt::AlignCenter, QString::fromStdString(*userName_));
    const QImage& signIn = authenticated_ ? disconnect_ : connect_;
    if (!signIn.isNull()) p.drawImage(layout_.signIn, signIn);
    p.drawText(layout_.freeLabel, Qt::AlignCenter, QString::fromStdString(freeText_));
    p.fillRect(layout_.bar, Qt::black);
    p.setPen(Qt::white);
    p.drawRect(layout_.bar.adjusted(0, 0, -1, -1));
    const int fill = static_cast<int>(fillWidth_);
    p.fillRect(QRect(layout_.bar.right() - fill, layout_.bar.top() + 1, fill, layout_.bar.height() - 2), kFill);
}

}  // namespace nw::audiolib
