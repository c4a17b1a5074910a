// An alert: a title, a message, a style and its actions, shown as an overlay
// over a host widget (a screen's view, or the key window's root), never as a
// window or a nested loop. Choosing an action closes the alert, then runs the
// action's handler; Escape chooses the cancel-style action when there is one.
// Main thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPushButton;

namespace nw::app {

struct AlertAction {
    enum class Style { Default = 0, Cancel = 1, Destructive = 2 };
    std::string title;
    Style style = Style::Default;
    std::function<void()> handler;  // may be empty: the action only closes the alert
};

class AlertController : public QWidget {
public:
    enum class Style { ActionSheet = 0, Alert = 1 };

    AlertController(std::string title, std::string message, Style style);
    ~AlertController() override;

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    Style preferredStyle() const { return style_; }
    const std::vector<AlertAction>& actions() const { return actions_; }
    // Before presentOn: the buttons are made when the alert is shown.
    void addAction(AlertAction action);

    // Lays the alert over `host`, in front of its other children, and gives
    // it the keyboard. The host owns it from then on; it deletes itself once
    // an action is chosen.
    void presentOn(QWidget* host);
    bool isPresented() const { return presented_; }

    // The button of action `index` (nullptr before presentOn or past the end).
    QPushButton* buttonOfAction(std::size_t index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(std::size_t index);
    void layOut();

    std::string title_, message_;
    Style style_;
    std::vector<AlertAction> actions_;
    std::vector<QPushButton*> buttons_;
    QWidget* box_ = nullptr;
    bool presented_ = false;
};

}  // namespace nw::app
