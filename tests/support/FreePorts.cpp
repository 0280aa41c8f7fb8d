#include "support/FreePorts.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUdpSocket>
#include <memory>
#include <vector>

namespace {

constexpr int kLow = 20000;
constexpr int kHigh = 32000;

uint16_t candidate()
{
    return uint16_t(kLow + QRandomGenerator::global()->bounded(kHigh - kLow - 16));
}

} // namespace

uint16_t freeUdpPort(int run)
{
    run = std::max(1, run);
    for (int attempt = 0; attempt < 500; ++attempt) {
        const uint16_t first = candidate();
        std::vector<std::unique_ptr<QUdpSocket>> held;
        bool ok = true;
        for (int i = 0; i < run && ok; ++i) {
            auto s = std::make_unique<QUdpSocket>();
            ok = s->bind(QHostAddress::AnyIPv4, first + i, QAbstractSocket::DontShareAddress);
            held.push_back(std::move(s));
        }
        if (ok) return first; // all closed again when held goes
    }
    return 0;
}

uint16_t freeTcpPort()
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        const uint16_t port = candidate();
        QTcpServer s;
        if (s.listen(QHostAddress::AnyIPv4, port)) return port;
    }
    return 0;
}
