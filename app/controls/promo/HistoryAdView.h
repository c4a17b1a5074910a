// The promotional pop-up: a dimmed full-screen layer with a dark box holding
// a title, a header picture, a link button to the maker's web page and a
// round close button. Shown on a view with a completion that hears YES when
// the user closed it and NO when the link was followed. The two web
// addresses are settings (user defaults "HistoryAdURL" and, for users whose
// first language is Japanese, "HistoryAdURLJapanese"); unset, the link opens
// nothing. Main thread only.
#pragma once

#include <QAbstractButton>
#include <QPushButton>
#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;

namespace nw::app {

// The round close button: a disc with a transparent diagonal cross cut out,
// white, grey 0.5 while highlighted (held).
class HistoryAdViewCloseButton : public QAbstractButton {
public:
    explicit HistoryAdViewCloseButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class HistoryAdView : public QWidget {
public:
    static constexpr const char* kWebAddressKey = "HistoryAdURL";
    static constexpr const char* kJapaneseWebAddressKey = "HistoryAdURLJapanese";

    // How the link asks the system to open a page; the default is the
    // desktop's browser. Tests pass their own.
    using OpenURL = std::function<void(const QUrl&)>;
    explicit HistoryAdView(OpenURL openURL = {});

    // With a view: lies in front of it over its bounds and keeps the
    // completion; from then on the view owns it, and hide() deletes it
    // (deleteLater: keep a QPointer to look at it afterwards). Without a
    // view: nothing, the completion is not kept.
    void showOnView(QWidget* view, std::function<void(bool closed)> completion);
    void hide();
    void closeButtonDidTap();
    void linkButtonDidTap();
    bool accessibilityPerformEscape();

    QWidget* box() const { return box_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* headerView() const { return header_; }
    HistoryAdViewCloseButton* closeButton() const { return close_; }
    QPushButton* linkButton() const { return link_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(bool closed);
    void layOut();

    OpenURL openURL_;
    std::function<void(bool)> completion_;
    bool onView_ = false;
    int closeRightGap_ = 0;
    QWidget* box_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* header_ = nullptr;
    HistoryAdViewCloseButton* close_ = nullptr;
    QPushButton* link_ = nullptr;
};

}  // namespace nw::app
