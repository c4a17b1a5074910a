// The application delegate's tests' root view controller: a plain widget
// that answers `launching` (YES until showDefaultViewForLaunching) and
// records, in order, what the delegate tells it. Like the app's main screen
// it touches no engine and is the model manager's first delegate. Its
// user-content registration records into the same list from any thread,
// through a shared log that outlives the controller.
#pragma once

#include <QWidget>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/shell/AppDelegate.h"
#include "app/shell/RootViewController.h"
#include "model/ModelManager.h"
#include "model/ModelManagerDelegate.h"

namespace nw::app::test {

class RecordingRootViewController : public QWidget, public RootViewController {
public:
    struct CallLog {
        std::mutex mutex;
        std::vector<std::string> calls;
        void record(std::string call) {
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back(std::move(call));
        }
    };
    struct Registration : UserContentRegistration {
        explicit Registration(std::shared_ptr<CallLog> log) : log(std::move(log)) {}
        void addLocalUserContentInfo() override { log->record("addLocalUserContentInfo"); }
        std::shared_ptr<CallLog> log;
    };

    explicit RecordingRootViewController(QWidget* parent)
        : QWidget(parent), modelDelegate_(std::make_shared<model::ModelManagerDelegate>()) {
        if (parent) setGeometry(parent->rect());
        // The base delegate ignores every change.
        model::ModelManager::sharedManager().addDelegate(modelDelegate_);
    }
    ~RecordingRootViewController() override {
        model::ModelManager::sharedManager().removeDelegate(modelDelegate_.get());
    }

    static RootViewControllerFactory factory() {
        return [](QWidget* parent) { return new RecordingRootViewController(parent); };
    }

    QWidget* view() override { return this; }
    bool launching() const override { return launching_; }
    void enginesDidStart() override { log_->record("enginesDidStart"); }
    void showDefaultViewForLaunching(bool launching) override {
        log_->record(launching ? "showDefaultViewForLaunching:YES" : "showDefaultViewForLaunching:NO");
        launching_ = false;
    }
    void setCanUploadContent(bool can) override {
        log_->record(can ? "setCanUploadContent:YES" : "setCanUploadContent:NO");
    }
    void addLocalUserContentInfo() override { registration_->addLocalUserContentInfo(); }
    std::shared_ptr<UserContentRegistration> userContentRegistration() override { return registration_; }
    void reconnectToNetworkPort() override { log_->record("reconnectToNetworkPort"); }

    std::vector<std::string> calls() const {
        std::lock_guard<std::mutex> lock(log_->mutex);
        return log_->calls;
    }

private:
    std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
    std::shared_ptr<Registration> registration_ = std::make_shared<Registration>(log_);
    bool launching_ = true;
    std::shared_ptr<model::ModelManagerDelegate> modelDelegate_;
};

// The delegate's root view controller, which the fakes' factory made.
inline RecordingRootViewController& screen(const AppDelegate& delegate) {
    return dynamic_cast<RecordingRootViewController&>(*delegate.viewController());
}

}  // namespace nw::app::test
