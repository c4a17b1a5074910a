// The message dialog over the key window's root.
#include "mainscreen/reports/widgets/ModalReportDialogs.h"

#include "app/shell/Localization.h"

namespace nw::mainscreen {

bool ModalReportDialogs::isDialogShowing() const { return app::ModalDialogView::isDialogShowing(); }

void ModalReportDialogs::showMessage(const std::string& title, const std::string& textKey,
                                     const std::string& button) {
    auto* dialog = new app::ModalDialogView(app::ModalDialogType::ModalDialogTypeMessage, QString::fromStdString(title),
                                            std::nullopt, QString::fromStdString(button), false);
    dialog->setMessageLabelText(QString::fromStdString(app::localizedString(textKey)));
    last_ = dialog;
    dialog->showWithCompletion([] {});
    // A dialog that could not show (no key window) still belongs to us.
    if (!dialog->isShown()) {
        delete dialog;
        last_ = nullptr;
    }
}

}  // namespace nw::mainscreen
