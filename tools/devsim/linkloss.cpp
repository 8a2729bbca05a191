/*
 * Parses the --loss text into two shares and decides, datagram by datagram, whether the link loses
 * it; a process-wide instance is configured once from main and queried by each module.
 */
#include "linkloss.h"

#include <QStringList>

LinkLoss &LinkLoss::instance()
{
    static LinkLoss loss;
    return loss;
}

// "0.05" gives (0.05, 0.05) and "0.02,0.1" gives (0.02, 0.1); three parts, an empty text or a
// share outside 0..1 gives nothing.
std::optional<std::pair<double, double>> LinkLoss::parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() > 2)
        return std::nullopt;
    double shares[2] = {0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        shares[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || shares[i] < 0 || shares[i] > 1)
            return std::nullopt;
    }
    if (parts.size() == 1)
        shares[1] = shares[0];
    return std::make_pair(shares[0], shares[1]);
}

void LinkLoss::configure(double requests, double answers, quint32 seed)
{
    m_requests = requests;
    m_answers = answers;
    // Two generators: the answers lost do not depend on how many requests came before.
    m_requestRandom.seed(seed * 2 + 1);
    // With the default seed 1 the request generator starts from 3 and the answer generator from 4.
    m_answerRandom.seed(seed * 2 + 2);
}

bool LinkLoss::loseRequest()
{
    // A zero share never draws, so it leaves the generator's sequence as it is; generateDouble is
    // below 1, so a share of 1 loses every datagram.
    return m_requests > 0 && m_requestRandom.generateDouble() < m_requests;
}

bool LinkLoss::loseAnswer()
{
    return m_answers > 0 && m_answerRandom.generateDouble() < m_answers;
}
