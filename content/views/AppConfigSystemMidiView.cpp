/*
 * Shows one of three lists in a single table: the connected MIDI ports with their input and output
 * switches, the network sessions found by a search, or the known hardware. The value type_ says
 * which list is shown, and the table's callbacks consult it for the row count, the cell kind, the
 * cell contents and the selection. listChangeButtonDidTap is the one place that changes type_, and
 * the constructor goes through it too. Choices are written to the AppModel and, for a network
 * session, to the MIDI port hub first. Work put off to the main queue checks a shared alive flag,
 * as the view may be gone by then.
 */
#include "content/views/AppConfigSystemMidiView.h"

#include <QLabel>

#include "app/controls/knobs/CustomButton.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/BundleImage.h"
#include "content/views/MidiHardwareRows.h"
#include "content/views/MidiListTable.h"
#include "midi/NoteweaveMidiPort.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"
#include "model/store/MidiPortMaps.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::content::views {

namespace {

model::AppModel& appModel() { return model::ModelManager::sharedManager().appModel(); }

// Points of one device class.
struct MidiPageLayout {
    QPoint picture;
    QRect table;
    int buttonX;
    // Top of each list button, in the order port, wireless, hardware.
    int buttonY[3];
    // In the coordinates of the list button that holds the label, not of the page.
    QRect label;
    int labelFontSize;
    int rowHeight;
    int rowFontSize;
    // Places of the two switches inside a port row; both share switchY.
    int inputX, outputX, switchY;
    // Inside the searching row. Its y also serves as the bottom margin when the indicator's size
    // is worked out.
    QPoint indicator;
};

const MidiPageLayout& pageLayout() {
    static const MidiPageLayout kTablet{{-8, -54}, {322, 12, 642, 540}, 2, {10, 118, 226}, {18, 54, 276, 28},
                                        20, 50, 20, 423, 535, 3, {500, 12}};
    static const MidiPageLayout kPhone{{-4, -30}, {172, 2, 364, 196}, 4, {2, 71, 139}, {10, 33, 144, 19},
                                       12, 40, 14, 250, 305, 8, {300, 9}};
    static const MidiPageLayout kShortPhone{{-2, -30}, {145, 3, 307, 195}, 4, {2, 72, 140}, {10, 33, 116, 19},
                                            12, 40, 14, 200, 255, 8, {250, 9}};
    switch (model::deviceClass()) {
        case model::DeviceClass::Phone: return kPhone;
        case model::DeviceClass::ShortPhone: return kShortPhone;
        case model::DeviceClass::Tablet: break;
    }
    return kTablet;
}

// Row i belongs to the button tagged kPortListButtonTag + i, and the columns are the unselected
// and the selected image. The order must match the list types, because type_ is computed from the
// tag.
const char* const kListImages[3][2] = {
    {"nw_btn_midi_portIO_off.png", "nw_btn_midi_portIO_on.png"},
    {"nw_btn_midi_wireless_off.png", "nw_btn_midi_wireless_on.png"},
    {"nw_btn_midi_hardware_off.png", "nw_btn_midi_hardware_on.png"},
};
const char* const kListAccessibility[3][2] = {
    {"Midi Port I O", "MIDI ポート I O"},
    {"Wireless", "ワイヤレス"},
    {"Hardware", "ハードウェア"},
};

// Takes a reference to an array of exactly two strings, English then Japanese, so a list of
// another length does not compile.
QString spoken(const char* const (&names)[2]) {
    return QString::fromUtf8(model::isJapaneseLanguage() ? names[1] : names[0]);
}

void setTextColor(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

// The result points into the dictionary, so it must not be used after the entry is changed or
// removed. It is null when the key is missing or its value is not a string.
const std::string* textOf(const plist::Dictionary& d, const char* key) {
    auto it = d.find(key);
    return it == d.end() ? nullptr : it->second.asString();
}

// The fallback covers both a missing key and a value that has no integer form.
std::int64_t integerOf(const plist::Dictionary& d, const char* key, std::int64_t otherwise) {
    auto it = d.find(key);
    return it == d.end() ? otherwise : it->second.integerValue().value_or(otherwise);
}

bool flagOf(const plist::Dictionary& d, const char* key) {
    auto it = d.find(key);
    return it != d.end() && it->second.boolValue().value_or(false);
}

}  // namespace

AppConfigSystemMidiView::AppConfigSystemMidiView(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
    const MidiPageLayout& l = pageLayout();
    auto* picture = new QLabel(this);
    const QImage background = app::BundleImage::named("nw_bg_setting_system_midi.png");
    picture->setPixmap(QPixmap::fromImage(background));
    picture->setGeometry(QRect(l.picture, background.size()));

    tableView_ = new MidiListTable(l.table, l.rowHeight, this);
    tableView_->numberOfRows = [this] { return numberOfRows(); };
    // The cell kind follows the list: rows with switches for ports, the searching row during a
    // search, plain text otherwise. configureCell relies on the same choice.
    tableView_->identifierForRow = [this](std::int64_t) -> std::string {
        if (type_ == kAppConfigMidiListPort) return MidiListCell::kButtonsIdentifier;
        if (type_ == kAppConfigMidiListWireless && midiNetworkSearching_) return MidiListCell::kSearchingIdentifier;
        return MidiListCell::kTextIdentifier;
    };
    tableView_->configureCell = [this](MidiListCell& cell, std::int64_t row) { configureCell(cell, row); };
    tableView_->didSelectRow = [this](std::int64_t row) { didSelectRowAtIndex(row); };

    QFont labelFont = font();
    labelFont.setPixelSize(l.labelFontSize);
    labelFont.setBold(true);
    // The consecutive tags let listChangeButtonDidTap get the list type back by subtraction.
    for (int i = 0; i < 3; ++i) {
        auto* button = new app::CustomButton(this);
        button->setNormalImage(app::BundleImage::named(kListImages[i][0]), app::BundleImage::named(kListImages[i][1]));
        app::setViewTag(button, kPortListButtonTag + i);
        button->setAccessibleName(spoken(kListAccessibility[i]));
        button->move(l.buttonX, l.buttonY[i]);
        button->resize(button->sizeHint());
        button->setAction([this](app::CustomButton& b) { listChangeButtonDidTap(b); });
        listButtons_[i] = button;
    }
    // Only the wireless and hardware buttons carry a label with the current choice, hence i + 1.
    // The labels are children of the buttons and let clicks through, so a tap on the text still
    // presses the button.
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(listButtons_[i + 1]);
        app::setViewTag(label, kWirelessNameLabelTag + i);
        label->setGeometry(l.label);
        label->setFont(labelFont);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Inside a button a label would take the button's text role.
        label->setForegroundRole(QPalette::WindowText);
        setTextColor(*label, Qt::white);
        (i == 0 ? wirelessLabel_ : hardwareLabel_) = label;
    }
    // No Bluetooth LE MIDI pairing button: the platform has no pairing view,
    // so MainViewController::isCentralBTMidiAvailable answers false here.

