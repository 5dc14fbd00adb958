#ifndef EVENTCOUNT_H
#define EVENTCOUNT_H

#include <QEvent>
#include <QObject>

// Counts the events of one type an object gets, before it handles them.
class EventCount : public QObject
{
public:
    EventCount(QObject *watched, QEvent::Type type)
        : type(type)
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type)
            ++count;
        return false;
    }

private:
    const QEvent::Type type;
};

#endif // EVENTCOUNT_H
