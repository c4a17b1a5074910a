/*
 * Holds the track form's decisions apart from its widgets. The row number ties everything
 * together: it indexes the row table, the form's texts and the layout's frames, and the row
 * predicates switch on it. A record enters through updateTrackInfo(), changes are kept in the
 * form's fields, and editedInfo() hands them back cleaned according to the form's type. The layout
 * depends on type, device and page width, not on the record.
 */
#include "audiolib/TrackInfoForm.h"

#include <QChar>
#include <QString>
#include <algorithm>
#include <cstdlib>

namespace nw::audiolib {
namespace trackinfo {

const std::array<TrackInfoRowSpec, kRowCount>& rows() {
    using C = TrackInfoControl;
    // The order must match the Row enum, because the table is indexed by it. A new row needs an
    // entry here, an enum value and a larger kRowCount.
    static const std::array<TrackInfoRowSpec, kRowCount> table{{
        {"Title", C::TextField, "title", true},
        {"Uploaded by", C::ReadOnlyText, "uploader", true},
        {"Genre", C::TextField, "genre", true},
        {"Duration", C::ReadOnlyText, "duration_string", false},
        {"Uploaded on", C::ReadOnlyText, "date", false},
        {"Tags", C::TextField, "tag_list", true},
        {"Downloadable", C::Switch, "download_url", false},
        {"Playbacks", C::ReadOnlyText, "playback_count", false},
        {"Favorites", C::ReadOnlyText, "favorite_count", false},
        {"Downloads", C::ReadOnlyText, "download_count", false},
        {"Sharing", C::Sharing, "sharing", false},
        {"URL", C::Link, "permalink_url", true},
        {"Artwork", C::Artwork, "artwork_hd", false},
    }};
    return table;
}

namespace {

// These five rows are both the whole upload form and the upper limit of what can be edited in any
// type.
bool isUploadRow(int row) {
    return row == kTitle || row == kGenre || row == kTags || row == kDownloadable || row == kSharing;
}

}  // namespace

bool isRowShown(std::int32_t type, int row) {
    if (row < 0 || row >= kRowCount) return false;
    switch (type) {
        case kTrackInfoTypeUpload: return isUploadRow(row);
        case kTrackInfoTypeRename: return row == kTitle;
        case kTrackInfoTypeEdit:
        case kTrackInfoTypeView: return true;
        default: return false;
    }
}

// Both tests are needed: rename shows just the title, while edit shows all rows but opens only the
// upload ones.
bool isRowEditable(std::int32_t type, int row) {
    if (type == kTrackInfoTypeView || !isKnownType(type)) return false;
    return isRowShown(type, row) && isUploadRow(row);
}

std::string doneButtonTitle(std::int32_t type) {
    switch (type) {
        case kTrackInfoTypeUpload: return "Upload";
        case kTrackInfoTypeRename:
        case kTrackInfoTypeEdit: return "Save";
        case kTrackInfoTypeView: return "Close";
        default: return "";
    }
}

// The view type has nothing to discard, and its done button already reads "Close".
bool cancelButtonShown(std::int32_t type) { return type >= 0 && type <= 2; }

std::string cleanedText(const std::string& text) {
    const QString in = QString::fromStdString(text);
    QString out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        char32_t cp = in[i].unicode();
        int units = 1;
        // A pair is classified as one code point, so an emoji is kept whole. A lone surrogate
        // falls to the default case and becomes a space.
        if (in[i].isHighSurrogate() && i + 1 < in.size() && in[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(in[i], in[i + 1]);
            units = 2;
        }
        bool keep = false;
        switch (QChar::category(cp)) {
            case QChar::Letter_Uppercase:
            case QChar::Letter_Lowercase:
            case QChar::Letter_Titlecase:
            case QChar::Letter_Modifier:
            case QChar::Letter_Other:
            case QChar::Mark_NonSpacing:
            case QChar::Mark_SpacingCombining:
            case QChar::Mark_Enclosing:
            case QChar::Number_DecimalDigit:
            case QChar::Number_Letter:
            case QChar::Number_Other:
            case QChar::Punctuation_Connector:
            case QChar::Punctuation_Dash:
            case QChar::Punctuation_Open:
            case QChar::Punctuation_Close:
            case QChar::Punctuation_InitialQuote:
            case QChar::Punctuation_FinalQuote:
            case QChar::Punctuation_Other:
            case QChar::Symbol_Math:
            case QChar::Symbol_Currency:
            case QChar::Symbol_Modifier:
            case QChar::Symbol_Other: keep = true; break;
            default: break;
        }
        if (keep) {
            out.append(in.mid(i, units));
        } else {
            // A dropped character outside the basic plane leaves two spaces, which keeps the
            // UTF-16 length unchanged.
            out.append(QString(units, QLatin1Char(' ')));
        }
        i += units - 1;
    }
    return out.toStdString();
}

// Tablet and ShortPhone in landscape share the last value; a tablet ignores the orientation.
int wideWidth(TrackInfoDevice device, bool portrait) {
    if (device != TrackInfoDevice::Tablet && portrait) return 300;
    if (device == TrackInfoDevice::Phone) return 430;  // the 568-point phone in landscape
    return 340;
}

TrackInfoLayout layout(std::int32_t type, TrackInfoDevice device, bool portrait, int pageWidth) {
    TrackInfoLayout out;
    out.contentWidth = pageWidth;
    const bool phonePortrait = device != TrackInfoDevice::Tablet && portrait;
    const int wide = wideWidth(device, portrait);
    int y = 0;
    for (int row = 0; row < kRowCount; ++row) {
        if (!isRowShown(type, row)) continue;
        TrackInfoRowFrame& f = out.rows[static_cast<std::size_t>(row)];
        const TrackInfoRowSpec& spec = rows()[static_cast<std::size_t>(row)];
        f.controlShown = true;
        // The artwork's right edge lines up with the wide fields': on a tablet x is 120 + 340 -
        // 128 = 332. Skipping the rest leaves y alone, so it adds no height to the stack. The
        // switch row must come earlier in the table for its top to be known here.
        if (row == kArtwork && !phonePortrait) {
            // Beside the narrow rows, level with the switch, no row of its own.
            const int top = out.rows[kDownloadable].controlShown ? out.rows[kDownloadable].control.y : y;
            f.control = {kControlX + wide - kArtworkSide, top, kArtworkSide, kArtworkSide};
            continue;
        }
        int w = wide, h = kRowHeight;
        // The narrow widths leave room for the artwork beside them. It is 128 high and rows are 40
        // apart, so it spans the switch row and the three count rows and ends above the sharing
        // row.
        switch (row) {
            case kDuration:
            case kPlaybacks:
            case kFavorites:
            case kDownloads: w = 80; break;
            case kDate: w = 120; break;
            case kSharing: w = 160; break;
            case kDownloadable: w = kSwitchWidth; h = kSwitchHeight; break;
            case kArtwork: w = h = kArtworkSide; break;
            default: break;
        }
        f.labelShown = true;
        f.label = {kLabelX, y, kLabelWidth, kRowHeight};
        if (phonePortrait && spec.wide) {
            f.labelAbove = true;
            f.control = {kLabelX, y + kRowHeight, w, h};
        } else if (phonePortrait) {
            // Right-aligned 10 points from the edge: an 80 wide control on a 320 page starts at
            // 230.
            f.labelAbove = true;
            f.control = {pageWidth - 10 - w, y, w, h};
        } else {
            f.control = {kControlX, y, w, h};
        }
        // A row is 30 high (the switch's natural 31 included), 60 with its
        // label above, the artwork's own row 128.
        const int rowHeight = row == kArtwork ? kArtworkSide : (phonePortrait && spec.wide ? 2 * kRowHeight : kRowHeight);
        y += rowHeight + kRowGap;
    }
    // Measured from the controls and not from y, which already includes the gap after the last
    // row. A rename form on a tablet is 30 high; an unknown type shows no rows and stays at 0.
    for (const auto& f : out.rows) {
        if (f.controlShown) out.contentHeight = std::max(out.contentHeight, f.control.bottom());
    }
    return out;
}

TrackInfoRect contentSize(const TrackInfoLayout& layout, TrackInfoDevice device) {
    // The extra is the scroll inset counted at top and bottom, so it has to change together with
    // scrollInset().
    const int extra = device == TrackInfoDevice::Tablet ? 50 : 40;
    return {0, 0, layout.contentWidth, layout.contentHeight + kNavigationBarHeight + extra};
}

KeyboardAvoidance keyboardDidShow(TrackInfoDevice device, int pageHeight, int areaTop, int keyboardHeight) {
    // With a 480 page, the area's top at 64 and a 216 keyboard, 200 points remain. The tablet
    // branch ignores pageHeight and areaTop: its height is 560 - 50 = 510, and a keyboard of
    // exactly 406 still scrolls.
    if (device != TrackInfoDevice::Tablet) return {pageHeight - areaTop - keyboardHeight, true};
    return {kTabletPageHeight - 2 * scrollInset(device), !(keyboardHeight > 406)};
}

KeyboardAvoidance keyboardDidHide(TrackInfoDevice device, int pageHeight) {
    const int page = device == TrackInfoDevice::Tablet ? kTabletPageHeight : pageHeight;
    return {page - 2 * scrollInset(device), true};
}

}  // namespace trackinfo

bool TrackInfoForm::updateTrackInfo(const TrackRecord* info) {
    using namespace trackinfo;
    // This must come before the clearing below, since a refused record leaves the form untouched.
    if (info && !info->contains("file_name") && info->size() < 18) return false;
    // Everything but the type is reset first, so a key the new record lacks cannot keep the
    // previous track's value.
    texts_.fill({});
    downloadable_ = false;
    sharingIndex_ = 0;
    artworkKey_.clear();
    artworkBytes_.clear();
    if (!info) {
        trackID_ = 0;
        return true;
    }
    trackID_ = trackrecord::integer(*info, "id");
    for (int row = 0; row < kRowCount; ++row) {
        const TrackInfoRowSpec& spec = rows()[static_cast<std::size_t>(row)];
        // Switch, sharing and artwork rows keep an empty text; their values have fields of their
        // own, filled below.
        if (spec.control == TrackInfoControl::TextField || spec.control == TrackInfoControl::ReadOnlyText ||
            spec.control == TrackInfoControl::Link) {
            texts_[static_cast<std::size_t>(row)] = trackrecord::text(*info, spec.key);
        }
    }
    // The switch follows the presence of a valid download address, although editedInfo() sends the
    // value as "downloadable".
    downloadable_ = isValidURL(trackrecord::text(*info, "download_url"));
    // Any text other than exactly "public", a missing one included, selects private.
    sharingIndex_ = trackrecord::text(*info, "sharing") == kPublic ? 1 : 0;
    // The key's presence alone decides: an "artwork_hd" that holds no bytes still wins, leaving
    // artworkBytes_ empty and "artwork" unread.
    if (const auto it = info->find("artwork_hd"); it != info->end()) {
        artworkKey_ = "artwork_hd";
        if (const auto* d = it->second.asData()) artworkBytes_ = *d;
    } else if (const auto art = info->find("artwork"); art != info->end() && art->second.asData()) {
        artworkKey_ = "artwork";
        artworkBytes_ = *art->second.asData();
    }
    return true;
}

plist::Dictionary TrackInfoForm::editedInfo() const {
    using namespace trackinfo;
    // Hidden rows answer "" even when the record filled their text, so a rename sends its title
    // with an empty genre and tag list. The stored texts are not changed. The switch and sharing
    // values below are sent for every type.
    const auto cleaned = [this](int row) {
        return isRowShown(type_, row) ? cleanedText(text(row)) : std::string();
    };
    plist::Dictionary out;
    out["title"] = cleaned(kTitle);
    out["genre"] = cleaned(kGenre);
    out["tag_list"] = cleaned(kTags);
    out["downloadable"] = downloadable_;
    out["sharing"] = sharingIndex_ == 1 ? kPublic : kPrivate;
    return out;
}

}  // namespace nw::audiolib
