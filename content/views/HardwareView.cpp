/*
 * Builds and runs the hardware voice-list overlay: a dimmed full-window widget holding a frame
 * with a category page and a bank page, one of which is visible at a time. The browser holds the
 * state, meaning the shown page, the rows and the selections; this view forwards tab touches to it
 * and redraws the tables it reports as changed. The widgets are built once in the constructor, and
 * show() attaches the view to the key window and refreshes what depends on the instrument. hide()
 * detaches it again, so the same view can be shown many times.
 */
#include "content/views/HardwareView.h"

#include <QKeyEvent>
#include <QPainter>

#include "app/controls/knobs/CustomButton.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/Accessibility.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppWindow.h"
#include "app/shell/BundleImage.h"
#include "content/views/HardwareTable.h"
#include "model/AppUtility.h"

namespace nw::content::views {

namespace {

// Where everything lies, in root points, for one device class.
struct HardwareLayout {
    QRect frame;         // the frame image, in the overlay
    QRect title;         // in the frame
    QRect done;          // in the frame
    QRect pages;         // the two pages' shared frame, in the frame
    int tabWidth, tabHeight;
    int mainWidth, subWidth, bankWidth;  // the tables' widths on the pages
    int titleFont, cellFont;
};

// The tables' tops and heights and the voice lists' widths are not listed here; setUpView derives
// them from the tab height and the page size.
HardwareLayout layoutForDevice() {
    switch (model::deviceClass()) {
    case model::DeviceClass::Tablet: return {{10, 10, 1004, 748}, {20, 12, 700, 64}, {864, 16, 120, 56},
                                             {20, 92, 964, 636}, 170, 52, 230, 250, 300, 46, 16};
    case model::DeviceClass::Phone: return {{3, 3, 562, 314}, {10, 4, 380, 36}, {482, 6, 70, 32},
                                            {7, 42, 547, 268}, 96, 28, 120, 134, 170, 26, 12};
    case model::DeviceClass::ShortPhone: return {{3, 3, 474, 314}, {10, 4, 300, 36}, {394, 6, 70, 32},
                                                 {7, 42, 460, 268}, 90, 28, 100, 112, 150, 26, 12};
    }
    // Reached only for a value outside the cases above; every rectangle and size is then empty or
    // zero.
    return {};
}

QImage image(const std::string& name) { return app::BundleImage::named(name); }

// The instrument's name, white, bold, left-aligned.
class TitleLabel : public QWidget {
public:
    TitleLabel(int fontPixels, QWidget* parent) : QWidget(parent), fontPixels_(fontPixels) {
        app::setViewTag(this, kHardwareTitleTag);
    }
    void setText(const QString& text) {
        text_ = text;
        // The title is painted by hand, so its text has to be given to accessibility separately.
        setAccessibleName(text);
        update();
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont f = font();
        f.setPixelSize(fontPixels_);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    int fontPixels_;
    QString text_;
};

// A page's background image (the page's own or the category background).
class ImageView : public QWidget {
public:
    ImageView(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
        // A background takes no mouse input. In Qt this attribute also cuts off the widget's
        // children, which matters where an ImageView serves as a container.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setImage(QImage image) {
        image_ = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(rect(), image_);
    }

private:
    QImage image_;
};

// A page tab: its caption, lit when its page is up.
class TabButton : public QWidget {
public:
    // The lit state is fixed for the button's life. Each page has its own pair of tabs with its
    // own one lit, so switching pages changes the highlight without any update here.
    TabButton(int tag, bool lit, QString caption, QString spoken, std::function<void(int)> touched, QWidget* parent)
        : QWidget(parent), lit_(lit), caption_(std::move(caption)), touched_(std::move(touched)) {
        app::setViewTag(this, tag);
        setAccessibleName(spoken);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(lit_ ? HardwareTable::selectedBackground() : QColor(60, 62, 68));
        p.setPen(QColor(150, 150, 156));
        // The shape reaches 4 points past the bottom edge, where it is clipped, so the tab looks
        // open towards the lists below.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, 4), 6, 6);
        QFont f = font();
        f.setPixelSize(height() / 2);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, caption_);
    }
    // Reports the tab by its view tag, so one handler serves the tabs of both pages. The callback
    // is called without a test and must not be empty.
    void mouseReleaseEvent(QMouseEvent*) override { touched_(app::viewTag(this)); }

private:
    bool lit_;
    QString caption_;
    std::function<void(int)> touched_;
};

}  // namespace

// Takes ownership of the given browser, or creates one when passed null, so browser_ is set from
// here on.
HardwareView::HardwareView(std::unique_ptr<HardwareVoiceBrowser> browser)
    : QWidget(nullptr), browser_(browser ? std::move(browser) : std::make_unique<HardwareVoiceBrowser>()) {
    categoryBackgroundImage_ = image("ms_bg_hardware_category.png");
    categoryBackgroundImageNoBank_ = image("ms_bg_hardware_category_noBank.png");
    setFocusPolicy(Qt::StrongFocus);
    setUpView();
    // Connected after setUpView, so a change report always finds the tables built.
    browser_->setTableChanged([this](int tag) { tableChanged(tag); });
    // The base version on purpose: this class's own hide() would also detach the view and announce
    // a screen change.
    QWidget::hide();
}

HardwareView::~HardwareView() {
    // The lists draw from the browser: they go first, while it still exists;
    // the browser's queued selections die with it.
    browser_->setTableChanged(nullptr);
    // Deleting the frame takes both pages and all tables with it and removes it from this widget's
    // children, so the base destructor does not delete it twice.
    delete frame_;
}

// Runs once. Stacking follows creation order, so each page's background is made before its tabs
// and tables.
void HardwareView::setUpView() {
    const HardwareLayout l = layoutForDevice();
    const bool japanese = model::isJapaneseLanguage();
    resize(app::AppWindow::rootSizeForDeviceClass());
    frame_ = new ImageView(image("ms_bg_hardware.png"), this);
    frame_->setGeometry(l.frame);
    // Undoes what ImageView sets: the frame holds the Done button, the tabs and the lists, and
    // none of them would get mouse events otherwise.
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents, false);

