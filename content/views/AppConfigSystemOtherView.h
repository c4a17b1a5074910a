// The fourth system page of the settings: a button that opens the app's PDF
// manual, one that silences every sound at once (control change 120 on all
// sixteen channels), and the app's name and version. The page changes no
// setting; update() does nothing. The manual viewer is made on the first tap
// and kept until the page goes. Main thread only.
#pragma once

#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QLabel;

namespace nw::app {
class CustomButton;
}

namespace nw::content::views {

class ManualViewController;

// The manual's file name for a device and language: "manual_iphone_ja.pdf" /
// "manual_ja.pdf" in Japanese, "manual_iphone_en.pdf" / "manual_en.pdf"
// otherwise (phone / tablet).
std::string manualFileName(bool phone, bool japanese);

// "Noteweave\nVer. <version>": the version label's text.
std::string versionLabelText(const std::string& version);
// The app's version (the project version the build was made with).
std::string appShortVersionString();

class AppConfigSystemOtherView : public QWidget {
public:
    explicit AppConfigSystemOtherView(const QRect& frame, QWidget* parent = nullptr);
    ~AppConfigSystemOtherView() override;

    // Redraws the page's controls from the model: the page shows no setting.
    void update();

    void manualButtonDidTap();
    void allSoundOffButtonDidTap();

    // The viewer, nullptr until the manual button is first tapped.
    ManualViewController* manualViewController() const { return manualViewController_.get(); }

    // Whether the first preferred language is Japanese; isJapaneseLanguage()
    // unless replaced (tests pick the language this way, since the app's
    // answer is fixed for the process).
    void setJapaneseLanguageProbe(std::function<bool()> probe);

    app::CustomButton& manualButton() const { return *manualButton_; }
    app::CustomButton& allSoundOffButton() const { return *allSoundOffButton_; }
    QLabel& versionLabel() const { return *versionLabel_; }

private:
    void applyAccessibilityLabels();

    app::CustomButton* manualButton_;
    app::CustomButton* allSoundOffButton_;
    QLabel* versionLabel_;
    std::unique_ptr<ManualViewController> manualViewController_;
    std::function<bool()> japanese_;
};

}  // namespace nw::content::views
