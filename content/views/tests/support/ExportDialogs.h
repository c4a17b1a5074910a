// Answering the export command's dialogs in tests: the one shown over the
// window, its title and message, and the export choices the next export
// dialog opens with. Main thread.
#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QString>

#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/AppWindow.h"
#include "model/ViewStates.h"

namespace nw::content::views::test {

// (The dialog class has no meta-object of its own: found by its C++ type.)
inline app::ModalDialogView* shownDialog(app::AppWindow& window) {
    for (QWidget* child : window.findChildren<QWidget*>())
        if (auto* d = dynamic_cast<app::ModalDialogView*>(child); d && d->isShown()) return d;
    return nullptr;
}

inline int shownDialogCount(app::AppWindow& window) {
    int n = 0;
    for (QWidget* child : window.findChildren<QWidget*>())
        if (auto* d = dynamic_cast<app::ModalDialogView*>(child); d && d->isShown()) ++n;
    return n;
}

inline QString labelText(app::ModalDialogView* d, int tag) {
    auto* label = dynamic_cast<QLabel*>(app::viewWithTag(d, tag));
    return label ? label->text() : QString("(none)");
}
inline QString titleOf(app::ModalDialogView* d) { return labelText(d, app::ModalDialogView::kTitleTag); }
inline QString messageOf(app::ModalDialogView* d) { return labelText(d, app::ModalDialogView::kMessageTag); }

// What the export dialog opens with (it reads the shared UI state).
inline void storeExportChoices(bool song, bool toCantor, std::int64_t target) {
    auto& states = model::ViewStates::sharedInstance();
    states.setAppConfigFileExportTypeSong(song);
    states.setAppConfigFileExportToCantor(toCantor);
    states.setAppConfigFileExportFormatIndex(target);
}

// Closes every dialog still up (each deletes itself later).
inline void closeDialogs(app::AppWindow& window) {
    while (app::ModalDialogView* d = shownDialog(window)) d->hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace nw::content::views::test