    auto* title = new TitleLabel(l.titleFont, frame_);
    title->setGeometry(l.title);
    title_ = title;

    done_ = app::CustomButton::buttonWithType(0, frame_);
    done_->setNormalImage(image("ms_btn_popup_done_off.png"), image("ms_btn_popup_done_on.png"));
    done_->setGeometry(l.done);
    done_->setAccessibleName(japanese ? QString::fromUtf8("完了") : QStringLiteral("Done"));
    done_->setAction([this](app::CustomButton&) { doneButtonDidTap(); });

    const QString categorySpoken = japanese ? QString::fromUtf8("カテゴリー タブ") : QStringLiteral("Category Tab");
    const QString bankSpoken = japanese ? QString::fromUtf8("バンク タブ") : QStringLiteral("Bank Tab");
    auto touched = [this](int tag) { tabDidTouch(tag); };
    // Lists start 4 points under the tabs. On a tablet that is 52 + 4 = 56, leaving 636 - 56 = 580
    // points of height.
    const int tableTop = l.tabHeight + 4;
    const int tableHeight = l.pages.height() - tableTop;

    // The category page: tabs, then main categories, sub-categories, voices.
    // Our page images are opaque, with no windows for the lists to show
    // through, so the lists lie over them rather than beneath.
    categoryPage_ = new QWidget(frame_);
    app::setViewTag(categoryPage_, kHardwareCategoryPageTag);
    categoryPage_->setGeometry(l.pages);
    auto* categoryBackground = new ImageView(categoryBackgroundImage_, categoryPage_);
    app::setViewTag(categoryBackground, kHardwareCategoryBackgroundTag);
    categoryBackground->setGeometry(categoryPage_->rect());
    categoryBackground_ = categoryBackground;
    new TabButton(kHardwareCategoryTabTag, true, "CATEGORY", categorySpoken, touched, categoryPage_);
    // The one tab kept in a member, because show() hides it for instruments without banks.
    categoryPageBankTab_ = new TabButton(kHardwareBankTabTag, false, "BANK", bankSpoken, touched, categoryPage_);
    // The 8 is two gaps of 4 points. On a tablet the voices start at 230 + 250 + 8 = 488 and get
    // the remaining 964 - 488 = 476 points.
    const int voicesLeft = l.mainWidth + l.subWidth + 8;
    const QRect categoryTables[] = {{0, tableTop, l.mainWidth, tableHeight},
                                    {l.mainWidth + 4, tableTop, l.subWidth, tableHeight},
                                    {voicesLeft, tableTop, l.pages.width() - voicesLeft, tableHeight}};
    const int categoryTags[] = {kHardwareMainCategoryTableTag, kHardwareSubCategoryTableTag,
                                kHardwareCategoryVoiceTableTag};
    for (int i = 0; i < 3; ++i) {
        auto* t = new HardwareTable(categoryTags[i], *browser_, l.cellFont, categoryPage_);
        t->setGeometry(categoryTables[i]);
        // The table's constructor sized its content before it had a geometry, so it is sized again
        // now.
        t->reloadData();
    }

