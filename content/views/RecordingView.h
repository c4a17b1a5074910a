// The base of the content screens' stand-ins: a widget that draws its name
// with QPainter and records, in order, every operation called on it, so
// that tests see what the main screen asked. Main thread only.
#pragma once

#include <QWidget>

class QPainter;
#include <string>
#include <vector>

namespace nw::content::views::standin {

class RecordingView : public QWidget {
public:
    // `name` is what it draws; `detail` a second line (the mode it was made in).
    RecordingView(std::string name, std::string detail, QWidget* parent);

    std::vector<std::string> calls() const { return calls_; }
    const std::string& name() const { return name_; }

protected:
    void record(std::string call);
    void paintEvent(QPaintEvent*) override;
    // The name and detail, centred at the top of `area` (for subclasses that draw more).
    void paintName(QPainter& painter, const QRect& area) const;

private:
    std::string name_;
    std::string detail_;
    std::vector<std::string> calls_;
};

}  // namespace nw::content::views::standin