    const std::int64_t stored = model::ViewStates::sharedInstance().appConfigSystemMidiSelectedList();
    // Opens the stored list as if its button had been tapped, which needs the table, buttons and
    // labels to exist, so it comes last. A stored value outside 0 to 2, such as 5, opens the port
    // list.
    listChangeButtonDidTap(*listButtons_[stored >= 0 && stored < 3 ? stored : 0]);
}

AppConfigSystemMidiView::~AppConfigSystemMidiView() {
    *alive_ = false;
    // The table is a child widget and outlives this class's part of the object, so its callbacks,
    // which capture this, are cleared first.
    tableView_->numberOfRows = nullptr;
    tableView_->identifierForRow = nullptr;
    tableView_->configureCell = nullptr;
    tableView_->didSelectRow = nullptr;
    stopSearching();
}

// Refreshes the port maps and both labels. The visible port rows are rebuilt by
// updateMidiPortList, not here.
void AppConfigSystemMidiView::update() {
    model::store::updateMidiPortMaps();
    updateWirelessPortNameLabel();
    updateHardwareNameLabel();
}

// Keeps copies of the connected entries only, so a row number is not an index into the model's
// maps. With A connected, B not and C connected, C is row 1 here but index 2 in the model. The
// copy is renewed whichever list is shown, but the table reloads only for the port list.
void AppConfigSystemMidiView::updateMidiPortList() {
    midiPortList_.clear();
    for (const plist::Value& v : appModel().midiPortMaps())
        if (const plist::Dictionary* entry = v.asDictionary(); entry && flagOf(*entry, "connected"))
            midiPortList_.push_back(*entry);
    if (type_ == kAppConfigMidiListPort) reloadTable();
}

