// The hardware voice-list screen: a full-screen overlay over the key window's
// root that browses the chosen external instrument's voices by category
// (main category, sub-category, voices) or by bank (bank, voices); a voice
// tap switches the instrument to that voice. The widgets draw what a
// HardwareVoiceBrowser holds. Main thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "content/views/HardwareVoiceBrowser.h"

namespace nw::app {
class CustomButton;
}

namespace nw::content::views {

class HardwareTable;

class HardwareView : public QWidget {
public:
    // A made screen is not on screen; it opens on the category page.
    explicit HardwareView(std::unique_ptr<HardwareVoiceBrowser> browser = nullptr);
    ~HardwareView() override;

    // Nothing without an instrument. Otherwise lays the screen over the key
    // window's root, sets the title and refreshes the page (the lists fill
    // in on the main queue's next passes).
    void show();
    // Takes the screen off the root.
    void hide();
    void doneButtonDidTap() { hide(); }
    // The platform's escape gesture: hides the screen, answers true.
    bool accessibilityPerformEscape();
    void tabDidTouch(int tag);

    HardwareVoiceBrowser& browser() { return *browser_; }
    HardwareTable* table(int tag) const;
    app::CustomButton* doneButton() const { return done_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setUpView();
    // The page the browser has up is shown, the other hidden.
    void showPages();
    void tableChanged(int tag);

    std::unique_ptr<HardwareVoiceBrowser> browser_;
    QWidget* frame_ = nullptr;
    QWidget* title_ = nullptr;
    QWidget* categoryPage_ = nullptr;
    QWidget* bankPage_ = nullptr;
    QWidget* categoryBackground_ = nullptr;
    QWidget* categoryPageBankTab_ = nullptr;
    app::CustomButton* done_ = nullptr;
    QImage categoryBackgroundImage_;
    QImage categoryBackgroundImageNoBank_;
};

}  // namespace nw::content::views
