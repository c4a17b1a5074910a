/*
 * Registers a do-nothing delegate with the shared model manager for the widget's lifetime and
 * keeps a log of the calls made on it, which calls() hands back.
 */
#include "app/shell/MainViewControllerStandin.h"

#include "model/ModelManager.h"

namespace nw::app::standin {

MainViewController::MainViewController(QWidget* parent)
    : QWidget(parent), modelDelegate_(std::make_shared<model::ModelManagerDelegate>()) {
    if (parent) setGeometry(parent->rect());
    // The base delegate ignores every change: the real screen's reactions come with it.
    model::ModelManager::sharedManager().addDelegate(modelDelegate_);
}

MainViewController::~MainViewController() { model::ModelManager::sharedManager().removeDelegate(modelDelegate_.get()); }

void MainViewController::showDefaultViewForLaunching(bool launching) {
    record(launching ? "showDefaultViewForLaunching:YES" : "showDefaultViewForLaunching:NO");
    // Either argument clears the flag; only the recorded string tells them apart.
    launching_ = false;
}

void MainViewController::record(std::string call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<std::string> MainViewController::calls() const {
    // Returns a copy made under the lock, so a reader can walk it while another thread records.
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

}  // namespace nw::app::standin