void AppConfigSystemMidiView::updateWirelessPortNameLabel() {
    const auto& name = appModel().networkPortName();
    wirelessLabel_->setText(QString::fromStdString(name ? *name : std::string("----")));
}

void AppConfigSystemMidiView::updateHardwareNameLabel() {
    hardwareLabel_->setText(QString::fromStdString(hardwareNameFromParameter(appModel().externalDevice())));
}

// Also restarts the search when the wireless button is tapped while its list is already shown.
// stopSearching comes first so that no earlier search can report into the new list.
void AppConfigSystemMidiView::listChangeButtonDidTap(app::CustomButton& sender) {
    stopSearching();
    type_ = static_cast<AppConfigMidiListType>(app::viewTag(&sender) - kPortListButtonTag);
    for (int i = 0; i < 3; ++i) listButtons_[i]->setSelected(i == type_);
    switch (type_) {
        case kAppConfigMidiListPort: model::store::updateMidiPortMaps(); break;
        case kAppConfigMidiListWireless:
            // Set before the reload below, so the table shows the single searching row at once.
            midiNetworkSearching_ = true;
            // The hub has no active session during a search; one is set again when the stored name
            // is found or the user picks a row.
            midi::NoteweaveMidiPort::instance().setActiveNetworkPort(std::nullopt);
            midiNetworkBrowser_ = std::make_unique<midi::MidiNetworkBrowser>();
            midiNetworkBrowser_->setDelegate(this);
            midiNetworkBrowser_->search();
            break;
        case kAppConfigMidiListHardware:
            // Queued now but run after this method returns, so the selection is made on the
            // reloaded table.
            selectRowLater(hardwareDisplayFromParameter(appModel().externalDevice()));
            break;
    }
    // The selected button's label turns black and the other stays white.
    setTextColor(*wirelessLabel_, type_ == kAppConfigMidiListWireless ? Qt::black : Qt::white);
    setTextColor(*hardwareLabel_, type_ == kAppConfigMidiListHardware ? Qt::black : Qt::white);
    // Port rows are operated through their switches, so the row itself cannot be selected.
    tableView_->setAllowsSelection(type_ != kAppConfigMidiListPort);
    reloadTable();
}

void AppConfigSystemMidiView::inputOutputButtonDidTap(app::CustomButton& sender) {
    // The row is found from where the switch lies in the table, so the button need not store it.
    const auto row = tableView_->rowAtPoint(&sender, sender.rect().center());
    if (!row || *row >= static_cast<std::int64_t>(midiPortList_.size())) return;
    const std::string* name = textOf(midiPortList_[static_cast<std::size_t>(*row)], "name");
    if (!name) return;
    // The entry is looked up again by name because the filtered rows and the model's array are
    // numbered differently.
    const std::string wanted = *name;
    // The capital O is part of the stored key; configureCell reads the same spelling.
    const char* key = app::viewTag(&sender) == kInputButtonTag ? "inputActive" : "OutputActive";
    const bool turnOn = !sender.isSelected();
    model::AppModel& app = appModel();
    const plist::Array& maps = app.midiPortMaps();
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const plist::Dictionary* entry = maps[i].asDictionary();
        if (!entry || !flagOf(*entry, "connected")) continue;
        const std::string* entryName = textOf(*entry, "name");
        if (!entryName || *entryName != wanted) continue;
        // The model's entry is read through a const pointer, so a copy is changed and then put
        // back whole through the model, which lets its observers hear of it.
        plist::Dictionary changed = *entry;
        changed[key] = turnOn;
        // The observers (the main screen) apply the map to the hub and
        // refresh this list, which redraws the switch.
        app.replaceObjectInMidiPortMapsAtIndex(i, std::move(changed));
        // Leaves at the first match, so the loop never goes on over an array that was just
        // modified.
        return;
    }
}

