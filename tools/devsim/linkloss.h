#pragma once

#include <QRandomGenerator>
#include <QString>

#include <optional>
#include <utility>

// A lossy link between the tool and the whole site, as busy Wi-Fi or a congested switch
// makes it: each datagram that comes in from the tool (WHO, SETCONF_REQ, camera search,
// Probe) is lost with one share, each answer a device sends with another, every
// datagram on its own. A request lost on the way is lost for every device behind the
// link. Each direction draws from its own generator seeded from --loss-seed, so a run
// with the same seed and the same requests loses the same datagrams.
//
//   --loss=0.05          5 % each way
//   --loss=0.02,0.1      2 % of the requests, 10 % of the answers
//   --loss-seed=N        (default 1)
class LinkLoss
{
public:
    static LinkLoss &instance();

    // "0.05" or "0.02,0.1": shares from 0 to 1; nothing when the text is not that.
    static std::optional<std::pair<double, double>> parse(const QString &text);

    void configure(double requests, double answers, quint32 seed);
    bool active() const { return m_requests > 0 || m_answers > 0; }
    // Whether this request (or this answer) is lost on the link.
    bool loseRequest();
    bool loseAnswer();

private:
    double m_requests = 0;
    double m_answers = 0;
    QRandomGenerator m_requestRandom;
    QRandomGenerator m_answerRandom;
};
