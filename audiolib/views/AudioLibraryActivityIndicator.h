// The library views' spinning activity indicator: twelve spokes with the lit
// one stepping round while it animates; hidden when stopped. Medium (20 x 20,
// grey) or large (50 x 50, white). Main thread only.
#pragma once

#include <QColor>
#include <QWidget>
#include <memory>

namespace nw::dispatch {
class Timer;
}

namespace nw::audiolib {

class AudioLibraryActivityIndicator : public QWidget {
public:
    enum class Style { Medium, Large };
    AudioLibraryActivityIndicator(Style style, QWidget* parent);
    ~AudioLibraryActivityIndicator() override;

    void startAnimating();  // shows it and sets it spinning
    void stopAnimating();   // stops it and hides it
    bool isAnimating() const { return timer_ != nullptr; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
    int frame_ = 0;
    std::shared_ptr<dispatch::Timer> timer_;
};

}  // namespace nw::audiolib