// A negative row means nothing to select and leaves the table as it is.
void AppConfigSystemMidiView::selectRowAtIndex(std::int64_t row) {
    if (row < 0) return;
    tableView_->selectRow(row);
}

void AppConfigSystemMidiView::didSelectRowAtIndex(std::int64_t row) {
    if (type_ == kAppConfigMidiListWireless) {
        // The searching row stands for no session, even while an earlier
        // search's list is still kept.
        if (midiNetworkSearching_ || !wirelessPortList_ || row < 0 ||
            row >= static_cast<std::int64_t>(wirelessPortList_->size()))
            return;
        const midi::MidiNetworkPortInfo info = (*wirelessPortList_)[static_cast<std::size_t>(row)];
        // First the hub's active session, then the name: the main screen
        // connects only when the active session's name equals the stored one.
        midi::NoteweaveMidiPort::instance().setActiveNetworkPort(info);
        appModel().setNetworkPortName(info.name);
    } else if (type_ == kAppConfigMidiListHardware) {
        // The model stores a parameter, not the row, so the row is converted on the way in and
        // converted back when the list is opened.
        appModel().setExternalDevice(hardwareParameterFromDisplay(row));
    }
}

std::int64_t AppConfigSystemMidiView::hardwareParameterFromDisplay(std::int64_t row) {
    // The views:: prefix picks the free function; without it the member would call itself without
    // end.
    return views::hardwareParameterFromDisplay(row);
}

std::int64_t AppConfigSystemMidiView::hardwareDisplayFromParameter(std::int64_t parameter) {
    return views::hardwareDisplayFromParameter(parameter);
}

std::int64_t AppConfigSystemMidiView::numberOfRows() const {
    switch (type_) {
        case kAppConfigMidiListPort: return static_cast<std::int64_t>(midiPortList_.size());
        case kAppConfigMidiListWireless:
            // The searching row counts as one, whatever an earlier search has left in
            // wirelessPortList_.
            if (midiNetworkSearching_) return 1;
            return wirelessPortList_ ? static_cast<std::int64_t>(wirelessPortList_->size()) : 0;
        case kAppConfigMidiListHardware: return kHardwareRowCount;
    }
    return 0;
}

void AppConfigSystemMidiView::midiNetworkBrowserFinishedBrowse(midi::MidiNetworkBrowser& browser,
                                                               const std::vector<midi::MidiNetworkPortInfo>& services) {
    // The pointer is also empty once a report has been handled, so a second report from the same
    // browser is ignored too.
    if (&browser != midiNetworkBrowser_.get()) return;  // a dropped search's late report
    // Cleared before the reload, so the table asks for the found sessions instead of the searching
    // row.
    midiNetworkSearching_ = false;
    wirelessPortList_ = services;
    const auto& stored = appModel().networkPortName();
    // Without a stored name the loop does not run, and the list appears with no session made
    // active.
    for (std::size_t i = 0; stored && i < services.size(); ++i) {
        if (services[i].name != *stored) continue;
        // Shown selected and made the hub's active session; the name is not
        // written again, so no new connection is made here.
        midi::NoteweaveMidiPort::instance().setActiveNetworkPort(services[i]);
        selectRowLater(static_cast<std::int64_t>(i));
        break;
    }
    reloadTable();
    // The browser reports from its own timer: it is dropped once that returns.
    dispatch::mainQueue()->async([dropped = std::shared_ptr<midi::MidiNetworkBrowser>(std::move(midiNetworkBrowser_))] {});
}

