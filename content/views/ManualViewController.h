// The manual viewer: the app's PDF manual full screen over the key window's
// root, with a drawn round close button in the top right corner. The view
// (a PDF view and the button) is made when first needed; each show() loads
// the document again and starts at its first page. Closing keeps the viewer
// for the next opening. Main thread only.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

class QPdfDocument;
class QPdfView;
class QWidget;

namespace nw::content::views {

// The close badge: a circle in buttonColor with a transparent diagonal cross
// cut out of it. The colour is the viewer's; the button only draws with it.
class ManualCloseButton : public QAbstractButton {
public:
    explicit ManualCloseButton(QWidget* parent = nullptr);

    QColor buttonColor() const { return buttonColor_; }
    void setButtonColor(const QColor& color);

    // The filled region for `bounds`, in the button's coordinates: the circle
    // of radius r (half the shorter side) about the centre, less the cross of
    // three bars (thickness r/3, ending 5 points short of the rim), turned by
    // 45 degrees about the centre; even-odd fill.
    static QPainterPath badgePath(const QRectF& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor buttonColor_;
};

class ManualViewController {
public:
    // nullptr for an empty path.
    static std::unique_ptr<ManualViewController> create(const QString& pdfFilePath, const QColor& closeButtonColor);
    ~ManualViewController();
    ManualViewController(const ManualViewController&) = delete;
    ManualViewController& operator=(const ManualViewController&) = delete;

    const QString& pdfFilePath() const { return pdfFilePath_; }
    QColor closeButtonColor() const { return closeButtonColor_; }

    // The viewer's view, made on the first call. Until show() gives it the key
    // window's root, it has no parent and the controller owns it.
    QWidget* view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // The view's parts; nullptr until the view is made.
    QPdfView* pdfView() const;
    QPdfDocument* document() const;
    ManualCloseButton* closeButton() const;

    // Lays the view over the key window's root, filling it, loads the file
    // again and shows its first page. Nothing without a key window.
    void show();
    // Hides the view; the controller and its view stay.
    void hide();
    bool isShowing() const { return showing_ && view_; }
    void closeButtonDidTap() { hide(); }
    // The accessibility escape: hides the viewer and answers true.
    bool accessibilityPerformEscape();

    // The page the viewer shows (0 is the first).
    int currentPage() const;

private:
    ManualViewController(const QString& pdfFilePath, const QColor& closeButtonColor);
    void loadView();
    void loadDocument();
    void layoutCloseButton();

    QString pdfFilePath_;
    QColor closeButtonColor_;
    class ViewEvents;
    friend class ViewEvents;
    // The view goes with its parent when the key window goes first; the
    // parts below are valid while view_ is.
    QPointer<QWidget> view_;
    QPdfView* pdfView_ = nullptr;
    QPdfDocument* document_ = nullptr;
    ManualCloseButton* closeButton_ = nullptr;
    std::unique_ptr<ViewEvents> events_;
    bool showing_ = false;
};

}  // namespace nw::content::views
