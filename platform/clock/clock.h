#pragma once

#include <QDateTime>
#include <QObject>
#include <QtGlobal>

#include <atomic>

// Time as the rest of the system sees it: a monotonic reading in milliseconds and the
// wall-clock date. The real clock follows the system; the virtual clock stands still
// until a test (or a script's delay) advances it.
class Clock : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual qint64 monotonicMs() const = 0;
    virtual QDateTime now() const = 0;
    virtual bool isVirtual() const = 0;
    // Lets time pass: the real clock sleeps the calling thread, the virtual clock
    // moves forward at once.
    virtual void delay(qint64 ms) = 0;

signals:
    // Emitted by the virtual clock after every advance.
    void advanced(qint64 monotonicMs);
};

class SystemClock final : public Clock
{
    Q_OBJECT
public:
    using Clock::Clock;
    qint64 monotonicMs() const override;
    QDateTime now() const override;
    bool isVirtual() const override { return false; }
    void delay(qint64 ms) override;
};

class VirtualClock final : public Clock
{
    Q_OBJECT
public:
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC),
                          QObject *parent = nullptr);
    qint64 monotonicMs() const override;
    QDateTime now() const override;
    bool isVirtual() const override { return true; }
    void delay(qint64 ms) override { advance(ms); }
    void advance(qint64 ms);

private:
    QDateTime m_start;
    std::atomic<qint64> m_elapsed{0};
};
