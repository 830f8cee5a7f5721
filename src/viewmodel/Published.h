#pragma once
// The view model's published properties, one macro each.
#include <utility>

#include <QMetaMethod>
#include <QObject>
#include <QtGlobal>

// A published property: its change signal, getter, notifying setter and the
// stored value (its initial value follows the macro).
#define VANTREL_PUBLISHED(Type, name, setter)          \
Q_SIGNALS:                                             \
    void name##Changed();                              \
                                                       \
public:                                                \
    const Type& name() const { return name##_; }       \
    void setter(Type value) {                          \
        name##_ = std::move(value);                    \
        Q_EMIT name##Changed();                        \
        Q_EMIT stateChanged();                         \
    }                                                  \
                                                       \
private:                                               \
    Type name##_

// A published property held by `owner` (a member declared in the class, itself
// publishing it): its change signal, and a getter and setter that reach the
// owner. The owner's change signals are handed on with forwardSignals.
#define VANTREL_PUBLISHED_IN(owner, Type, name, setter)              \
Q_SIGNALS:                                                           \
    void name##Changed();                                            \
                                                                     \
public:                                                              \
    const Type& name() const { return owner.name(); }                \
    void setter(Type value) { owner.setter(std::move(value)); }      \
    static_assert(true)

namespace vantrel {

// Every signal of `owner`'s own class is handed on as `publisher`'s signal of the
// same name and arguments: what the owner publishes, the publisher publishes
// too, without a line per property. A signal the publisher lacks is a mistake,
// said once on the log.
inline void forwardSignals(QObject& owner, QObject& publisher) {
    const QMetaObject& from = *owner.metaObject();
    const QMetaObject& to = *publisher.metaObject();
    for (int i = from.methodOffset(); i < from.methodCount(); ++i) {
        const QMetaMethod signal = from.method(i);
        if (signal.methodType() != QMetaMethod::Signal) continue;
        const int target = to.indexOfSignal(signal.methodSignature().constData());
        if (target < 0) {
            qWarning("%s has no signal %s to hand on", to.className(), signal.methodSignature().constData());
            continue;
        }
        QObject::connect(&owner, signal, &publisher, to.method(target));
    }
}

}  // namespace vantrel
