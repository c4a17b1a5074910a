// The sequencer reports' message dialogs as the shell's ModalDialogView:
// message type, the title and button given, no cancel button, the text the
// localised text of the key. Main thread only.
#pragma once

#include <QPointer>

#include "app/controls/dialog/ModalDialogView.h"
#include "mainscreen/reports/ReportsView.h"

namespace nw::mainscreen {

class ModalReportDialogs : public ReportDialogs {
public:
    bool isDialogShowing() const override;
    void showMessage(const std::string& title, const std::string& textKey, const std::string& button) override;
    // The dialog last shown, while it is up.
    app::ModalDialogView* lastDialog() const { return last_.data(); }

private:
    QPointer<app::ModalDialogView> last_;
};

}  // namespace nw::mainscreen
