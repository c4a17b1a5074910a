// Stand-in for the main screen until the main screen lands: the window's
// root widget, which answers `launching` (YES until showDefaultViewForLaunching)
// and records what the application delegate tells it. It touches no engine:
// the real screen takes the mixdown recorder and the hub's delegate in
// enginesDidStart, which here is only recorded. It is the model manager's
// first delegate, as the real screen is. Main thread, except
// addLocalUserContentInfo, which the life cycle calls on a global queue.
#pragma once

#include <QWidget>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/ModelManagerDelegate.h"

namespace nw::app::standin {

class MainViewController : public QWidget {
public:
    explicit MainViewController(QWidget* parent);
    ~MainViewController() override;

    bool launching() const { return launching_; }
    void enginesDidStart() { record("enginesDidStart"); }
    void showDefaultViewForLaunching(bool launching);
    void setCanUploadContent(bool can) { record(can ? "setCanUploadContent:YES" : "setCanUploadContent:NO"); }
    void addLocalUserContentInfo() { record("addLocalUserContentInfo"); }
    void reconnectToNetworkPort() { record("reconnectToNetworkPort"); }

    std::vector<std::string> calls() const;

private:
    void record(std::string call);
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    bool launching_ = true;
    std::shared_ptr<model::ModelManagerDelegate> modelDelegate_;
};

}  // namespace nw::app::standin
