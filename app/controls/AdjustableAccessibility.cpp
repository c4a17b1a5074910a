/*
 * Keeps a process-wide map from control to its role and actions, and lets Qt's accessibility reach
 * it. registerAdjustable fills the map and, on its first call, installs the factory. Qt offers the
 * factory the objects it wants an interface for; a registered one gets an AdjustableAccessible,
 * which turns Qt's action names into calls of the stored functions.
 */
#include "app/controls/AdjustableAccessibility.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <map>

namespace nw::app {

namespace {

std::map<const QObject*, AdjustableActions>& registry() {
    static std::map<const QObject*, AdjustableActions> entries;
    return entries;
}

class AdjustableAccessible : public QAccessibleWidget {
public:
    AdjustableAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
    }
    void doAction(const QString& name) override {
        // Looked up at each call and not kept, so registering a control again also changes the
        // actions of an interface already made; the role stays as it was.
        auto it = registry().find(object());
        if (it == registry().end()) return;
        if (name == increaseAction() && it->second.increment) {
            it->second.increment();
        } else if (name == decreaseAction() && it->second.decrement) {
            it->second.decrement();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return widget()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* adjustableFactory(const QString&, QObject* object) {
    auto it = registry().find(object);
    // A null result lets Qt go on to its other factories, so unregistered widgets keep their usual
    // interface.
    if (it == registry().end()) return nullptr;
    return new AdjustableAccessible(static_cast<QWidget*>(object), it->second.role);
}

}  // namespace

void registerAdjustable(QWidget* control, AdjustableActions actions) {
    static const bool installed = [] {
        QAccessible::installFactory(adjustableFactory);
        return true;
    }();
    (void)installed;
    registry()[control] = std::move(actions);
    // When destroyed is emitted only the QObject part is left, so the pointer serves as a key and
    // is not dereferenced. Without the erase, a new widget at the same address would find the old
    // actions.
    QObject::connect(control, &QObject::destroyed, [control] { registry().erase(control); });
}

}  // namespace nw::app
