#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

// Answers message boxes the way a user would: watches for the active modal QMessageBox
// and presses the button with the next queued text ("Tak", "Nie", "OK"). Every box seen is
// recorded, so a test can check titles, texts, icons and buttons afterwards. With no
// answer queued it presses `fallback`.
class ModalAnswerer : public QObject
{
public:
    struct Seen
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QStringList buttons;
        QString defaultButton;
        QString escapeButton;
        QString pressed;
    };

    explicit ModalAnswerer(QString fallback = QStringLiteral("OK"), QObject *parent = nullptr)
        : QObject(parent)
        , m_fallback(std::move(fallback))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    void queue(const QString &buttonText) { m_answers << buttonText; }
    const QList<Seen> &seen() const { return m_seen; }
    void clear() { m_seen.clear(); }
    // Runs the event loop until `count` boxes have been answered, or the time is up.
    bool waitForBoxes(int count, int timeoutMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (m_seen.size() < count && t.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return m_seen.size() >= count;
    }

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_last)
            return;
        m_last = box;
        Seen s;
        s.title = box->windowTitle();
        s.text = box->text();
        s.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            s.buttons << b->text().remove(QLatin1Char('&'));
        if (box->defaultButton())
            s.defaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
        if (box->escapeButton())
            s.escapeButton = box->escapeButton()->text().remove(QLatin1Char('&'));
        const QString answer = m_answers.isEmpty() ? m_fallback : m_answers.takeFirst();
        s.pressed = answer;
        m_seen << s;
        for (QAbstractButton *b : box->buttons()) {
            if (b->text().remove(QLatin1Char('&')) == answer) {
                b->click();
                return;
            }
        }
        box->reject(); // no such button: leave as with Escape, the test sees it in `pressed`
    }

    QTimer m_timer;
    QString m_fallback;
    QStringList m_answers;
    QList<Seen> m_seen;
    QPointer<QMessageBox> m_last;
};
