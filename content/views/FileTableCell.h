// One row of the project file page's table ("appConfigFileViewTableCell"):
// the name label (tag 4756), the cloud icon (tag 4757) at the right edge and
// the busy spinner (tag 4758) beside it, the selected background, and the
// press handling: a press released in place selects the row, a horizontal
// drag across it is a swipe. Main thread only.
#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/controls/knobs/CustomButton.h"

namespace nw::dispatch {
class Timer;
}

namespace nw::content::views {

inline constexpr int kFileNameLabelTag = 4756;
inline constexpr int kFileCloudIconTag = 4757;
inline constexpr int kFileSpinnerTag = 4758;

// A white spinner drawn with QPainter; it turns on the main queue's clock.
class FileRowSpinner : public QWidget {
public:
    explicit FileRowSpinner(QWidget* parent);
    ~FileRowSpinner() override;
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    int frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::shared_ptr<dispatch::Timer> timer_;
    int frame_ = 0;
};

class FileTableCell : public QWidget {
public:
    static constexpr const char* kReuseIdentifier = "appConfigFileViewTableCell";

    FileTableCell(QWidget* parent, int row);

    int row() const { return row_; }
    void setRow(int row);
    QLabel* nameLabel() const { return label_; }
    app::CustomButton* cloudIcon() const { return cloud_; }
    FileRowSpinner* spinner() const { return spinner_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    // Lays the label out before the icon when it shows, over the full width otherwise.
    void layoutParts();

    std::function<void(int row)> onTap;
    std::function<void(int row)> onSwipe;

    // Horizontal travel (in points) that makes a drag a swipe.
    static int swipeDistance();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    int row_;
    bool selected_ = false;
    QPoint pressAt_;
    bool pressed_ = false;
    QLabel* label_;
    app::CustomButton* cloud_;
    FileRowSpinner* spinner_;
};

}  // namespace nw::content::views