    // The bank page: tabs, then banks and voices.
    bankPage_ = new QWidget(frame_);
    app::setViewTag(bankPage_, kHardwareBankPageTag);
    bankPage_->setGeometry(l.pages);
    (new ImageView(image("ms_bg_hardware_bank.png"), bankPage_))->setGeometry(bankPage_->rect());
    new TabButton(kHardwareCategoryTabTag, false, "CATEGORY", categorySpoken, touched, bankPage_);
    new TabButton(kHardwareBankTabTag, true, "BANK", bankSpoken, touched, bankPage_);
    auto* banks = new HardwareTable(kHardwareBankTableTag, *browser_, l.cellFont, bankPage_);
    banks->setGeometry(0, tableTop, l.bankWidth, tableHeight);
    banks->reloadData();
    auto* bankVoices = new HardwareTable(kHardwareBankVoiceTableTag, *browser_, l.cellFont, bankPage_);
    bankVoices->setGeometry(l.bankWidth + 4, tableTop, l.pages.width() - l.bankWidth - 4, tableHeight);
    bankVoices->reloadData();

    // Places the tabs by tag, category first, so both pages have them at the same spots and they
    // don't jump when the page changes. On a tablet the bank tab starts at 170 + 4 = 174.
    for (QWidget* page : {categoryPage_, bankPage_}) {
        int x = 0;
        for (int tag : {kHardwareCategoryTabTag, kHardwareBankTabTag}) {
            for (QObject* child : page->children()) {
                auto* w = qobject_cast<QWidget*>(child);
                if (w && app::viewTag(w) == tag) w->setGeometry(x, 0, l.tabWidth, l.tabHeight);
            }
            x += l.tabWidth + 4;
        }
    }
    bankPage_->setVisible(false);
}

// The cast is unchecked: pass one of the table tags, which must not be shared with another kind of
// view in the frame. Callers must allow for null.
HardwareTable* HardwareView::table(int tag) const { return static_cast<HardwareTable*>(app::viewWithTag(frame_, tag)); }

// Does nothing without an instrument or a key window. All that depends on the instrument is set
// here and not in setUpView, since the device can differ from one showing to the next.
void HardwareView::show() {
    if (!browser_->hasInstrument()) return;
    app::AppWindow* window = app::AppDelegate::getKeyWindow();
    if (!window) return;
    QWidget* root = window->rootView();
    // Qt hides a widget when its parent changes, so the explicit QWidget::show() below is needed
    // each time.
    setParent(root);
    setGeometry(root->rect());
    static_cast<TitleLabel*>(title_)->setText(QString::fromStdString(hardwareInstrumentTitle(browser_->device())));
    // Without a bank tab, the tab is hidden and the background without its place is used; the two
    // must change together.
    const bool bankTab = browser_->showsBankTab();
    static_cast<ImageView*>(categoryBackground_)
        ->setImage(bankTab ? categoryBackgroundImage_ : categoryBackgroundImageNoBank_);
    categoryPageBankTab_->setVisible(bankTab);
    // Comes before showPages, which reads from the browser which page to show.
    browser_->refreshForShow();
    showPages();
    QWidget::show();
    raise();
    // Without the keyboard focus, Escape would not reach keyPressEvent.
    setFocus();
    app::Accessibility::postScreenChanged(nullptr);
}

void HardwareView::hide() {
    QWidget::hide();
    // As a child of the window's root, the view would be destroyed along with it. Detached, it
    // stays with its owner until the next show().
    setParent(nullptr);
    app::Accessibility::postScreenChanged(nullptr);
}

// Shared by the accessibility gesture and the Escape key; true tells the caller that the gesture
// was handled.
bool HardwareView::accessibilityPerformEscape() {
    hide();
    return true;
}

void HardwareView::tabDidTouch(int tag) {
    // The browser decides first what the touch means; showPages then follows its state, so the
    // view keeps no page flag of its own.
    browser_->tabDidTouch(tag);
    showPages();
}

void HardwareView::showPages() {
    categoryPage_->setVisible(browser_->isCategoryPageShown());
    bankPage_->setVisible(!browser_->isCategoryPageShown());
}

// May be called with a tag for which no table is found, which is ignored.
void HardwareView::tableChanged(int tag) {
    HardwareTable* t = table(tag);
    if (!t) return;
    // A selection change only redraws; a reload (the selection gone) resizes.
    if (browser_->selectedRow(tag) >= 0)
        t->selectionChanged();
    else
        t->reloadData();
}

void HardwareView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Black at about half opacity (128 of 255) dims the window behind the frame.
    p.fillRect(rect(), QColor(0, 0, 0, 128));
}

void HardwareView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        accessibilityPerformEscape();
    else
        QWidget::keyPressEvent(event);
}

}  // namespace nw::content::views
