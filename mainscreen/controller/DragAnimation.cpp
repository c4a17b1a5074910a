/*
 * Drives a drag's animations as QVariantAnimations that run from 0 to 1, with the caller's step
 * turning that progress into geometry or looks. animateLayout() and animate() both go through
 * start(), whose stateChanged handler takes an ended animation out of running_ and slides_ and
 * then calls its completion. That handler runs inside stop() or a jump to the end, so the lists
 * change during such a call.
 */
#include "mainscreen/controller/DragAnimation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/controls/gestures/ScrollView.h"

namespace nw::mainscreen {

namespace {

// Rounds to the nearest pixel: x from 10 to 21 at t 0.5 gives 15.5, so 16; t 1 gives exactly b.
QRect between(const QRect& a, const QRect& b, double t) {
    auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QRect(mix(a.x(), b.x()), mix(a.y(), b.y()), mix(a.width(), b.width()), mix(a.height(), b.height()));
}

// Takes direct children only, so widgets nested in a cell are not slid on their own.
std::vector<QWidget*> cellsOf(app::ScrollView* view) {
    if (!view || !view->contentView()) return {};
    const QList<QWidget*> cells = view->contentView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return {cells.begin(), cells.end()};
}

}  // namespace

DragAnimation::~DragAnimation() {
    // No completion runs once the owner goes.
    for (auto& a : running_)
        if (a) {
            // Deleting a running animation emits stateChanged, whose handler would erase from
            // running_ in the middle of this loop.
            a->disconnect();
            delete a.data();
        }
}

void DragAnimation::animateLayout(const std::vector<app::ScrollView*>& views, const std::function<void()>& layout) {
    std::vector<QWidget*> cells;
    for (app::ScrollView* view : views) {
        const std::vector<QWidget*> of = cellsOf(view);
        cells.insert(cells.end(), of.begin(), of.end());
    }
    // Slides of these cells still under way stop where they are.
    for (auto& [animation, moved] : slides_) {
        if (!animation) continue;
        const bool overlaps = std::any_of(moved.begin(), moved.end(), [&](const QPointer<QWidget>& c) {
            return c && std::find(cells.begin(), cells.end(), c.data()) != cells.end();
        });
        if (overlaps) animation->stop();
    }
    std::vector<QRect> before;
    before.reserve(cells.size());
    // Read after the stop and before the layout, so a cell caught halfway starts its new slide
    // from there.
    for (QWidget* cell : cells) before.push_back(cell->geometry());
    if (layout) layout();
    auto moves = std::make_shared<std::vector<Slide>>();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const QRect to = cells[i]->geometry();
        if (to != before[i]) moves->push_back({cells[i], before[i], to});
    }
    if (moves->empty()) return;
    auto step = [moves](double t) {
        for (const Slide& s : *moves)
            if (s.cell) s.cell->setGeometry(between(s.from, s.to, t));
    };
    if (duration_ <= 0) return;  // the layout already put every cell at its end
    // The layout has already moved the cells to their final frames; this puts them back at their
    // old ones before the slide begins.
    step(0.0);
    QVariantAnimation* a = start(step, {});
    std::vector<QPointer<QWidget>> moved;
    for (const Slide& s : *moves) moved.push_back(s.cell);
    slides_.emplace_back(a, std::move(moved));
}

QVariantAnimation* DragAnimation::animate(std::function<void(double)> step, std::function<void(bool)> completion) {
    if (duration_ <= 0) {
        if (step) step(1.0);
        if (completion) completion(true);
        return nullptr;
    }
    return start(std::move(step), std::move(completion));
}

QVariantAnimation* DragAnimation::start(std::function<void(double)> step, std::function<void(bool)> completion) {
    auto* a = new QVariantAnimation(this);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(static_cast<int>(std::lround(duration_ * 1000)));
    QObject::connect(a, &QVariantAnimation::valueChanged, a, [step](const QVariant& v) {
        if (step) step(v.toDouble());
    });
    QObject::connect(a, &QAbstractAnimation::stateChanged, a,
                     [this, a, completion](QAbstractAnimation::State now, QAbstractAnimation::State) {
                         if (now != QAbstractAnimation::Stopped) return;
                         // Tells a run to the end from an early stop: at 0.3 s the duration is 300
                         // ms, so a stop at 120 ms reports false.
                         const bool finished = a->currentTime() >= a->duration();
                         running_.erase(std::remove(running_.begin(), running_.end(), a), running_.end());
                         slides_.erase(std::remove_if(slides_.begin(), slides_.end(),
                                                      [a](const auto& s) { return !s.first || s.first == a; }),
                                       slides_.end());
                         // The handler runs inside the animation's own signal, so the deletion has
                         // to wait for the event loop.
                         a->deleteLater();
                         if (completion) completion(finished);
                     });
    running_.emplace_back(a);
    a->start();
    return a;
}

void DragAnimation::stopSlides() {
    // Walks a copy, because each stop() erases its entry from slides_.
    std::vector<QPointer<QVariantAnimation>> slides;
    for (const auto& s : slides_) slides.push_back(s.first);
    for (const auto& a : slides)
        if (a) a->stop();
}

void DragAnimation::finishAll() {
    const std::vector<QPointer<QVariantAnimation>> now = running_;
    // Reaching the end time delivers the last step and stops the animation, so its completion gets
    // true. Animations that a completion starts are not in the copy and keep running.
    for (const auto& a : now)
        if (a && a->state() == QAbstractAnimation::Running) a->setCurrentTime(a->duration());
}

bool DragAnimation::isRunning() const {
    return std::any_of(running_.begin(), running_.end(),
                       [](const auto& a) { return a && a->state() == QAbstractAnimation::Running; });
}

}  // namespace nw::mainscreen
