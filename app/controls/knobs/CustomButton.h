// An image-drawn push button: an image and a background image for the normal
// and the selected state (and optionally the disabled one), a title, and while
// it is held the look of the other state (a selected button shows its normal
// images while pressed). Touch-up-inside runs the action. Main thread only.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <functional>

namespace nw::app {

class CustomButton : public QAbstractButton {
public:
    enum class State { Normal, Selected, Disabled };

    explicit CustomButton(QWidget* parent = nullptr);
    // The platform's factory; every type gives the same custom button.
    static CustomButton* buttonWithType(int type, QWidget* parent = nullptr);

    // Nothing when `normal` is null; a null `selected` becomes the clear image.
    void setNormalImage(const QImage& normal, const QImage& selected);
    void setBackgroundNormalImage(const QImage& normal, const QImage& selected);
    void setImage(const QImage& image, State state);
    void setBackgroundImage(const QImage& image, State state);
    QImage image(State state) const;

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // The images are shown swapped while the button is held.
    bool exchanged() const { return isDown(); }

    void setTitleColor(const QColor& color, State state);
    void setAction(std::function<void(CustomButton&)> action) { action_ = std::move(action); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    State shownState() const;
    QImage images_[3];
    QImage backgrounds_[3];
    QColor titleColors_[3] = {Qt::white, Qt::white, QColor(255, 255, 255, 128)};
    bool selected_ = false;
    std::function<void(CustomButton&)> action_;
};

}  // namespace nw::app