// May be called with no search running. The last found sessions are kept; only the browser and the
// searching flag are reset.
void AppConfigSystemMidiView::stopSearching() {
    if (midiNetworkBrowser_) {
        midiNetworkBrowser_->stop();
        midiNetworkBrowser_.reset();
    }
    midiNetworkSearching_ = false;
}

void AppConfigSystemMidiView::selectRowLater(std::int64_t row) {
    // After the reload that follows, on the main queue (so also while a list scrolls).
    dispatch::mainQueue()->async([this, alive = alive_, row] {
        if (*alive) selectRowAtIndex(row);
    });
}

void AppConfigSystemMidiView::reloadTable() { tableView_->reloadData(); }

void AppConfigSystemMidiView::configureCell(MidiListCell& cell, std::int64_t row) {
    const MidiPageLayout& l = pageLayout();
    QFont rowFont = font();
    rowFont.setPixelSize(l.rowFontSize);
    cell.textLabel().setFont(rowFont);
    // Leaves 12 pixels free on the left and on the right of the text.
    cell.textLabel().setGeometry(12, 0, cell.width() - 24, cell.height());
    if (cell.identifier() == MidiListCell::kSearchingIdentifier) {
        cell.textLabel().setText(QStringLiteral("Searching..."));
        app::setViewTag(cell.indicator(), kSearchingIndicatorTag);
        // A square with equal margins above and below: 50 - 2 * 12 = 26 on the tablet and 40 - 2 *
        // 9 = 22 on the phones.
        const int side = l.rowHeight - 2 * l.indicator.y();
        cell.indicator()->setGeometry(l.indicator.x(), l.indicator.y(), side, side);
        cell.indicator()->startAnimating();
        return;
    }
    if (type_ == kAppConfigMidiListPort) {
        // The row indexes the filtered copy, whose size numberOfRows gave to the table, so any
        // change to midiPortList_ must be followed by a reload while ports are shown.
        const plist::Dictionary& entry = midiPortList_[static_cast<std::size_t>(row)];
        const std::string* name = textOf(entry, "name");
        cell.textLabel().setText(QString::fromStdString(name ? *name : std::string()));
        struct Switch {
            app::CustomButton* button;
            int tag, x;
            const char* index;
            const char* active;
            const char* images[2];
            const char* spoken[2];
        } const switches[] = {
            {cell.inputButton(), kInputButtonTag, l.inputX, "input", "inputActive",
             {"nw_btn_midi_input_off.png", "nw_btn_midi_input_on.png"}, {"Input", "インプット"}},
            {cell.outputButton(), kOutputButtonTag, l.outputX, "output", "OutputActive",
             {"nw_btn_midi_output_off.png", "nw_btn_midi_output_on.png"}, {"Output", "アウトプット"}},
        };
        for (const Switch& s : switches) {
            s.button->setNormalImage(app::BundleImage::named(s.images[0]), app::BundleImage::named(s.images[1]));
            app::setViewTag(s.button, s.tag);
            s.button->setAccessibleName(spoken(s.spoken));
            s.button->move(s.x, l.switchY);
            s.button->resize(s.button->sizeHint());
            // A port without that direction has no index for it, and -1 stands in for a missing
            // key. An entry with output 0 and no input shows just the output switch.
            s.button->setHidden(integerOf(entry, s.index, -1) < 0);
            // Shows the state stored in the entry; a tap changes the model, and the switch follows
            // when the list is refreshed.
            s.button->setSelected(flagOf(entry, s.active));
            s.button->setAction([this](app::CustomButton& b) { inputOutputButtonDidTap(b); });
        }
        return;
    }
    if (type_ == kAppConfigMidiListWireless) {
        // The list is set whenever this is reached: a running search uses the searching cell
        // above, and without a list numberOfRows gives 0.
        cell.textLabel().setText(QString::fromStdString((*wirelessPortList_)[static_cast<std::size_t>(row)].name));
        return;
    }
    // The row is turned into the hardware parameter first, because names are looked up by
    // parameter, as in updateHardwareNameLabel.
    cell.textLabel().setText(QString::fromStdString(hardwareNameFromParameter(hardwareParameterFromDisplay(row))));
}

}  // namespace nw::content::views
